#pragma once
// The uploads the server has that the user's database has not yet marked as gone (their cleared
// upload flag refused, a full disk most often), named in a small file beside the database so that
// they outlive the process: a fax named there is never uploaded again, also after an exit while
// the disk is still full. With each upload goes what the server did to that fax since, as far as
// it is known: its server id, its folder and state, or its deletion, so that the fax ends where
// the server put it. The next log-on makes these changes before the outbox runs.
//
// The file gets all its blocks when it is opened, while there is room (at log-on), and every later
// write goes in place inside them and is flushed (fdatasync), so it needs no new block of a full
// disk. Its room is reserved ahead (Reserve): as a fax is handed to the server, while there is room,
// the file is made large enough for the end of every fax the server may still end, each at its
// largest (RoomFor), so that a fax to any number of numbers has its end named on a full disk. Where the filesystem copies on write (btrfs), where an overwrite would want new blocks, the
// file is marked to be written in place (no copy on write); an earlier run's file without the mark
// is made again with it when it is opened while there is room. It holds two copies (slots) of its
// record, each half of the file (SLOT_SIZE bytes while it was never made larger); each write goes
// into the slot the newest whole copy is not in, with the next sequence number, so that a write
// cut by a crash leaves the copy before it whole. Integers little-endian; one slot:
//
//   offset  size  field
//   0       4     "TFU4" in a slot of SLOT_SIZE bytes, "TFU5" in a larger one (the same fields, the
//                 check in the slot's last four bytes: a build that knows only the first takes none)
//   4       4     uint32 sequence number (the higher whole copy is the one that counts)
//   8       4     uint32 the user's server id (SUserID)
//   12      16    the id of the database the file belongs to (CDBIdentity)
//   28      4     uint32 n, the number of uploads (at most CapacityOf the slot)
//   32      ...   the uploads, by ascending RecID, one after the other, each:
//                   0  4  uint32 the local RecID
//                   4  4  uint32 the server's fax id (FaxID), when given
//                   8  4  uint32 the folder (FolderID), when given
//                   12 4  uint32 the SubType bits cleared (the upload flag 4 once settled)
//                   16 4  uint32 the SubType bits set
//                   20 2  the state (Status), two ASCII characters, when given
//                   22 2  uint16 flags: 1 deleted, 2 FaxID given, 4 FolderID given, 8 Status given,
//                         16 SentTime given, 32 SendTime given, 64 in flight, 128 TargetNum given,
//                         256 CCNum given, 512 a failure copy to add
//                   24 32 the time the server began sending it (SentTime), UTF-8, zero-padded
//                   56 32 the time the server sent it (SendTime), UTF-8, zero-padded
//                   88 .. four texts, each a uint16 byte length and its UTF-8 bytes (empty when
//                         not given): the numbers the fax keeps (TargetNum, CCNum: those its end
//                         reached), then those of its failure copy (the numbers not reached)
//   ...     ...   zero bytes up to the slot's last four (offset 2044 in a slot of SLOT_SIZE)
//   size-4  4     uint32 CRC-32 (zlib's) of the bytes before it
//
// A failure copy to add is the copy of the fax the end of its sending makes for the numbers it did
// not reach (folder 20, state "14", unread): the next log-on adds it, then makes the fax's change.
//
// An upload in flight is one whose first byte may have left and whose fate this run has not
// settled: named before anything of it is sent, it tells the next log-on after a crash that the
// server may have the fax, so that the fax is not uploaded again without the user's word.
//
// A copy that fails its check names nothing; a file whose newest whole copy is another user's or
// another database's names nothing. An upload with text that would not be written back as it
// stands (no UTF-8, a state of no two ASCII characters) is not taken at all. Copies of the layouts
// before ("TFU3": uploads of 88 bytes without the texts; "TFU2": of 24 bytes without the times,
// never in flight), always in slots of SLOT_SIZE, are read as they were written; the next write
// puts a copy of this layout beside them.
#include "FaxRecChange.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

