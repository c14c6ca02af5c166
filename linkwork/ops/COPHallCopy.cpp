#include "COPHallCopy.h"

#include "CLinkwork.h"
#include "COPFaxFile.h"
#include "CServer.h"
#include "FaxRecordMoves.h"
#include "Linkwork.h"
#include "OpQueue.h"
#include "ServerFax.h"

#include <algorithm>

void COPHallCopy::SendHallReq(uint8_t opcode, const std::vector<int>& faxIds)
{
    const unsigned int userId = static_cast<unsigned int>(CServer::GetUserInfo().SUserID);
    // A count above 65,535 would wrap and the server would read the ids after it as garbage.
    constexpr size_t kMaxCount = 0xFFFF;
    for (size_t from = 0; from < faxIds.size(); from += kMaxCount) {
        const size_t count = std::min(kMaxCount, faxIds.size() - from);
        CSafeMemFile body(512);
        body.WriteUInt32(userId);
        body.WriteUInt16(static_cast<unsigned short>(count));
        for (size_t i = from; i < from + count; ++i)
            body.WriteUInt32(static_cast<unsigned int>(faxIds[i]));
        QueueRequest(opcode, body);
    }
}

void COPHallCopy::SendCopyReq(std::vector<int>& faxIds)
{
    SendHallReq(168, faxIds);
}

void COPHallCopy::ReceiveFax(Packet* packet)
{
    ServerFax fax;
    if (!ReadServerFax(packet, fax))
        return;
    Record_s& record = fax.record;
    record.SubType &= ~1;
    record.RecType = 0;
    const bool isFax = record.Type == QLatin1String("01");
    if (record.Status == QLatin1String("06"))
        record.FolderID = FolderOr(isFax ? 4 : 3, record.FolderID);
    else if (record.Status == QLatin1String("07"))
        record.FolderID = FolderOr(isFax ? 5 : 3, record.FolderID);
    else if (record.Status == QLatin1String("08"))
        record.FolderID = FolderOr(11, record.FolderID);
    AddShownRecord(record);
    COPFaxFile::FreeOneFaxFile(fax.file);

    const WndHandle mainWnd = CLinkwork::MainWnd();
    if (!IsWindow(mainWnd))
        return;
    // "收到新的传真" / "收到新的留言"
    ShowStatusText(isFax ? 1974 : 1975);
    if (isFax && CServer::m_UsrPref.bPrintHall != 0) {
        const QString path = record.StorePath;
        SendMessage(mainWnd, WM_LW_AUTOPRINT, reinterpret_cast<WParam>(&path), 0);
    }
}
