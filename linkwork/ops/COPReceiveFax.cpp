#include "COPReceiveFax.h"

#include "CDBFaxRec.h"
#include "CLinkwork.h"
#include "COPFaxFile.h"
#include "CSafeMemFile.h"
#include "CServer.h"
#include "CommonText.h"
#include "FaxRecordMoves.h"
#include "Linkwork.h"
#include "OpQueue.h"
#include "ServerFax.h"

namespace {

// "A new fax arrived" / "A new voice message arrived".
constexpr unsigned int TEXT_NEW_FAX = 1974;
constexpr unsigned int TEXT_NEW_VOICE = 1975;

} // namespace

void COPReceiveFax::SendReceiveReq()
{
    CSafeMemFile body(512);
    body.WriteUInt32(static_cast<unsigned int>(CServer::GetUserInfo().SUserID));
    QueueRequest(141, body);
}

void COPReceiveFax::ReceiveFax(Packet* packet)
{
    ServerFax fax;
    if (!ReadServerFax(packet, fax))
        return;
    Record_s& record = fax.record;
    const bool fromInside = !record.SendNum.isEmpty();
    const bool isFax = record.Type == QLatin1String("01");
    record.SubType &= ~1;
    record.RecType = 0;

    int folderId = 0;
    int notice = 0;
    switch (CodeToType(record.Status)) {
    case 0:
    case 1:
    case 13:
    case 14:
        record.Status = QStringLiteral("06");
        folderId = 4;
        break;
    case 6:
        folderId = isFax ? 4 : 3;
        notice = LW_NOTIFY_ARRIVED;
        break;
    case 7:
        folderId = isFax ? 5 : 3;
        notice = LW_NOTIFY_RECEIVEFAILED;
        break;
    default:
        break;
    }
    if (folderId != 0)
        record.FolderID = FolderOr(folderId, record.FolderID);
    if (notice != 0)
        NotifyFaxEvent(notice, record.RecID, record.FaxID, QString(), record, record.SendTime);

    CDBFaxRec::AddFaxRec(record);
    CLinkwork::UpdateTreeNum(record.FolderID);
    CLinkwork::InsertRec(record);
    COPFaxFile::FreeOneFaxFile(fax.file);

    const WndHandle mainWnd = CLinkwork::MainWnd();
    if (!IsWindow(mainWnd))
        return;
    ShowStatusText(isFax ? TEXT_NEW_FAX : TEXT_NEW_VOICE);
    // Printing needs the file; a fax from a sender inside the system prints only when the user
    // asked for that too.
    if (isFax && !record.StorePath.isEmpty() && !(fromInside && CServer::m_UsrPref.bPrintInner == 0))
        SendMessage(mainWnd, WM_LW_AUTOPRINT, reinterpret_cast<WParam>(&record.StorePath), 0);
}
