#include "FaxFileCipher.h"

#include "CodePage.h"
#include "CommonFiles.h"
#include "CommonPaths.h"
#include "CSingleInstance.h"
#include "EditorHelpers.h"
#include "FileBytes.h"
#include "ImageEditorArgs.h"
#include "PartMissing.h"
#include "StoredCipher.h"
#include "SystemReason.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <string>

namespace {

// The client answers once it has reloaded its view; a client that hangs does not hold the
// editor longer than this.
constexpr int kNotifyTimeoutMs = 5000;

// Why a stored fax has no working copy: the copy cannot be written, memory ran out, the file does
// not decipher with the user's id, the file is not there, or it cannot be read.
constexpr unsigned kWorkCopyUnwrittenText = 40471;
constexpr unsigned kWorkCopyNoMemoryText = 40472;
constexpr unsigned kWorkCopyUndecipheredText = 40474;
constexpr unsigned kFaxFileMissingText = 40476;
constexpr unsigned kFaxFileUnreadableText = 40477;
// The temporary folder for the copy cannot be made: the folder and the system's reason.
constexpr unsigned kTempFolderUnmadeText = 40478;

QByteArray DigestOf(const char* data, qint64 size)
{
    return QCryptographicHash::hash(QByteArrayView(data, size), QCryptographicHash::Sha256);
}

// Why the source cannot be read at all, in the user's words; empty when it opens for reading.
QString UnreadableText(const QString& source)
{
    if (!QFileInfo::exists(source))
        return ImageString(kFaxFileMissingText);
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        return ImageString(kFaxFileUnreadableText).arg(FileReason(file));
    return QString();
}

} // namespace

QString WorkCopyFaultText(DecryptFault fault)
{
    switch (fault) {
    case DecryptFault::Target: {
        QString failed, reason;
        const QString temp = GetPrivateTempDir(&failed, &reason);
        return temp.isEmpty() ? TempFolderFaultText(failed, reason) : ImageString(kWorkCopyUnwrittenText).arg(temp);
    }
    case DecryptFault::OutOfMemory:
        return ImageString(kWorkCopyNoMemoryText);
    case DecryptFault::NoCipher:
        // Named as the client names it: missing, or there and lacking a function.
        return CipherModuleFaultText();
    default:
        return ImageString(kWorkCopyUndecipheredText);
    }
}

QString TempFolderFaultText(const QString& folder, const QString& reason)
{
    return ImageString(kTempFolderUnmadeText).arg(folder, reason);
}

bool EncryptFaxFile(const QString& source, const QString& target, const QString& userId, QString* reason,
                    QByteArray* digest)
{
    QByteArray plain;
    if (!IsPathExist(source) || !ReadFileBytes(source, plain))
        return false;
    std::string phrase, cipher;
    if (!CodePage::toMultiByte(userId, CodePage::wireCodePage(), phrase) || !EncryptText(phrase.c_str(), plain.constData(), int(plain.size()), cipher))
        return false;
    if (!ReplaceFileBytes(target, cipher.data(), qint64(cipher.size()), reason))
        return false;
    if (digest)
        *digest = DigestOf(cipher.data(), qint64(cipher.size()));
    return true;
}

bool DecryptFaxFile(const QString& source, const QString& target, const QString& userId, QString* why)
{
    const QString unreadable = UnreadableText(source);
    DecryptFault fault = DecryptFault::None;
    if (unreadable.isEmpty() && DecryptFileTo(source, target, userId, &fault))
        return true;
    if (why)
        *why = unreadable.isEmpty() ? WorkCopyFaultText(fault) : unreadable;
    return false;
}

QByteArray StoredFaxDigest(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QByteArray();
    return hash.result();
}

bool StoredFaxWrittenElsewhere()
{
    if (!g_bWorkCopy)
        return false;
    // A stored fax that cannot be read holds nothing a save would take away; storing onto it
    // then succeeds or fails on its own.
    const QByteArray digest = StoredFaxDigest(g_strFaxFile);
    return !digest.isEmpty() && digest != g_storedFaxDigest;
}

bool NotifyFaxClient(QString* reason)
{
    if (g_bEncrypted && !QFileInfo::exists(g_strFaxFile)) {
        // Written anew it would be a file no record names any more.
        g_bStorePending = true;
        if (reason)
            *reason = ImageString(kFaxFileMissingText);
    } else if (g_bEncrypted) {
        QByteArray digest;
        g_bStorePending = !EncryptFaxFile(g_strWorkFile, g_strFaxFile, g_strUserId, reason, &digest);
        // What this editor stored is the stored fax as it knows it now.
        if (!g_bStorePending)
            g_storedFaxDigest = digest;
    }
    // The client is told even when the store failed: it shows the file as it now is.
    const quint64 token = g_bEncrypted ? 0 : quint64(quint32(g_nWndToken));
    CSingleInstance::NotifyImageSaved(CSingleInstance::DefaultFolder(), token, kNotifyTimeoutMs);
    return !g_bStorePending;
}
