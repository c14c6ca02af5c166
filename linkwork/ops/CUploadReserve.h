#pragma once
// The uploads the server has that the user's database has not yet marked as gone (their cleared
// upload flag refused, a full disk most often), named in a small file beside the database so that
// they outlive the process: a fax named there is never uploaded again, also after an exit while
// the disk is still full. The next log-on clears their flags before the outbox runs.
//
// The file gets all its blocks when it is opened, while there is room (at log-on), and every later
// write goes in place inside them and is flushed (fdatasync), so it needs no new block of a full
// disk. Its bytes, integers little-endian:
//
//   offset  size  field
//   0       4     "TFUP"
//   4       4     uint32 the user's server id (SUserID)
//   8       4     uint32 n, the number of record ids (at most CAPACITY)
//   12      4n    uint32 the local RecIDs, ascending
//   12+4n   ...   zero bytes up to offset 508
//   508     4     uint32 CRC-32 (zlib's) of bytes 0-507
//   512     3584  zero bytes (the rest of the allocated FILE_SIZE)
//
// A record that fails its check (a write cut by a crash) or is another user's names nothing.
#include <QByteArray>
#include <QString>

#include <set>
#include <vector>

class CUploadReserve
{
public:
    static constexpr int RECORD_SIZE = 512;
    static constexpr int FILE_SIZE = 4096;
    static constexpr int CAPACITY = (RECORD_SIZE - 16) / 4;

    CUploadReserve() = default;
    ~CUploadReserve();
    CUploadReserve(const CUploadReserve&) = delete;
    CUploadReserve& operator=(const CUploadReserve&) = delete;

    // The file that serves the database at databasePath: beside it.
    static QString PathFor(const QString& databasePath);

    // Opens the file at path, creating it when missing, and gives it all FILE_SIZE bytes. False,
    // with the system's reason in ErrorString, when the file cannot be opened or the disk has no
    // room for its blocks.
    bool Open(const QString& path);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    QString Path() const { return m_path; }
    QString ErrorString() const { return m_error; }

    // The ids the file names for userId; none for a file that names none, is another user's, or
    // fails its check.
    std::vector<int> Read(int userId) const;
    // Writes the ids in place and flushes them; false with the reason in ErrorString. Ids beyond
    // CAPACITY are not written (the outbox holds one upload at a time).
    bool Write(int userId, const std::set<int>& ids);

    // The record's bytes (RECORD_SIZE of them) and back; Decode is false for bytes that are no
    // whole record.
    static QByteArray Encode(int userId, const std::set<int>& ids);
    static bool Decode(const QByteArray& record, int& userId, std::vector<int>& ids);

private:
    int m_fd = -1;
    QString m_path;
    QString m_error;
};
