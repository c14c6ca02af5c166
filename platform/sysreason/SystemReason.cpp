#include "SystemReason.h"

#include "StringTable.h"
#include "SystemReasonStringTable.h"

#include <QFileDevice>

#include <cerrno>
#include <cstring>

namespace {

constexpr unsigned int kOtherSystemError = 149; // %s: the symbol, %s: the number
constexpr unsigned int kOtherEngineError = 208; // %s: the engine's code
constexpr unsigned int kEngineWithSystem = 209; // %s: the engine's reason, %s: the system's
constexpr unsigned int kLayerError = 210;

// Past the highest error number the system has.
constexpr int kLastErrorNumber = 134;

struct Reason {
    int error;
    unsigned int id;
};

// Several numbers share a text where the system has two names for one refusal (EAGAIN and
// EWOULDBLOCK, ENOTSUP and EOPNOTSUPP are equal here).
const Reason kSystemReasons[] = {
    {EACCES, 101}, {EPERM, 102}, {EROFS, 103}, {ENOSPC, 104}, {EDQUOT, 105}, {EFBIG, 106},
    {ENOENT, 107}, {EEXIST, 108}, {ENOTDIR, 109}, {EISDIR, 110}, {ENOTEMPTY, 111}, {EBUSY, 112},
    {ETXTBSY, 113}, {EMFILE, 114}, {ENFILE, 115}, {ENOMEM, 116}, {EIO, 117}, {ENAMETOOLONG, 118},
    {ELOOP, 119}, {EXDEV, 120}, {EAGAIN, 121}, {EINVAL, 122}, {ETIMEDOUT, 123}, {ECONNREFUSED, 124},
    {ECONNRESET, 125}, {ENETUNREACH, 126}, {EHOSTUNREACH, 127}, {EADDRINUSE, 128}, {EPIPE, 129},
    {ENOLCK, 130}, {EOPNOTSUPP, 131}, {ENODEV, 132}, {ENXIO, 132}, {EINTR, 133}, {ESTALE, 134},
    {E2BIG, 135},
};

// The engine's primary result codes, fixed by its interface.
enum EngineCode {
    kPerm = 3, kBusy = 5, kLocked = 6, kNoMem = 7, kReadOnly = 8, kIoErr = 10, kCorrupt = 11,
    kFull = 13, kCantOpen = 14, kAuth = 23, kNotADb = 26,
};

const Reason kEngineReasons[] = {
    {kReadOnly, 201}, {kFull, 202}, {kBusy, 203}, {kLocked, 203}, {kCorrupt, 204}, {kNotADb, 204},
    {kCantOpen, 205}, {kIoErr, 206}, {kPerm, 207}, {kAuth, 207},
};

QString Text(unsigned int id)
{
    return SystemReasonStringTable().text(id);
}

unsigned int Find(const Reason* begin, const Reason* end, int error)
{
    for (const Reason* r = begin; r != end; ++r) {
        if (r->error == error)
            return r->id;
    }
    return 0;
}

} // namespace

QString SystemReason(int errorNumber)
{
    if (errorNumber == 0)
        return QString();
    if (const unsigned int id = Find(std::begin(kSystemReasons), std::end(kSystemReasons), errorNumber))
        return Text(id);
    // Its symbol (never its text, which comes in the C library's language and code page).
    const char* symbol = strerrorname_np(errorNumber);
    return FillText(Text(kOtherSystemError), {symbol ? QString::fromLatin1(symbol) : QStringLiteral("errno"),
                                          QString::number(errorNumber)});
}

int FileErrorNumber(const QString& qtErrorText)
{
    // Qt words a system error with qt_error_string, which words it the same way every time in
    // this process: the number whose wording is the text is the error.
    const QString text = qtErrorText.trimmed();
    if (text.isEmpty())
        return 0;
    for (int error = 1; error < kLastErrorNumber; ++error) {
        if (qt_error_string(error) == text || SystemReason(error) == text)
            return error;
    }
    return 0;
}

QString FileReason(const QString& qtErrorText)
{
    if (const int error = FileErrorNumber(qtErrorText))
        return SystemReason(error);
    // Qt puts the step before the system's words ("execve: No such file or directory").
    const qsizetype colon = qtErrorText.lastIndexOf(QLatin1String(": "));
    if (colon > 0) {
        if (const int error = FileErrorNumber(qtErrorText.mid(colon + 2)))
            return qtErrorText.left(colon + 2) + SystemReason(error);
    }
    return qtErrorText;
}

QString FileReason(const QFileDevice& file)
{
    return FileReason(file.errorString());
}

QString DatabaseReason(int resultCode, int systemError)
{
    const QString system = SystemReason(systemError);
    const int primary = resultCode & 0xFF;
    if (primary == 0)
        return system.isEmpty() ? Text(kLayerError) : system;
    const unsigned int id = Find(std::begin(kEngineReasons), std::end(kEngineReasons), primary);
    const QString engine = id ? Text(id) : FillText(Text(kOtherEngineError), {QString::number(resultCode)});
    return system.isEmpty() ? engine : FillText(Text(kEngineWithSystem), {engine, system});
}
