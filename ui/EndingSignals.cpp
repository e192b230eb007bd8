#include "ui/EndingSignals.h"

#include "spreadsheet/AtomicFile.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace ui {

namespace {

constexpr std::array<int, 3> kEndingSignals = {SIGTERM, SIGINT, SIGHUP};

// The pipe's write end, for the handler: a signal handler can reach nothing
// but objects of static storage. -1 while no EndingSignals is installed.
volatile std::sig_atomic_t gWriteEnd = -1;

// Only async-signal-safe work: an atomic store, write(2), errno kept.
void onEndingSignal(int)
{
    const int savedErrno = errno;
    spreadsheet::abandonSaves(true);
    const int fd = gWriteEnd;
    if (fd >= 0) {
        const char byte = 1;
        // A full pipe already holds a request: nothing is lost.
        (void)!::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

EndingSignals::EndingSignals(std::function<void()> ending) : m_ending(std::move(ending))
{
    static_assert(std::tuple_size_v<decltype(m_previous)> == kEndingSignals.size());
    if (gWriteEnd >= 0)
        return; // another one is installed
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_readEnd = ends[0];
    gWriteEnd = ends[1];
    struct sigaction action
    {
    };
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls go on: the run and the save look at the
    // request themselves, at their next line or piece.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i)
        ::sigaction(kEndingSignals[i], &action, &m_previous[i]);
    m_notifier = new QSocketNotifier(m_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &EndingSignals::received);
    m_installed = true;
}

EndingSignals::~EndingSignals()
{
    if (!m_installed)
        return;
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i)
        ::sigaction(kEndingSignals[i], &m_previous[i], nullptr);
    delete m_notifier;
    const int writeEnd = gWriteEnd;
    gWriteEnd = -1;
    ::close(writeEnd);
    ::close(m_readEnd);
    spreadsheet::abandonSaves(false);
}

// Empties the pipe (several signals end the program once) and ends it.
void EndingSignals::received()
{
    char bytes[64];
    while (::read(m_readEnd, bytes, sizeof bytes) > 0) { }
    if (m_ending)
        m_ending();
}

} // namespace ui
