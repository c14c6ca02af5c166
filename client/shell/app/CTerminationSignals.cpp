/*
 * Turns SIGTERM and SIGINT into Received signals on the event loop. The constructor makes the
 * pipe, publishes its writing end in g_writeFd and only then installs OnSignal; the destructor
 * takes the handlers out first. A set g_writeFd also marks an installed object, so a second one
 * stays inert.
 */
#include "CTerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <iterator>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT};

// The pipe's writing end for the handler; -1 while no object is installed.
volatile sig_atomic_t g_writeFd = -1;
struct sigaction g_previous[std::size(kSignals)];

// Only async-signal-safe calls: write() of one byte, errno kept for the interrupted code.
void OnSignal(int signalNumber)
{
    const int saved = errno;
    const int fd = g_writeFd;
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signalNumber);
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

} // namespace

CTerminationSignals::CTerminationSignals(QObject* parent) : QObject(parent)
{
    // Non-blocking, so a full pipe cannot stall the code OnSignal interrupted, and OnReadable's
    // loop ends once the pipe is empty.
    if (g_writeFd >= 0 || ::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    g_writeFd = m_pipe[1];
    m_notifier = std::make_unique<QSocketNotifier>(m_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &CTerminationSignals::OnReadable);
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &action, &g_previous[i]);
}

CTerminationSignals::~CTerminationSignals()
{
    if (!m_notifier) {
        for (int fd : m_pipe)
            if (fd >= 0)
                ::close(fd);
        return;
    }
    // Must come before the pipe closes, or a late signal could write into a closed or reused
    // descriptor.
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    g_writeFd = -1;
    m_notifier.reset();
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

void CTerminationSignals::OnReadable()
{
    unsigned char bytes[16];
    ssize_t count;
    while ((count = ::read(m_pipe[0], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < count; ++i) {
            // SIGINT (2) then SIGTERM (15) leave m_nSignal at 2, yet both are emitted.
            if (m_nSignal == 0)
                m_nSignal = bytes[i];
            emit Received(bytes[i]);
        }
    }
}
