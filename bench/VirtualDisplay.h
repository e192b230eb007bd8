#ifndef TOLVAN_BENCH_VIRTUALDISPLAY_H
#define TOLVAN_BENCH_VIRTUALDISPLAY_H

#include <sys/types.h>

#include <string>
#include <vector>

struct xcb_connection_t;

namespace bench {

// A virtual X display (Xvfb) of the benchmark's own, with no window manager,
// watched for top-level windows being mapped. The programs timed on it are
// started with DISPLAY naming it.
class VirtualDisplay
{
public:
    // Starts Xvfb on a free display number and connects to it; ok() says
    // whether that worked.
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool ok() const { return m_connection != nullptr; }
    // ":N", for DISPLAY.
    const std::string& name() const { return m_name; }

    // Starts `argv` on this display and returns the milliseconds from just
    // before the process was made to the mapping of its first top-level
    // window (told by the window's _NET_WM_PID), or -1 when it did not map
    // one within ten seconds. The process is left running; `pid` is set.
    double startAndWaitForMap(const std::vector<std::string>& argv, pid_t& pid);

    // Milliseconds until the next top-level window of process `pid` is
    // mapped, counted from `sinceMs` on the benchmark's steady clock (see
    // nowMs()), or -1 when none is within `timeoutMs`.
    double waitForMap(pid_t pid, double sinceMs, double timeoutMs = 10000);

    // The window whose mapping the last wait saw.
    unsigned lastWindow() const { return m_lastWindow; }

    // The steady clock, in milliseconds.
    static double nowMs();

private:
    pid_t windowPid(unsigned window);

    pid_t m_server = -1;
    std::string m_name;
    xcb_connection_t* m_connection = nullptr;
    unsigned m_pidAtom = 0;
    unsigned m_lastWindow = 0;
};

// Ends a process started on the display and waits for it (two seconds after
// SIGTERM, then SIGKILL).
void endProcess(pid_t pid);

} // namespace bench

#endif
