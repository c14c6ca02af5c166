#pragma once
// How a record the server sends becomes a local record: where its state and kind file it, which
// of its fields are set, whether it is stored at all, which record held of the same fax it takes
// the place of, and who is told. Every message that files such a record (arrivals, hall faxes,
// approval requests and results, the flow's end, the history) has one row of this table; the
// steps are FileServerFax's alone, so the messages differ only where their rows do.
#include "Records.h"

#include <vector>

class Packet;
struct ServerFax;

struct ServerFaxFiling
{
    static constexpr int ANY_CODE = 100;        // a place for every state not named before it
    static constexpr int SERVERS_FOLDER = -1;   // the record keeps the FolderID the server sent
    static constexpr int NOT_STORED = -2;       // the record is not stored

    // Where a record of one state (CodeToType of its Status; -1 for a text that is no code)
    // goes: the folder of a fax (Type "01") and of a voice message, the state stored (null keeps
    // the server's), and the message-callback code told before the record is stored (0: none).
    struct Place {
        int code;
        int faxFolder;
        int voiceFolder;
        const char* status;
        int notice;
    };
    // How the system folder of a place becomes the record's FolderID.
    enum FolderLookUp {
        AS_NAMED,         // its id as it stands
        ROW_OR_SERVERS,   // the folder row's id; the server's FolderID when the row is missing
        ROW_OR_NONE,      // the folder row's id; 0 when the row is missing
    };
    // When the main window is asked to print a stored fax with a file (0x86C).
    enum Print {
        PRINT_NEVER,
        PRINT_UNLESS_INNER,   // unless it came from a sender inside the system and bPrintInner is 0
        PRINT_HALL,           // when bPrintHall is not 0
    };

    std::vector<Place> places;   // the first place of the record's state, else the ANY_CODE one
    FolderLookUp lookUp;
    int recType;                 // -1 keeps the server's
    int clearedBits;             // of SubType; bit 0 is the read flag
    bool onceInFolder;           // a FaxID its folder holds already is not stored again, nor shown
    int storedNotice;            // message-callback code told with the stored record (0: none)
    unsigned int faxText;        // the main window's status text for a fax (0: none)
    unsigned int voiceText;      // for a voice message
    Print print;
    // Folders whose records of one fax are that fax in one part (received, say): a record filed
    // into one of them takes the place of the fax's record held in any of them. Any other record
    // takes the place of the one its own folder holds.
    std::vector<int> sameFax = {};
    // The records the server's one becomes, each with its own folder, state and numbers, after the
    // row's fields are set; null: the record itself, filed by its place.
    void (*split)(const Record_s& record, std::vector<Record_s>& records) = nullptr;
    // Where the records are held: the table of the folders, shown through the record callbacks,
    // or the table of ordered faxes, which no folder shows (one record a fax, never split).
    enum Table {
        FOLDERS,
        ORDERS,
    };
    Table table = FOLDERS;
    // States (CodeToType) whose record is stored only in place of a record held of the fax: a fax
    // the server has not finished is the uploading client's, whose record takes its id and state;
    // anywhere else it waits for its end.
    std::vector<int> heldOnly = {};
};

// Files the record by the row: sets its fields, then stores every record it becomes as one (all of
// them or none, CDBFaxRec::WriteAsOne), each in place of the record held of the same fax
// (same server id, or the record that uploaded it as the server's record names it (FindUploadRow),
// in its own folder or one of sameFax, as the record layer reads it with what the server did to
// it, kept or stored; never a record still waiting to go up, which is the user's), else as a new
// record; shows them once stored, settles the file (SettleServerFax), then tells the message
// callback and the main window. When the records held of the fax cannot be read, nothing is
// stored, as when the write is refused: a new record could stand beside the one not read. A held record with its pages keeps its file: the records take it,
// and the file received is not kept. A fax whose write failed is neither shown nor announced nor
// printed; its file is removed and the main window is told that the fax was not kept. A record
// whose pages could not be stored (SUBTYPE_PAGES_NOT_STORED) is stored and shown without a
// status text, and the main window is told. A record the row does not store, or (onceInFolder)
// one its folder holds whole already, leaves no file.
void FileServerFax(ServerFax& fax, const ServerFaxFiling& filing);
// After the fax's record was written, or refused (stored false): the file goes with the record,
// or from the disk when no record names it; a fax the client could not keep whole (not stored,
// or stored without its pages) is told to the main window (WM_LW_FAXNOTKEPT), which names it and
// how to fetch it again.
void SettleServerFax(ServerFax& fax, bool stored);
// The same for the message as it arrived; nothing for one that cannot be read (ReadServerFax).
void FileServerFax(Packet* packet, const ServerFaxFiling& filing);
