#pragma once

#include <QFile>

#include <string>
#include <utility>
#include <vector>

enum FILE_OP
{
    FILE_OP_READ = 0,  // an existing file, read in parts; its digest fills m_Hash
    FILE_OP_WRITE = 1, // a new file, written in parts at their offsets
};

// A file on disk written or read in parts at byte offsets: the receiving side of a transferred
// file (parts may arrive in any order) and the reading side of an upload.
class CPartFile
{
public:
    CPartFile();
    ~CPartFile();
    CPartFile(const CPartFile&) = delete;
    CPartFile& operator=(const CPartFile&) = delete;

    // path is multibyte text in the wire code page, as the callers build it. FILE_OP_WRITE
    // creates or empties the file (nothing of it counts as written); FILE_OP_READ opens an
    // existing one read-only and puts the MD5 digest of its content into m_Hash.
    bool Open(const std::string& path, FILE_OP mode);
    // The final length of a file opened for writing; parts are accepted only inside it.
    bool SetFileLen(long size);
    // Writes length bytes at offset; a part outside the final length is refused, so a peer
    // cannot grow the file beyond what its header announced. True once the bytes are on the disk;
    // a refusal of the disk leaves its reason in ErrorString.
    bool WritePacket(long offset, long length, const char* bytes);
    // Whether bytes of the range have been written already.
    bool Overlaps(long offset, long length) const;
    // Every byte of the final length has been written (a file of length 0 at once).
    bool IsComplete() const;
    // A new[] buffer with the bytes at offset (the caller frees it with delete[]); null when the
    // range lies outside the file or cannot be read.
    char* ReadPacket(long offset, long length);
    unsigned long GetFileSize() const;
    // Ends writing or reading. False when the system refused the close; ErrorString says why.
    bool Close();
    // Why the last step on the file failed, in the system's words.
    QString ErrorString() const;

    // The file's 16-byte identity in transfers, followed by a zero byte.
    unsigned char m_Hash[17];
    // The file's path, multibyte in the wire code page.
    std::string m_strPath;

private:
    QFile m_File;
    long m_nFileLen = 0;
    // Why the last Close was refused; empty after one that was not, and once the file is opened.
    QString m_strCloseError;
    // The ranges written, [from, to), sorted and merged.
    std::vector<std::pair<long, long>> m_Written;
};
