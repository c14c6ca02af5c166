#include "FaxFileCipher.h"

#include "CSingleInstance.h"
#include "CodePage.h"
#include "CommonFiles.h"
#include "FileBytes.h"
#include "ImageEditorArgs.h"
#include "StoredCipher.h"

#include <string>

namespace {

// The client answers once it has reloaded its view; a client that hangs does not hold the
// editor longer than this.
constexpr int kNotifyTimeoutMs = 5000;

} // namespace

bool EncryptFaxFile(const QString& source, const QString& target, const QString& userId, QString* reason)
{
    QByteArray plain;
    if (!IsPathExist(source) || !ReadFileBytes(source, plain))
        return false;
    std::string phrase, cipher;
    if (!CodePage::toMultiByte(userId, CodePage::wireCodePage(), phrase) || !EncryptText(phrase.c_str(), plain.constData(), int(plain.size()), cipher))
        return false;
    return ReplaceFileBytes(target, cipher.data(), qint64(cipher.size()), reason);
}

bool DecryptFaxFile(const QString& source, const QString& target, const QString& userId)
{
    return IsPathExist(source) && DecryptFileTo(source, target, userId);
}

bool NotifyFaxClient(QString* reason)
{
    if (g_bEncrypted)
        g_bStorePending = !EncryptFaxFile(g_strWorkFile, g_strFaxFile, g_strUserId, reason);
    // The client is told even when the store failed: it shows the file as it now is.
    const quint64 token = g_bEncrypted ? 0 : quint64(quint32(g_nWndToken));
    CSingleInstance::NotifyImageSaved(CSingleInstance::DefaultKey(), token, kNotifyTimeoutMs);
    return !g_bStorePending;
}
