// Arbitrary bytes as a stored fax, deciphered into a plain copy (DecryptFileTo), in a program
// with no application object, as any program linking the library. The first input byte chooses
// what the rest is: bit 0 clear, the stored file itself; set, the plain content of a fax that is
// stored first (EncryptFile), so that the checks behind the cipher's own are reached; with bit 1
// also set, the next three bytes then change one byte of the stored text (position, xor) before
// it is read. A copy that deciphers must be exactly what was stored; one that does not leaves the
// target as it was and the stored file untouched, and is the file's fault, never the cipher
// module's (which must load) nor the disk's.
#include "FuzzCheck.h"
#include "FuzzFile.h"
#include "StoredCipher.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

const QString kPhrase = QStringLiteral("stored fax phrase");
const QByteArray kPrevious = "the copy as it was";

QString InRunFolder(const char* name)
{
    // A folder of the run's own, removed when the run ends.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/fuzz-stored-XXXXXX"));
    if (!dir.isValid())
        std::abort();
    return dir.filePath(QString::fromLatin1(name));
}

void Write(const QString& path, const QByteArray& bytes)
{
    WriteFuzzFile(path, bytes);
}

QByteArray Read(const QString& path)
{
    QFile file(path);
    check(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    const bool enciphered = (mode & 1) != 0;
    const bool changed = enciphered && (mode & 2) != 0;
    const size_t skip = changed ? 4 : 1;
    if (size < skip)
        return 0;
    const QByteArray payload(reinterpret_cast<const char*>(data + skip), qsizetype(size - skip));

    static const QString stored = InRunFolder("stored.tif");
    static const QString copy = InRunFolder("copy.tif");
    Write(stored, payload);
    if (enciphered) {
        check(EncryptFile(stored, kPhrase));
        if (changed) {
            QByteArray text = Read(stored);
            const size_t at = (size_t(data[1]) | size_t(data[2]) << 8) % size_t(text.size());
            text[qsizetype(at)] = char(text[qsizetype(at)] ^ (data[3] | 1));
            Write(stored, text);
        }
    }
    const QByteArray before = Read(stored);
    Write(copy, kPrevious);

    DecryptFault fault = DecryptFault::None;
    const bool ok = DecryptFileTo(stored, copy, kPhrase, &fault);
    check(Read(stored) == before);
    if (ok) {
        check(fault == DecryptFault::None);
        if (enciphered)
            check(Read(copy) == payload);
    } else {
        check(fault == DecryptFault::Source);
        check(Read(copy) == kPrevious);
        // What was stored unchanged always deciphers.
        check(!enciphered || changed);
    }
    return 0;
}
