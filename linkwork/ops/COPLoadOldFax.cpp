#include "COPLoadOldFax.h"

#include "CDBFaxRec.h"
#include "CommonText.h"
#include "FaxRecordMoves.h"
#include "OpQueue.h"
#include "ServerFaxFiling.h"

#include <QStringList>

#include <array>
#include <set>
#include <vector>

namespace {

using Filing = ServerFaxFiling;

// An old received fax: the states of a fax that came in, and texts that are no state, are
// received ("06"); a failed one ("07") stays failed; any other state keeps the server's folder.
// It takes the place of the fax's record held in any of the inbox's folders.
const Filing kReceived = {
    {{6, 4, 3, "06", 0},
     {13, 4, 3, "06", 0},
     {14, 4, 3, "06", 0},
     {15, 4, 3, "06", 0},
     {-1, 4, 3, "06", 0},
     {7, 5, 3, nullptr, 0}},
    Filing::AS_NAMED, 0, 1, false, 0, 0, 0, Filing::PRINT_NEVER, {3, 4, 5}};

// An old fax that was not sent is filed as returned, in place of the record the outbox held of it
// once it went up.
const Filing kNotSent = {
    {{Filing::ANY_CODE, 17, 3, "11", 0}}, Filing::AS_NAMED, 0, 1, false, 0, 0, 0, Filing::PRINT_NEVER, {8, 9, 17}};

// A step of an approval flow: folder, state, RecType and the SubType bits cleared (the read flag
// always).
Filing AuditStep(int folderId, const char* status, int recType, int clearedBits)
{
    return {{{Filing::ANY_CODE, folderId, folderId, status, 0}}, Filing::AS_NAMED, recType, clearedBits, false, 0, 0, 0,
            Filing::PRINT_NEVER};
}

// A copy of the old sent fax with its own folder, state and recipients.
Record_s SentCopy(const Record_s& record, int folderId, const char* status, const QStringList& targets,
                  const QStringList& copies)
{
    Record_s copy = record;
    copy.FolderID = folderId;
    copy.Status = QString::fromLatin1(status);
    copy.TargetNum = JoinWithBar(targets);
    copy.CCNum = JoinWithBar(copies);
    return copy;
}

// An old sent fax is split by the result of its recipients: the ones not reached in the failed
// folder, the ones reached in the succeeded folder, then the server's record itself. All share
// its file. One the server is still sending (waiting, "00", or sending, "01") has no result yet:
// it is the server's word about the upload, which stays in the outbox's folder of its state and
// takes its later state and end as any upload does.
void SplitSent(const Record_s& record, std::vector<Record_s>& records)
{
    const int code = CodeToType(record.Status);
    if (code == 0 || code == 1) {
        records.push_back(record);
        return;
    }
    QStringList targets, copies, succeeded, failed;
    SplitString(record.TargetNum, targets, QLatin1Char('|'), false);
    SplitString(record.CCNum, copies, QLatin1Char('|'), false);
    SplitString(record.SuccessNum, succeeded, QLatin1Char('|'), false);
    SplitString(record.FailedNum, failed, QLatin1Char('|'), false);
    if (!failed.isEmpty()) {
        QStringList failedTargets, failedCopies;
        SubtractStrings(failedTargets, targets, succeeded);
        SubtractStrings(failedCopies, copies, succeeded);
        records.push_back(SentCopy(record, 20, "14", failedTargets, failedCopies));
    }
    QStringList delivered;
    SubtractStrings(delivered, targets, failed);
    if (!delivered.isEmpty()) {
        QStringList deliveredCopies;
        SubtractStrings(deliveredCopies, copies, failed);
        records.push_back(SentCopy(record, 19, "13", delivered, deliveredCopies));
        records.push_back(record);
    }
}

// The records of an old sent fax take the place of those held of it in the sent folders, and of
// the outbox's record of it once it went up (its end never stored: the disk was full at the
// server's answers, and the program ended before there was room; or its answers were lost with
// a connection). One the server is still sending goes into the outbox folder of its state, only in
// place of the record that uploaded it.
const Filing kSent = {
    {{0, 8, 8, nullptr, 0}, {1, 9, 9, nullptr, 0}},
    Filing::AS_NAMED, 1, 1, false, 0, 0, 0, Filing::PRINT_NEVER, {8, 9, 19, 20}, SplitSent, Filing::FOLDERS, {0, 1}};

// Whether a copy of the history takes the place of a record held in the folder: the folders its
// messages file into (folder 0: the old sent fax itself, and a state no folder fits), and the
// folders of the same part of a fax (sameFax of the rows above).
bool TakenByHistory(int folderId)
{
    static const std::set<int> kFolders = {0, 3, 4, 5, 8, 9, 11, 12, 13, 14, 15, 16, 17, 19, 20};
    return kFolders.count(folderId) != 0;
}

} // namespace

void COPLoadOldFax::SendReq(std::string& from, std::string& to, unsigned int userId, WndHandle asker,
                            unsigned int lostMessage)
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
    // A fax any of whose records is held without its pages is not held: the server is to send it
    // again, and every record of it takes the pages. Only a record the copy that comes takes the
    // place of counts: one elsewhere (the hall's, one the user deleted or filed in a folder of
    // their own) would stay without its pages, the copy would land beside it, and the fax would
    // be asked for at every request.
    std::set<int> lacking;
    for (const Record_s& record : records)
        if ((record.SubType & SUBTYPE_PAGES_NOT_STORED) != 0 && TakenByHistory(record.FolderID))
            lacking.insert(record.FaxID);
    std::array<std::vector<unsigned int>, 7> lists;
    for (const Record_s& record : records) {
        if (record.FaxID == 0 || record.FolderID == hall || lacking.count(record.FaxID) != 0)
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
    AskFor(157, body, asker, lostMessage);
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
    FileServerFax(packet, kSent);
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
