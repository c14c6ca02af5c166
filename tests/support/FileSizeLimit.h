#pragma once

// Stands in for a full disk: while it lives no file of this process may grow beyond limit bytes,
// and SIGXFSZ is ignored, so a write past the limit fails with EFBIG instead of ending the
// process. Bytes that stay in a writer's buffer are refused only at its final flush, as on a
// full disk. The old limit and handler come back when it goes out of scope.

#include <sys/resource.h>

#include <csignal>
#include <cstdint>

class FileSizeLimit
{
public:
    explicit FileSizeLimit(std::uint64_t limit)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_old;
        small.rlim_cur = static_cast<rlim_t>(limit);
        m_active = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    // Whether the limit took effect; a test asserts it before relying on it.
    bool Active() const { return m_active; }

    // The same for a program the test starts, in the child alone: for
    // QProcess::setChildProcessModifier. An ignored signal stays ignored across exec.
    static void SetInChild(std::uint64_t limit)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small{};
        getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = static_cast<rlim_t>(limit);
        setrlimit(RLIMIT_FSIZE, &small);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = SIG_DFL;
    bool m_active = false;
};
