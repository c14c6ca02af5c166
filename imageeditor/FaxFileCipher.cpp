#include "FaxFileCipher.h"

#include "CSingleInstance.h"
#include "CodePage.h"
#include "CommonFiles.h"
#include "CommonPaths.h"
#include "EditorHelpers.h"
#include "FileBytes.h"
#include "ImageEditorArgs.h"
#include "StoredCipher.h"

#include <string>

namespace {

// The client answers once it has reloaded its view; a client that hangs does not hold the
// editor longer than this.
constexpr int kNotifyTimeoutMs = 5000;

// Why a stored fax has no working copy: the copy cannot be written, memory ran out, the cipher
// module is missing, or the file does not decipher with the user's id.
constexpr unsigned kWorkCopyUnwrittenText = 40471;
constexpr unsigned kWorkCopyNoMemoryText = 40472;
constexpr unsigned kWorkCopyNoCipherText = 40473;
constexpr unsigned kWorkCopyUndecipheredText = 40474;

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

bool DecryptFaxFile(const QString& source, const QString& target, const QString& userId, DecryptFault* fault)
{
    if (!IsPathExist(source)) {
        if (fault)
            *fault = DecryptFault::Source;
        return false;
    }
    return DecryptFileTo(source, target, userId, fault);
}

QString WorkCopyFaultText(DecryptFault fault)
{
    switch (fault) {
    case DecryptFault::Target:
        return ImageString(kWorkCopyUnwrittenText).arg(GetPrivateTempDir());
    case DecryptFault::OutOfMemory:
        return ImageString(kWorkCopyNoMemoryText);
    case DecryptFault::NoCipher:
        return ImageString(kWorkCopyNoCipherText);
    default:
        return ImageString(kWorkCopyUndecipheredText);
    }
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
