#pragma once
// Files in parts: the upload of a stored fax, and the registry of files the server sends in
// parts, where each waits, keyed by its 16-byte hash, until the message that names the hash
// claims it.
#include <QString>

#include <cstdint>
#include <mutex>
#include <vector>

class CPartFile;
class Packet;

class COPFaxFile
{
public:
    enum SEND_RESULT {
        SEND_QUEUED,    // the file's packets are queued and hash holds its digest
        SEND_BADFILE,   // missing, unreadable, or not decipherable with the user's key
        SEND_LATER,     // local trouble (no room for the plain copy, the copy changed, memory):
                        // the file itself is fine
    };
    // Uploads the stored (enciphered) file at path: a deciphered copy in the private temporary
    // folder goes out in parts (CMFaxFile::SendFaxFile, frames in the connection's group) and is
    // removed. hash keeps its content unless the file was queued.
    static SEND_RESULT SendFile(const QString& path, unsigned char* hash, unsigned int group);

    // Opcode 132 in. A header (sub-type 1: hash, size, extension of 1 to 8 letters or digits, a
    // size up to MaxReceiveSize) registers a new file under a new time-stamped name in the user's
    // receive folder (Record/Receive for wav, else Fax/Receive); parts (sub-type 2: hash, flag,
    // offset, bytes) fill the first file of that hash still being received, at their offsets in
    // any order. Until every byte has arrived the bytes lie beside the reserved name; then the
    // file is (for tif, tiff and wav) enciphered with the user's key and takes that name. A
    // second header for a hash still being received, or a part overlapping bytes already
    // received, starts that file again from nothing (the server sends a cut-off file again
    // whole). A part beyond the announced size, or a body too short to hold a part's header,
    // drops the transfer: its bytes and name are removed and the registry forgets it. Anything
    // else malformed is ignored.
    static void ReceiveFile(Packet* packet);
    // The largest file accepted from the server: [Transfer] MaxFileSize in the settings file,
    // 100 MiB when absent.
    static unsigned long MaxReceiveSize();

    // The first complete registered file with these 16 hash bytes, or null; it stays registered.
    // A file still being received is never handed out.
    static CPartFile* FindPartFile(const unsigned char* hash);
    // Removes the file from the registry and destroys it (closing it; a complete file stays on
    // the disk, an incomplete one is removed). Null, or a file not registered, does nothing.
    static void FreeOneFaxFile(CPartFile* file);
    // The same for a file no record will name (its record was refused, or the fax is held with a
    // file of its own): it is removed from the disk too.
    static void DiscardOneFaxFile(CPartFile* file);
    // Whether the server handed over files of faxes that no message has claimed yet: received,
    // being received, or lost on the way to the disk. Asked once reception has stopped (the
    // connection closed), these belong to faxes the server counts as delivered that the client has
    // not stored. How many faxes that is the client cannot know: more may have followed them, sent
    // and never read. Files that arrived in the answer to a list (AnswerAwaited) are no faxes and
    // are not counted: the next log-on asks for that list again.
    static bool ReceptionCutOff();
    // The answers that bring files of no fax: a request for the seals (137), the header and footer
    // templates (182) or the cover pages (183), answered under the same opcode, or for an
    // advertisement (161), answered by 149. Such an answer is awaited from the moment its request
    // is queued until it comes (AnswerCame), and a file whose header arrives meanwhile is taken for
    // that answer's. A new connection awaits nothing (ForgetAwaitedAnswers): the answers of the
    // one before never come. Other opcodes are not answers of this kind and change nothing.
    static void AnswerAwaited(uint8_t request);
    static void AnswerCame(uint8_t answer);
    static void ForgetAwaitedAnswers();
    // Destroys every registered file, removing the incomplete ones, and forgets the lost ones and
    // the answers awaited; at shut-down.
    static void FreeFaxFile();
    // Removes from the logged-on user's receive folders what an earlier run left there when it
    // ended (killed, a crash) before its files were claimed: the bytes of transfers it did not
    // complete, and complete files that no record of the open database names (the fax records,
    // the orders, the advertisements). Files registered in this run are kept, and nothing is
    // removed when the records cannot be read. The faxes of such files are the server's to send
    // again (history loading).
    static void RemoveLeftPartFiles();

    // A file the server sent that could not be stored (the disk refused its bytes, its cipher or
    // its name): its bytes are gone, and the message that names its hash files its record without
    // pages and tells the main window (WM_LW_FAXNOTKEPT).
    struct LostFile {
        unsigned char hash[16];
        QString folder;   // where it was to be stored
        QString reason;   // the system's words
        bool ofList = false;   // it arrived in the answer to a list, no fax
    };
    // The first lost file of the hash, which leaves the list; false when none was lost under it.
    static bool TakeLostFile(const unsigned char* hash, LostFile& lost);

    // In the order the files were announced; owned by the registry. Each file knows which of its
    // bytes have arrived (CPartFile::IsComplete).
    static std::vector<CPartFile*> m_arrFaxFile;
    // Files lost and not yet named by a message, oldest first.
    static std::vector<LostFile> m_arrLostFiles;
    // Guards m_arrFaxFile.
    static std::mutex m_Locker;
};

// The path of a registered file as wide text (the registry keeps it in the wire code page).
QString PartFilePath(const CPartFile& file);
