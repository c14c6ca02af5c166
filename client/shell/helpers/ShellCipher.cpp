/*
 * Wraps the stored-file cipher and the seal file reader for callers that work with QString and
 * paths. Texts pass through the system code page on their way in and out of the cipher, so both
 * directions must use the same one. The file functions write their results to new time-stamped
 * files, which belong to the caller on success and are removed here on failure.
 */
#include "ShellCipher.h"

#include "CBadgeFile.h"
#include "CServer.h"
#include "CodePage.h"
#include "ShellFiles.h"
#include "StoredCipher.h"

#include <QFile>

#include <climits>
#include <memory>

namespace {

// The password is taken by its stored length, not up to a terminator. Bytes that do not convert
// give an empty text, which callers cannot tell from an empty password.
QString PasswordText(const BadgeFile_s& seal)
{
    QString text;
    if (!CodePage::toWide(seal.Password, size_t(seal.PwdLen), CodePage::wireCodePage(), text))
        return QString();
    return text;
}

} // namespace

bool EncryptStringWithPass(QString& out, const QString& plain, const QString& passphrase)
{
    const unsigned int codePage = CodePage::wireCodePage();
    std::string key, bytes, text;
    // EncryptText takes its length as an int, so a longer text is refused before the cast could
    // cut it.
    if (!CodePage::toMultiByte(passphrase, codePage, key) || !CodePage::toMultiByte(plain, codePage, bytes)
        || bytes.size() > size_t(INT_MAX))
        return false;
    if (!EncryptText(key.c_str(), bytes.data(), int(bytes.size()), text))
        return false;
    out = QString::fromLatin1(text.data(), qsizetype(text.size()));
    return true;
}

bool DecryptStringWithPass(QString& out, const QString& cipher, const QString& passphrase)
{
    const unsigned int codePage = CodePage::wireCodePage();
    std::string key, plain;
    if (!CodePage::toMultiByte(passphrase, codePage, key))
        return false;
    // Hexadecimal digits are ASCII; any other character spoils the text and fails the code check.
    const QByteArray text = cipher.toLatin1();
    if (!DecryptText(text.constData(), int(text.size()), key.c_str(), plain))
        return false;
    QString result;
    if (!CodePage::toWide(plain.data(), plain.size(), codePage, result))
        return false;
    out = result;
    return true;
}

QString GetBadgeFilePassword(const QString& path)
{
    BadgeFile_s seal;
    CBadgeFile file;
    return file.GetPassword(path, seal) ? PasswordText(seal) : QString();
}

QString DecipherStoredFile(const QString& stored, const QString& extension, DecryptFault* fault)
{
    const QString target = CreateTimeStampFile(extension);
    // Target is the starting reason because DecryptFileTo never runs when no file could be
    // created, and nothing else would then set it.
    DecryptFault why = DecryptFault::Target;
    if (!target.isEmpty() && DecryptFileTo(stored, target, CServer::GetUserInfo().LoginID, &why)) {
        if (fault)
            *fault = DecryptFault::None;
        return target;
    }
    // The time-stamped file may already exist by now, so it is removed when deciphering fails.
    if (!target.isEmpty())
        QFile::remove(target);
    if (fault)
        *fault = why;
    return QString();
}

QString ExtractBadgeImage(const QString& path, QString& password)
{
    BadgeFile_s seal;
    CBadgeFile file;
    if (!file.ReadFile(path, seal))
        return QString();
    // Takes ownership of the picture buffer right after the read, so every return below frees it.
    const std::unique_ptr<unsigned char[]> picture(seal.Data);
    const QString target = CreateTimeStampFile(QString());
    if (target.isEmpty())
        return QString();
    QFile out(target);
    // QFile buffers its writes, so a full disk may show only at the flush; without that check a
    // cut-off picture could pass as complete.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || out.write(reinterpret_cast<const char*>(picture.get()), seal.DataLen) != seal.DataLen || !out.flush()) {
        out.close();
        QFile::remove(target);
        return QString();
    }
    password = PasswordText(seal);
    return target;
}
