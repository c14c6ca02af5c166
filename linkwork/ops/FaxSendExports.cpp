/*
 * Takes a fax from a calling program into the outbox and later asks for its result. The file is
 * copied, checked and enciphered before the record is stored, so the outbox is not started on a
 * half-made file. The trade id stored with the record is what the later request finds the server's
 * fax id by.
 */
#include "FaxSendExports.h"

#include "CDBFaxRec.h"
#include "COutbox.h"
#include "CServer.h"
#include "CommonFiles.h"
#include "CommonPaths.h"
#include "CommonText.h"
#include "CxImage.h"
#include "FaxRecordMoves.h"
#include "OpQueue.h"
#include "RecipientText.h"
#include "StoredCipher.h"

#include <QFile>

namespace {

// The sender's own number as the record keeps it: number or number:extension, empty when either
// is not a number text.
QString SenderNumber(const UserInfo_s& user)
{
    // A bad extension discards the whole number, not just the extension; an empty one is accepted.
    if (!IsNumberText(user.FaxTel) || (!user.FaxExt.isEmpty() && !IsNumberText(user.FaxExt)))
        return QString();
    return JoinColonPair(user.FaxTel, user.FaxExt);
}

} // namespace

int QueueFaxForSending(const QString& title, const QString& numbers, const QString& tiffPath, bool sendOnTime,
                       const QString& sendTime, int sendChannel, const QString& tradeId)
{
    if (!IsPathExist(tiffPath))
        return 0;
    const UserInfo_s user = CServer::GetUserInfo();
    // HandedUploads reads a day (yyyyMMdd) from the first eight characters of the stored name, so
    // the time stamp must stay in front.
    const QString target = CreateTimeStampFileIn(GetSendFilePath(user, true), QStringLiteral(".tiff"));
    if (target.isEmpty())
        return 0;
    CxImage image(IMAGE_FORMAT_ANY);
    // Loaded before enciphering, while the copy is still a readable image; the page count below
    // comes from this load. The first step to fail skips the rest and leads to the one cleanup.
    bool queued = CopyFileData(target, tiffPath) && image.Load(target, IMAGE_FORMAT_ANY);
    // The copy is the user's own file from here on, whatever the source's permissions were.
    queued = queued && QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A fax stored in clear, or not at all, is not queued.
    queued = queued && EncryptFile(target, user.LoginID);
    if (!queued) {
        QFile::remove(target);
        return 0;
    }

    Record_s record;
    record.RecType = 1;
    record.FolderID = FolderOr(8, 0);
    record.SubType = COutbox::UPLOAD_FLAG;
    record.Status = QStringLiteral("00");
    record.Type = QStringLiteral("01");
    record.OPType = QStringLiteral("02");
    record.Title = title;
    record.TargetNum = numbers;
    record.CCNum = user.SendCC;
    record.SendNum = SenderNumber(user);
    record.UserID = user.SUserID;
    record.TradeID = tradeId;
    // Only the name is kept, without the send folder.
    record.StorePath = GetFileName(target);
    record.PageNum = image.GetNumFrames();
    record.SendOnTime = sendOnTime;
    record.SendTime = sendOnTime ? sendTime : QString();
    record.AutoPrint = false;
    record.AuditAlwaysEnable = true;
    record.SendCh = sendChannel;
    // Without a row nothing would refer to the copy, so it is removed.
    if (CDBFaxRec::AddFaxRec(record) <= 0) {
        QFile::remove(target);
        return 0;
    }
    COutbox::StartSending();
    return record.RecID;
}

int RequestFaxSendResult(const QString& tradeId)
{
    const unsigned int faxId = CDBFaxRec::TradeIDToFaxID(tradeId);
    if (faxId == 0)
        return 0;
    CSafeMemFile body(512);
    body.WriteUInt32(faxId);
    QueueRequest(191, body);
    // 1 says only that the request was queued; the result is not returned here.
    return 1;
}
