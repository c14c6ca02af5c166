#include "ServerFaxFiling.h"

#include "CDBFaxOrder.h"
#include "CDBFaxRec.h"
#include "CKeptWrites.h"
#include "CLinkwork.h"
#include "COPFaxFile.h"
#include "COutbox.h"
#include "CServer.h"
#include "CommonText.h"
#include "FaxRecordMoves.h"
#include "Linkwork.h"
#include "ServerFax.h"

#include <algorithm>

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

bool InGroup(const std::vector<int>& group, int folder)
{
    return std::find(group.begin(), group.end(), folder) != group.end();
}

// The records held of the same fax that the filed ones take the place of (null: none): each takes
// the one its own folder holds, then those left take one of their folder's group, the last first
// (the fax as delivered comes after its failure copy, and the outbox's record becomes the
// delivered one, as the end of a send makes it).
std::vector<const Record_s*> TakeHeld(const std::vector<Record_s>& records, const std::vector<Record_s>& held,
                                      const std::vector<int>& sameFax)
{
    std::vector<const Record_s*> replaced(records.size(), nullptr);
    std::vector<bool> taken(held.size(), false);
    const auto take = [&](size_t filed, bool ownFolder) {
        const int folder = records[filed].FolderID;
        for (size_t i = 0; i < held.size() && !replaced[filed]; ++i)
            if (!taken[i] && (ownFolder ? held[i].FolderID == folder
                                        : InGroup(sameFax, folder) && InGroup(sameFax, held[i].FolderID))) {
                taken[i] = true;
                replaced[filed] = &held[i];
            }
    };
    for (size_t filed = 0; filed < records.size(); ++filed)
        take(filed, true);
    for (size_t filed = records.size(); filed-- > 0;)
        take(filed, false);
    return replaced;
}

// The records held of the fax, as the record layer gives them (with what the server did to them,
// kept or stored): those with its server id and, in the folders' table, the one that uploaded it
// (FindUploadRow), which may have no server id yet. False when they could not be read.
bool ReadHeld(const ServerFax& fax, ServerFaxFiling::Table table, std::vector<Record_s>& held)
{
    const Record_s& record = fax.record;
    bool ok = true;
    if (table == ServerFaxFiling::ORDERS) {
        if (record.FaxID != 0)
            CDBFaxOrder::GetFaxRecByFaxID(held, record.FaxID, &ok);
        return ok;
    }
    if (record.FaxID != 0)
        CDBFaxRec::GetFaxRecByFaxID(held, record.FaxID, &ok);
    if (!ok)
        return false;
    // A record of a fax that went up from elsewhere names no record here: nothing to say.
    Record_s uploader;
    const UploadRow found = FindUploadRow(UploadReplyOf(fax, nullptr), uploader);
    if (found == UploadRow::FOUND
        && std::none_of(held.begin(), held.end(), [&uploader](const Record_s& row) { return row.RecID == uploader.RecID; }))
        held.push_back(uploader);
    return found != UploadRow::UNREAD;
}

// Writes the records as one, each in place of its held record when it has one; false, with nothing
// written, when the database refused any of them.
bool WriteAll(std::vector<Record_s>& records, const std::vector<const Record_s*>& replaced, ServerFaxFiling::Table table)
{
    if (table == ServerFaxFiling::ORDERS) {
        // One record; the server changes no order afterwards, so nothing is ever kept of one.
        Record_s& order = records.front();
        if (!replaced.front())
            return CDBFaxOrder::AddFaxRec(order) > 0;
        order.RecID = replaced.front()->RecID;
        return CDBFaxOrder::ModiFaxRec(order);
    }
    std::vector<int> inPlaceOf;
    for (const Record_s* held : replaced)
        inPlaceOf.push_back(held ? held->RecID : 0);
    return CDBFaxRec::WriteAsOne(records, inPlaceOf);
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
    std::vector<Record_s> records;
    if (store && filing.split)
        filing.split(record, records);
    else if (store)
        records.push_back(record);
    store = !records.empty();
    std::vector<Record_s> held;
    if (store && !ReadHeld(fax, filing.table, held)) {
        // What the client holds of the fax is not known: a record added now could stand beside
        // the one not read. The fax is not kept, as one whose write is refused.
        SettleServerFax(fax, false);
        return;
    }
    // A record still waiting to go up is the user's fax, not what the server made of it.
    held.erase(std::remove_if(held.begin(), held.end(),
                              [](const Record_s& row) { return COutbox::IsQueued(row); }),
               held.end());
    const std::vector<const Record_s*> replaced = TakeHeld(records, held, filing.sameFax);
    // A fax its folder holds already is not held twice, unless this copy brings the pages it lacks.
    const bool known = store && filing.onceInFolder && replaced[0] && replaced[0]->FolderID == records[0].FolderID
        && (HasPages(*replaced[0]) || !HasPages(records[0]));
    if (!store || known) {
        COPFaxFile::DiscardOneFaxFile(fax.file);
        if (known)
            return;
    } else {
        // The pages held already stay the fax's: the file received would be a second copy of them.
        const auto withPages = std::find_if(replaced.begin(), replaced.end(),
                                            [](const Record_s* row) { return row && HasPages(*row); });
        if (withPages != replaced.end()) {
            const QString pages = (*withPages)->StorePath;
            COPFaxFile::DiscardOneFaxFile(fax.file);
            fax.file = nullptr;
            const auto takePages = [&pages](Record_s& filed) {
                filed.StorePath = pages;
                filed.SubType &= ~SUBTYPE_PAGES_NOT_STORED;
            };
            takePages(record);
            std::for_each(records.begin(), records.end(), takePages);
        }
        const bool stored = WriteAll(records, replaced, filing.table);
        if (stored && filing.table == ServerFaxFiling::FOLDERS)
            for (size_t i = 0; i < records.size(); ++i)
                ShowWrittenRecord(records[i], replaced[i]);
        SettleServerFax(fax, stored);
        if (!stored)
            return;
        record = records.back();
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
