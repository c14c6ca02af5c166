#include "COPHallUpdate.h"

#include "CDBFaxRec.h"
#include "CDBFolder.h"
#include "CKeptWrites.h"
#include "CLinkwork.h"
#include "CServer.h"
#include "ListReply.h"
#include "OpQueue.h"
#include "Packet.h"
#include "ServerFaxFiling.h"

#include <algorithm>
#include <unordered_set>

namespace {

constexpr int kHallFolder = 6;

using Filing = ServerFaxFiling;

// Received faxes fill the hall once each; "收到新的传真" (1974) or "收到新的留言" (1975), never printed.
const Filing kHallFax = {
    {{6, kHallFolder, kHallFolder, nullptr, 0}, {7, kHallFolder, kHallFolder, nullptr, 0}},
    Filing::ROW_OR_SERVERS, 0, 1, true, 0, 1974, 1975, Filing::PRINT_NEVER};

bool HallExists()
{
    FolderInf_s folder;
    return CDBFolder::GetFolder(kHallFolder, folder);
}

} // namespace

void COPHallUpdate::SendUpdateReq()
{
    if (!HallExists())
        return;
    CSafeMemFile body(512);
    body.WriteUInt32(static_cast<unsigned int>(CServer::GetUserInfo().SUserID));
    body.WriteString(CServer::m_UsrPref.strFaxHallUpdate);
    QueueRequest(169, body);
}

void COPHallUpdate::ReceiveFax(Packet* packet)
{
    FileServerFax(packet, kHallFax);
}

void COPHallUpdate::DeleteHallFax(Packet* packet)
{
    if (!packet)
        return;
    CSafeMemFile body(reinterpret_cast<unsigned char*>(packet->pBuffer), packet->size, 0);
    if (!ListReply::HasBytes(body, 2))
        return;
    const unsigned int count = body.ReadUInt16();
    if (!ListReply::HasBytes(body, uint64_t{count} * 4))
        return;
    // A set: each hall row is looked up once, however long the list (up to 65,535 ids).
    std::unordered_set<int> faxIds;
    faxIds.reserve(count);
    for (unsigned int n = 0; n < count; ++n)
        faxIds.insert(static_cast<int>(body.ReadUInt32()));
    if (!HallExists())
        return;
    std::vector<Record_s> records;
    CDBFaxRec::GetFaxRecs(records, kHallFolder);
    for (const Record_s& record : records) {
        if (faxIds.count(record.FaxID) == 0)
            continue;
        // The server withdraws a fax once: a deletion the database refuses is kept and every
        // read takes it as made, so the row leaves the list now and the deletion lands later.
        if (CKeptWrites::DeleteFaxRec(record.RecID) == CDBFaxRec::CHANGE_NO_RECORD)
            continue;
        CLinkwork::UpdateTreeNum(record.FolderID);
        CLinkwork::ListRemoveRec(record);
    }
}

bool COPHallUpdate::IsExist(std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}
