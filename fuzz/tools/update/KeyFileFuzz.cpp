// Arbitrary bytes as the publisher's key file (UpdateKey.pub) beside the update programs, under
// the rights the first two bytes choose. A key its group or every account may change is refused
// as such, whatever it holds; any other file is a key exactly when the 256 bytes read of it are 64
// hexadecimal digits with blanks around them, and the key is those digits. Any crash, leak or
// difference is a finding.
#include "FuzzCheck.h"
#include "UpdateSignature.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <sys/stat.h>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The 64 digits between the blanks at both ends; empty when anything else stands there.
QByteArray Digits(const QByteArray& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && IsBlank(text[from]))
        ++from;
    while (to > from && IsBlank(text[to - 1]))
        --to;
    const QByteArray digits = text.mid(from, to - from);
    if (digits.size() != 64)
        return QByteArray();
    for (char c : digits)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return QByteArray();
    return digits;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const mode_t mode = mode_t((data[0] | data[1] << 8) & 0777);
    const QByteArray content(reinterpret_cast<const char*>(data) + 2, qsizetype(size - 2));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("UpdateKey.pub"));
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    }
    check(::chmod(QFile::encodeName(path).constData(), mode) == 0);

    UpdateSignature::KeyFile state = UpdateSignature::KeyFile::Missing;
    QString reason;
    const QByteArray key = UpdateSignature::ReadPublicKey(path, state, reason);
    check((state == UpdateSignature::KeyFile::Usable) == !key.isEmpty());
    check(state == UpdateSignature::KeyFile::Unreadable || reason.isEmpty());
    if (mode & 022) {
        check(state == UpdateSignature::KeyFile::OthersMayWrite);
        return 0;
    }
    if (state == UpdateSignature::KeyFile::Unreadable)
        return 0; // the rights let this account read nothing
    const QByteArray digits = Digits(content.left(256));
    check(state == (digits.isEmpty() ? UpdateSignature::KeyFile::NotAKey : UpdateSignature::KeyFile::Usable));
    check(key == QByteArray::fromHex(digits));
    check(key.isEmpty() || key.size() == UpdateSignature::kPublicKeySize);
    return 0;
}
