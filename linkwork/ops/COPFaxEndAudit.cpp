#include "COPFaxEndAudit.h"

#include "CDBFaxRec.h"
#include "COPFaxFile.h"
#include "FaxRecordMoves.h"
#include "ServerFax.h"

void COPFaxEndAudit::HandleAuditEnd(Packet* packet)
{
    ServerFax fax;
    if (!ReadServerFax(packet, fax))
        return;
    // A flow returned ("11") keeps that state; every other end counts as passed.
    const bool returned = fax.record.Status == QLatin1String("11");
    Record_s waiting;
    if (CDBFaxRec::GetFaxRecByFaxFolderID(waiting, 11, fax.record.FaxID)) {
        // The approver's copy keeps its own file.
        RefileRecord(waiting, 14, returned ? waiting.Status : QStringLiteral("10"), true);
    } else {
        Record_s& copy = fax.record;
        copy.FolderID = 14;
        copy.SubType &= ~1;
        if (!returned)
            copy.Status = QStringLiteral("10");
        AddShownRecord(copy);
    }
    COPFaxFile::FreeOneFaxFile(fax.file);
    // Both read "有新完成的申请流程。"
    ShowStatusText(fax.record.Type == QLatin1String("01") ? 1983 : 1984);
}
