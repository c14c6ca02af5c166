#pragma once

// A folder on a file system mounted read-only, as an administrator mounts a program folder: while
// this lives the folder is bound over itself read-only, in the mount namespace of its own that
// every test program enters at its start (TestMain), so that every account, root too, is refused
// with EROFS there. The folder is as before once it goes out of scope.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/mount.h>

class ReadOnlyMount
{
public:
    explicit ReadOnlyMount(const QString& folder) : m_folder(QFile::encodeName(folder))
    {
        m_bound = ::mount(m_folder.constData(), m_folder.constData(), nullptr, MS_BIND, nullptr) == 0;
        m_active = m_bound && ::mount(nullptr, m_folder.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        if (!m_active)
            m_error = std::strerror(errno);
    }
    ~ReadOnlyMount()
    {
        if (m_bound)
            ::umount2(m_folder.constData(), 0);
    }
    ReadOnlyMount(const ReadOnlyMount&) = delete;
    ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;

    // Whether the folder is read-only now; Error() says why not. A test asserts it first.
    bool Active() const { return m_active; }
    const std::string& Error() const { return m_error; }

private:
    QByteArray m_folder;
    bool m_bound = false;
    bool m_active = false;
    std::string m_error;
};
