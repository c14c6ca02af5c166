#include "ServerFaxFiling.h"

#include "CDBFaxRec.h"
#include "CLinkwork.h"
#include "COPFaxFile.h"
#include "CServer.h"
#include "CommonText.h"
#include "FaxRecordMoves.h"
#include "Linkwork.h"
#include "ServerFax.h"

namespace {

const ServerFaxFiling::Place* PlaceOf(const ServerFaxFiling& filing, int code)
{
    const ServerFaxFiling::Place* any = nullptr;
    for (const ServerFaxFiling::Place& place : filing.places) {
        if (place.code == code)
            return &place;
        if (place.code == ServerFaxFiling::ANY_CODE && !any)
            any = &place;
    }
    return any;
}

int FolderIdOf(int folder, ServerFaxFiling::FolderLookUp lookUp, int serversFolder)
{
    switch (lookUp) {
    case ServerFaxFiling::ROW_OR_SERVERS:
        return FolderOr(folder, serversFolder);
    case ServerFaxFiling::ROW_OR_NONE:
        return FolderOr(folder, 0);
    case ServerFaxFiling::AS_NAMED:
        break;
    }
    return folder;
}

bool WantsPrint(ServerFaxFiling::Print print, bool fromInside)
{
    switch (print) {
    case ServerFaxFiling::PRINT_UNLESS_INNER:
        return !(fromInside && CServer::m_UsrPref.bPrintInner == 0);
    case ServerFaxFiling::PRINT_HALL:
        return CServer::m_UsrPref.bPrintHall != 0;
    case ServerFaxFiling::PRINT_NEVER:
        break;
    }
    return false;
}

} // namespace

void FileServerFax(ServerFax& fax, const ServerFaxFiling& filing)
{
    Record_s& record = fax.record;
    const bool isFax = record.Type == QLatin1String("01");
    const bool fromInside = !record.SendNum.isEmpty();
    record.SubType &= ~filing.clearedBits;
    if (filing.recType >= 0)
        record.RecType = filing.recType;
    bool store = true;
    if (const ServerFaxFiling::Place* place = PlaceOf(filing, CodeToType(record.Status))) {
        const int folder = isFax ? place->faxFolder : place->voiceFolder;
        store = folder != ServerFaxFiling::NOT_STORED;
        if (folder >= 0)
            record.FolderID = FolderIdOf(folder, filing.lookUp, record.FolderID);
        if (place->status)
            record.Status = QString::fromLatin1(place->status);
        if (place->notice != 0)
            NotifyFaxEvent(place->notice, record.RecID, record.FaxID, QString(), record, record.SendTime);
    }
    // A copy with its pages takes the place of the one held without them (history loading brings
    // it); a fax held whole already is not held twice.
    Record_s held;
    const bool replaces = store && FindRecordWithoutPages(record, held);
    const bool known = store && !replaces && filing.onceInFolder
        && CDBFaxRec::GetFaxRecByFaxFolderID(held, record.FolderID, record.FaxID);
    if (!store || known) {
        COPFaxFile::DiscardOneFaxFile(fax.file);
        if (known)
            return;
    } else {
        const bool stored = replaces ? ReplaceShownRecord(held, record) : AddShownRecord(record);
        SettleServerFax(fax, stored);
        if (!stored)
            return;
        if (filing.storedNotice != 0)
            NotifyFaxEvent(filing.storedNotice, record.RecID, record.FaxID, QString(), record, record.SendTime);
    }
    // A fax whose pages could not be stored is not announced: the main window has said why.
    const unsigned int text = isFax ? filing.faxText : filing.voiceText;
    if (text != 0 && (record.SubType & SUBTYPE_PAGES_NOT_STORED) == 0)
        ShowStatusText(text);
    const WndHandle mainWnd = CLinkwork::MainWnd();
    // Printing needs the file.
    if (store && isFax && !record.StorePath.isEmpty() && IsWindow(mainWnd) && WantsPrint(filing.print, fromInside))
        SendMessage(mainWnd, WM_LW_AUTOPRINT, reinterpret_cast<WParam>(&record.StorePath), 0);
}

void SettleServerFax(ServerFax& fax, bool stored)
{
    if (stored)
        COPFaxFile::FreeOneFaxFile(fax.file);
    else
        COPFaxFile::DiscardOneFaxFile(fax.file);
    if (stored && (fax.record.SubType & SUBTYPE_PAGES_NOT_STORED) == 0)
        return;
    const WndHandle mainWnd = CLinkwork::MainWnd();
    if (IsWindow(mainWnd))
        SendMessage(mainWnd, WM_LW_FAXNOTKEPT, reinterpret_cast<WParam>(&fax.record),
                    stored ? reinterpret_cast<LParam>(&fax.lost) : 0);
}

void FileServerFax(Packet* packet, const ServerFaxFiling& filing)
{
    ServerFax fax;
    if (ReadServerFax(packet, fax))
        FileServerFax(fax, filing);
}
