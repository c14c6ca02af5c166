#include "COPLoadOldFax.h"

#include "CDBFaxRec.h"
#include "COPFaxFile.h"
#include "CommonText.h"
#include "FaxRecordMoves.h"
#include "OpQueue.h"
#include "ServerFax.h"
#include "ServerFaxFiling.h"

#include <QStringList>

#include <array>
#include <vector>

namespace {

using Filing = ServerFaxFiling;

// An old received fax: the states of a fax that came in, and texts that are no state, are
// received ("06"); a failed one ("07") stays failed; any other state keeps the server's folder.
const Filing kReceived = {
    {{6, 4, 3, "06", 0},
     {13, 4, 3, "06", 0},
     {14, 4, 3, "06", 0},
     {15, 4, 3, "06", 0},
     {-1, 4, 3, "06", 0},
     {7, 5, 3, nullptr, 0}},
    Filing::AS_NAMED, 0, 1, false, 0, 0, 0, Filing::PRINT_NEVER};

// An old fax that was not sent is filed as returned.
const Filing kNotSent = {
    {{Filing::ANY_CODE, 17, 3, "11", 0}}, Filing::AS_NAMED, 0, 1, false, 0, 0, 0, Filing::PRINT_NEVER};

// A step of an approval flow: folder, state, RecType and the SubType bits cleared (the read flag
// always).
Filing AuditStep(int folderId, const char* status, int recType, int clearedBits)
{
    return {{{Filing::ANY_CODE, folderId, folderId, status, 0}}, Filing::AS_NAMED, recType, clearedBits, false, 0, 0, 0,
            Filing::PRINT_NEVER};
}

// A copy of the old sent fax with its own folder, state and recipients; false when it was not
// written.
bool AddSentCopy(const Record_s& record, int folderId, const char* status, const QStringList& targets,
                 const QStringList& copies)
{
    Record_s copy = record;
    copy.FolderID = folderId;
    copy.Status = QString::fromLatin1(status);
    copy.TargetNum = JoinWithBar(targets);
    copy.CCNum = JoinWithBar(copies);
    return AddShownRecord(copy);
}

} // namespace

void COPLoadOldFax::SendReq(std::string& from, std::string& to, unsigned int userId)
{
    CSafeMemFile body(512);
    body.WriteUInt32(userId);
    body.WriteString(from.c_str());
    body.WriteString(to.c_str());

    // Lists 2 to 7 hold the records of these folders; a folder without its row matches nothing.
    constexpr std::array<int, 6> kFlowFolders = {11, 12, 13, 14, 15, 16};
    std::array<int, 6> flowFolders{};
    for (size_t i = 0; i < kFlowFolders.size(); ++i)
        flowFolders[i] = FolderOr(kFlowFolders[i], -1);
    const int hall = FolderOr(6, -1);

    std::vector<Record_s> records;
    CDBFaxRec::GetFaxRecs(records);
    std::array<std::vector<unsigned int>, 7> lists;
    for (const Record_s& record : records) {
        // A fax held without its pages is not held: the server is to send it again.
        if (record.FaxID == 0 || record.FolderID == hall || (record.SubType & SUBTYPE_PAGES_NOT_STORED) != 0)
            continue;
        const QString& status = record.Status;
        if (status == QLatin1String("13") || status == QLatin1String("14") || status == QLatin1String("06")
            || status == QLatin1String("07") || status == QLatin1String("11")) {
            lists[0].push_back(static_cast<unsigned int>(record.FaxID));
            continue;
        }
        for (size_t i = 0; i < flowFolders.size(); ++i)
            if (record.FolderID == flowFolders[i]) {
                lists[i + 1].push_back(static_cast<unsigned int>(record.FaxID));
                break;
            }
    }
    for (const std::vector<unsigned int>& list : lists) {
        body.WriteUInt32(static_cast<unsigned int>(list.size()));
        for (unsigned int faxId : list)
            body.WriteUInt32(faxId);
    }
    QueueRequest(157, body);
}

void COPLoadOldFax::ReceiveRecFax(Packet* packet)
{
    FileServerFax(packet, kReceived);
}

void COPLoadOldFax::ReceiveSendUnFax(Packet* packet)
{
    FileServerFax(packet, kNotSent);
}

void COPLoadOldFax::ReceiveSendFax(Packet* packet)
{
    ServerFax fax;
    if (!ReadServerFax(packet, fax))
        return;
    Record_s& record = fax.record;
    record.RecType = 1;
    record.SubType &= ~1;
    QStringList targets, copies, succeeded, failed;
    SplitString(record.TargetNum, targets, QLatin1Char('|'), false);
    SplitString(record.CCNum, copies, QLatin1Char('|'), false);
    SplitString(record.SuccessNum, succeeded, QLatin1Char('|'), false);
    SplitString(record.FailedNum, failed, QLatin1Char('|'), false);
    // The file stays while any copy names it.
    bool stored = false;
    if (!failed.isEmpty()) {
        QStringList failedTargets, failedCopies;
        SubtractStrings(failedTargets, targets, succeeded);
        SubtractStrings(failedCopies, copies, succeeded);
        stored = AddSentCopy(record, 20, "14", failedTargets, failedCopies);
    }
    QStringList delivered;
    SubtractStrings(delivered, targets, failed);
    if (!delivered.isEmpty()) {
        QStringList deliveredCopies;
        SubtractStrings(deliveredCopies, copies, failed);
        stored = AddSentCopy(record, 19, "13", delivered, deliveredCopies) || stored;
        stored = AddShownRecord(record) || stored;
    }
    SettleServerFax(fax, stored);
}

void COPLoadOldFax::ReceiveAuditReq(Packet* packet)
{
    FileServerFax(packet, AuditStep(11, "09", 2, 0x3));
}

void COPLoadOldFax::ReceiveAuditAgree(Packet* packet)
{
    FileServerFax(packet, AuditStep(12, "09", 0, 0x1));
}

void COPLoadOldFax::ReceiveAuditDegree(Packet* packet)
{
    FileServerFax(packet, AuditStep(13, "09", 0, 0x1));
}

void COPLoadOldFax::ReceiveAuditFinished(Packet* packet)
{
    FileServerFax(packet, AuditStep(14, "09", 0, 0x1));
}

void COPLoadOldFax::ReceiveAuditWait(Packet* packet)
{
    FileServerFax(packet, AuditStep(15, "08", 0, 0x1));
}

void COPLoadOldFax::ReceiveAuditPass(Packet* packet)
{
    FileServerFax(packet, AuditStep(16, "10", 0, 0x1));
}
