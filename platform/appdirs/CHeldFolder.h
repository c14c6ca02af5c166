#pragma once
// A folder of a running process's own inside a shared one: made under a new name and held by a
// lock on the folder itself for as long as the object lives. The system lets the lock go however
// the process ends, so a folder that nobody holds is one that a process left behind (ended, or
// killed on the way), and whoever cleans the shared folder removes it; a held one it leaves alone.
// The fax editor keeps its deciphered working copy in such a folder in the private temporary
// folder, which the fax client empties at its start and end.
#include <QString>

class CHeldFolder
{
public:
    CHeldFolder() = default;
    CHeldFolder(const CHeldFolder&) = delete;
    CHeldFolder& operator=(const CHeldFolder&) = delete;
    // Lets the folder go, leaving it and what it holds where they are.
    ~CHeldFolder();

    // Makes a new folder (mode 0700) in parent, its name prefix followed by six characters, and
    // holds it. False when none can be made: reason then says why.
    bool Create(const QString& parent, const QString& prefix, QString* reason = nullptr);
    // The folder held, without '/' at the end; empty when none is.
    QString Path() const { return m_strPath; }
    // Removes the folder with everything in it, and lets it go.
    void Remove();
    // Lets the folder go, leaving it where it is.
    void Release();

    // Removes everything in folder except the folders that a live process holds; then the folder
    // itself when nothing is left in it.
    static void RemoveUnheld(const QString& folder);

private:
    QString m_strPath;
    int m_fd = -1;
};
