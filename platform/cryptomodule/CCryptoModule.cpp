/*
 * Forwards each digest, cipher and comparison call to a function pointer found by name in a module
 * loaded at run time. Load fills one Entries table, all or nothing, and Module keeps it in a
 * static that every public method reads. A method tests its pointer first, so an unusable module
 * gives false instead of a call through null. The table is not changed after it is built, so later
 * calls read it without a lock.
 */
#include "CCryptoModule.h"

#include "LazyLibrary.h"

namespace {

using Sha1Fn = int (*)(const unsigned char*, size_t, unsigned char*);
using InitStateFn = void (*)(uint32_t*);
using TransformFn = void (*)(uint32_t*, const uint32_t*);
using HmacFn = int (*)(const unsigned char*, size_t, const unsigned char*, size_t, unsigned char*);
using CbcFn = int (*)(const unsigned char*, const unsigned char*, unsigned char*, size_t);
using SameFn = int (*)(const unsigned char*, const unsigned char*, size_t);

// The module's functions, resolved together once: the database key calls the block function a
// hundred thousand times, so no call looks a name up. All null when any is missing.
struct Entries {
    Sha1Fn sha1 = nullptr;
    InitStateFn initState = nullptr;
    TransformFn transform = nullptr;
    Sha1Fn md5 = nullptr;
    HmacFn hmacSha1 = nullptr;
    CbcFn encrypt = nullptr;
    CbcFn decrypt = nullptr;
    SameFn same = nullptr;
    QString error;
    QString missingFunction;
};

// lacking gets the symbol's name when the module is there but has no such function.
template <typename Fn>
bool Take(LazyLibrary& module, const char* symbol, Fn& to, QString& lacking)
{
    // The cast is unchecked: the function types above must match the module's extern "C"
    // signatures by hand, because a mismatch still compiles and links.
    to = reinterpret_cast<Fn>(module.Resolve(symbol));
    // When the module itself does not open, lacking stays empty and only the error text tells the
    // cause.
    if (!to && module.Open())
        lacking = QString::fromLatin1(symbol);
    return to != nullptr;
}

Entries Load()
{
    // Static, so that the library object outlives this call, as the pointers taken from it do.
    static LazyLibrary module(LazyLibrary::ModuleCandidates(QString::fromLatin1(CCryptoModule::kModuleFile)));
    Entries e;
    QString lacking;
    // The chain stops at the first failure, so lacking names the first absent function. If
    // TovifaxMd5 is absent, e already holds three pointers, which is why a fresh Entries is
    // returned below.
    if (Take(module, "TovifaxSha1", e.sha1, lacking) && Take(module, "TovifaxSha1InitState", e.initState, lacking)
        && Take(module, "TovifaxSha1Transform", e.transform, lacking) && Take(module, "TovifaxMd5", e.md5, lacking)
        && Take(module, "TovifaxHmacSha1", e.hmacSha1, lacking) && Take(module, "TovifaxDesEde2CbcEncrypt", e.encrypt, lacking)
        && Take(module, "TovifaxDesEde2CbcDecrypt", e.decrypt, lacking) && Take(module, "TovifaxSameBytes", e.same, lacking))
        return e;
    Entries none;
    none.error = module.ErrorString();
    none.missingFunction = lacking;
    // Once per process: whatever ciphers fails from now on, and says so only by its result.
    qWarning("The cipher module %s cannot be used: %s", CCryptoModule::kModuleFile, qUtf8Printable(none.error));
    return none;
}

// Loaded by the first caller; the others wait for it (the first use may come from any thread).
const Entries& Module()
{
    // A failed load is kept as well: there is no second try until the process restarts.
    static const Entries entries = Load();
    return entries;
}

const unsigned char* Bytes(const void* data)
{
    return static_cast<const unsigned char*>(data);
}

} // namespace

bool CCryptoModule::Sha1(const void* data, size_t length, unsigned char digest[kSha1Size])
{
    const Entries& m = Module();
    return m.sha1 && m.sha1(Bytes(data), length, digest) != 0;
}

bool CCryptoModule::Sha1InitState(uint32_t state[5])
{
    const Entries& m = Module();
    if (!m.initState)
        return false;
    m.initState(state);
    return true;
}

// Updates state in place and adds no padding or length; the caller puts these into its last block.
bool CCryptoModule::Sha1Transform(uint32_t state[5], const uint32_t block[16])
{
    const Entries& m = Module();
    if (!m.transform)
        return false;
    m.transform(state, block);
    return true;
}

bool CCryptoModule::Md5(const void* data, size_t length, unsigned char digest[kMd5Size])
{
    const Entries& m = Module();
    return m.md5 && m.md5(Bytes(data), length, digest) != 0;
}

bool CCryptoModule::HmacSha1(const void* key, size_t keyLength, const void* data, size_t length,
                             unsigned char mac[kSha1Size])
{
    const Entries& m = Module();
    return m.hmacSha1 && m.hmacSha1(Bytes(key), keyLength, Bytes(data), length, mac) != 0;
}

// The iv is not updated, so each call starts a new chain.
bool CCryptoModule::DesEde2CbcEncrypt(const unsigned char key[kDesKey], const unsigned char iv[kDesBlock],
                                      unsigned char* data, size_t length)
{
    const Entries& m = Module();
    return m.encrypt && m.encrypt(key, iv, data, length) != 0;
}

bool CCryptoModule::DesEde2CbcDecrypt(const unsigned char key[kDesKey], const unsigned char iv[kDesBlock],
                                      unsigned char* data, size_t length)
{
    const Entries& m = Module();
    return m.decrypt && m.decrypt(key, iv, data, length) != 0;
}

// False means either different bytes or no module; ErrorString tells them apart.
bool CCryptoModule::SameBytes(const void* a, const void* b, size_t length)
{
    const Entries& m = Module();
    return m.same && m.same(Bytes(a), Bytes(b), length) != 0;
}

// Asking for the error also triggers the load if nothing has yet.
QString CCryptoModule::ErrorString()
{
    return Module().error;
}

QString CCryptoModule::MissingFunction()
{
    return Module().missingFunction;
}
