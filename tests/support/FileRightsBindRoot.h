#pragma once

// A file without read rights is unreadable to its user, but not to root, whom the capabilities
// to override file rights let read and search anything. Tests run as root: while this lives, the
// calling thread (capabilities belong to a thread) has those two taken from its effective set,
// so that the rights of a file bind it as they bind a user. They come back when it goes out of
// scope; a process that never had them (not root) is bound already.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class FileRightsBindRoot
{
public:
    FileRightsBindRoot()
    {
        m_active = ::syscall(SYS_capget, &m_header, m_old) == 0;
        if (!m_active)
            return;
        __user_cap_data_struct bound[2] = {m_old[0], m_old[1]};
        bound[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_active = ::syscall(SYS_capset, &m_header, bound) == 0;
    }
    ~FileRightsBindRoot()
    {
        if (m_active)
            ::syscall(SYS_capset, &m_header, m_old);
    }
    FileRightsBindRoot(const FileRightsBindRoot&) = delete;
    FileRightsBindRoot& operator=(const FileRightsBindRoot&) = delete;
    // Whether the rights bind now; a test asserts it before relying on it.
    bool Active() const { return m_active; }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_old[2]{};
    bool m_active = false;
};
