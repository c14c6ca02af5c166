// Arbitrary bytes through the seal-file reader. The first input byte chooses what the rest is:
// even, the seal file itself (magic, hexadecimal text); odd, the plain block behind it, which is
// encrypted under the seal pass phrase first so that the length checks behind the message
// authentication are reached. Whatever the reader accepts must lie inside what it read.
#include "CBadgeFile.h"
#include "FuzzCheck.h"
#include "FuzzFile.h"
#include "SealPassPhrase.h"
#include "StoredCipher.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const QString& sealPath()
{
    // A folder of the run's own, removed when the run ends.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/fuzz-seal-XXXXXX"));
    static const QString path = [] {
        if (!dir.isValid())
            std::abort();
        return dir.filePath(QStringLiteral("seal.ksb"));
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    QByteArray content;
    size_t plainSize = 0;
    if (data[0] % 2 == 0) {
        content = QByteArray(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    } else {
        std::string text;
        const std::string phrase = SealFilePassPhrase();
        check(EncryptText(phrase.c_str(), data + 1, static_cast<int>(size - 1), text));
        content = QByteArray("KSB") + QByteArray::fromStdString(text);
        plainSize = size - 1;
    }
    WriteFuzzFile(sealPath(), content);

    CBadgeFile seal;
    check(seal.IsKSB(sealPath()) == content.startsWith("KSB"));
    BadgeFile_s pwd;
    if (seal.GetPassword(sealPath(), pwd)) {
        check(pwd.PwdLen >= 0 && pwd.PwdLen <= 255);
        check(pwd.Data == nullptr);
    }
    BadgeFile_s all;
    if (seal.ReadFile(sealPath(), all)) {
        check(all.PwdLen >= 0 && all.PwdLen <= 255 && all.DataLen >= 0);
        if (plainSize != 0)
            check(size_t(8) + size_t(all.PwdLen) + size_t(all.DataLen) <= plainSize);
        if (all.DataLen > 0)
            check(std::memcmp(all.Data, data + 1 + 8 + all.PwdLen, size_t(all.DataLen)) == 0 || plainSize == 0);
    }
    delete[] all.Data;
    return 0;
}