class CUploadReserve
{
public:
    // The smallest slot and file; a file made larger is a whole number of FILE_SIZE, its slots half
    // of it.
    static constexpr int SLOT_SIZE = 2048;
    static constexpr int FILE_SIZE = 4096;
    // The largest slot: room for the ends of tens of thousands of numbers.
    static constexpr int MOST_SLOT_SIZE = 1 << 20;
    static constexpr int HEADER_SIZE = 32;
    // An upload's fixed part; its four texts follow, each after a uint16 length.
    static constexpr int ENTRY_SIZE = 88;
    static constexpr int TIME_SIZE = 32;
    // The most uploads a copy of SLOT_SIZE names (with no text); fewer fit with long numbers.
    static constexpr int CAPACITY = (SLOT_SIZE - 4 - HEADER_SIZE) / (ENTRY_SIZE + 8);
    // The same for a slot of slotSize bytes.
    static int CapacityOf(int slotSize);

    // An upload the file names, and what the server did to that fax since.
    struct Upload
    {
        int recId = 0;
        bool deleted = false;
        // Begun and not settled: the server may have the fax or not.
        bool inFlight = false;
        // The upload flag cleared and, when known, the server id, folder, state, times and the
        // numbers the fax keeps.
        FaxRecChange change;
        // The copy of the numbers its end did not reach is still to be added, with these numbers.
        bool failureCopy = false;
        QString copyTargets;
        QString copyCopies;
    };

    // The owner of the file: the user and the database.
    struct Owner
    {
        int userId = 0;
        QByteArray databaseId;
    };

    CUploadReserve() = default;
    ~CUploadReserve();
    CUploadReserve(const CUploadReserve&) = delete;
    CUploadReserve& operator=(const CUploadReserve&) = delete;

    // The file that serves the database at databasePath: beside it.
    static QString PathFor(const QString& databasePath);

    // Opens the file at path, creating it when missing, and gives it all its bytes (FILE_SIZE, or
    // the larger size an earlier run reserved). False,
    // with the system's reason in ErrorString, when the file cannot be opened or the disk has no
    // room for its blocks.
    bool Open(const QString& path);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    int SlotSize() const { return m_slotSize; }
    QString Path() const { return m_path; }
    QString ErrorString() const { return m_error; }
    // Whether the last failure was the disk's want of room (full, or the user's quota spent).
    bool WantsRoom() const;

    // The uploads the newest whole copy names for owner; none for a file that names none, is
    // another user's or another database's, or has no whole copy.
    std::vector<Upload> Read(const Owner& owner) const;
    // Writes the uploads into the other slot under the next sequence number and flushes them;
    // false with the reason in ErrorString. More than CAPACITY uploads, or numbers beyond the
    // slot's room, are refused whole, the copy before left as it was: none is dropped or cut to
    // make them fit. The room is reserved ahead (Reserve): a write takes no new block.
    bool Write(const Owner& owner, const std::vector<Upload>& uploads);
    // Makes the file large enough for uploads of entryBytes in all (as SizeOf counts them), while
    // there is room: a new file of that size, the newest copy in it, takes the file's name. True
    // when the file has that room already; false with the reason (want of room most often) in
    // ErrorString, the file as it was.
    bool Reserve(int64_t entryBytes);
    // The most bytes the upload of this fax takes in a copy, whatever its end: every number with
    // its result, and the failure copy of the numbers not reached.
    static int RoomFor(const Record_s& fax);
    // The bytes the upload takes in a copy.
    static int SizeOf(const Upload& upload);

    // One slot's bytes (slotSize of them; none for uploads beyond its room) and back; Decode is
    // false for bytes that are no whole copy (a slot's size tells its layout).
    static QByteArray Encode(uint32_t sequence, const Owner& owner, const std::vector<Upload>& uploads,
                             int slotSize = SLOT_SIZE);
    static bool Decode(const QByteArray& slot, uint32_t& sequence, Owner& owner, std::vector<Upload>& uploads);

private:
    // The newest whole copy: its slot (-1 when there is none) and contents.
    int Newest(uint32_t& sequence, Owner& owner, std::vector<Upload>& uploads) const;

    int m_fd = -1;
    int m_slotSize = SLOT_SIZE;
    QString m_path;
    QString m_error;
    // The system's error of the last failure; 0 when it was none of the system's.
    int m_errorNumber = 0;
};
