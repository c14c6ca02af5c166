#pragma once

// A full disk as users meet it: a small filesystem of its own (tmpfs) mounted over a folder, which
// a test fills to its last block with a filler file at the moment it chooses. Every write that
// needs a new block then fails with ENOSPC ("No space left on device"), in this process and in the
// programs it starts: the database's journal, a file's last flush, a rename's new directory entry.
// Freeing the filler gives the room back, as a user who deletes files would.
//
// Mounting needs the private mount namespace every test program enters at its start (TestMain);
// the mount is gone with the process, whatever becomes of the test. A file opened below the folder
// before the mount keeps pointing at the old one: mount first, then open.

#include <QString>
#include <QtGlobal>

class FullDisk
{
public:
    // Mounts a filesystem of size bytes over folder, holding a copy of what the folder held; with
    // files, one that holds at most that many files and folders.
    explicit FullDisk(const QString& folder, qint64 size = 16 * 1024 * 1024, qint64 files = 0);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // Whether the filesystem is in place; Error() says why not. A test asserts it first.
    bool Mounted() const { return m_mounted; }
    QString Error() const { return m_error; }
    QString Folder() const { return m_folder; }

    // Takes every free block: true once the filesystem refused the filler with ENOSPC.
    bool Fill();
    // Makes empty files until the filesystem refuses a new one: true once it refused with ENOSPC.
    // Blocks stay free, but no new file can be made, as where a new file's own entry wants room
    // the full disk has not (btrfs).
    bool TakeFiles();
    // Gives the filler's blocks back: all of them, or bytes of them.
    void Free(qint64 bytes = -1);
    // The bytes still free for new data.
    qint64 FreeBytes() const;

private:
    QString m_folder;
    QString m_filler;
    QString m_error;
    bool m_mounted = false;
};

// Called first in main(), before any thread starts: the test program gets mounts of its own (a
// user namespace besides where it does not run as root), so that FullDisk can mount. False when
// the system allows neither; FullDisk then says so.
bool EnterPrivateMounts();
