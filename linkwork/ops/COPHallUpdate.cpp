#include "COPHallUpdate.h"

#include "CDBFaxRec.h"
#include "CDBFolder.h"
#include "CLinkwork.h"
#include "COPFaxFile.h"
#include "CServer.h"
#include "FaxRecordMoves.h"
#include "ListReply.h"
#include "OpQueue.h"
#include "Packet.h"
#include "ServerFax.h"

#include <algorithm>

namespace {

constexpr int kHallFolder = 6;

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
    ServerFax fax;
    if (!ReadServerFax(packet, fax))
        return;
    Record_s& record = fax.record;
    record.SubType &= ~1;
    record.RecType = 0;
    if (record.Status == QLatin1String("06") || record.Status == QLatin1String("07"))
        record.FolderID = FolderOr(kHallFolder, record.FolderID);
    Record_s held;
    if (CDBFaxRec::GetFaxRecByFaxFolderID(held, record.FolderID, record.FaxID)) {
        COPFaxFile::FreeOneFaxFile(fax.file);
        return;
    }
    AddShownRecord(record);
    COPFaxFile::FreeOneFaxFile(fax.file);
    // "收到新的传真" / "收到新的留言"
    ShowStatusText(record.Type == QLatin1String("01") ? 1974 : 1975);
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
    std::vector<int> faxIds;
    faxIds.reserve(count);
    for (unsigned int n = 0; n < count; ++n)
        faxIds.push_back(static_cast<int>(body.ReadUInt32()));
    if (!HallExists())
        return;
    std::vector<Record_s> records;
    CDBFaxRec::GetFaxRecs(records, kHallFolder);
    for (const Record_s& record : records) {
        if (!IsExist(faxIds, record.FaxID))
            continue;
        CDBFaxRec::DelFaxRec(record.RecID);
        CLinkwork::UpdateTreeNum(record.FolderID);
        CLinkwork::ListRemoveRec(record);
    }
}

bool COPHallUpdate::IsExist(std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}
