/*
 * Runs an Xvfb server, learns its display number through a pipe and opens an xcb connection that
 * listens for windows mapped directly under the root. Programs are spawned with DISPLAY naming
 * that server, and each map event is matched to a process by the window's _NET_WM_PID. The
 * constructor sets m_connection last, so ok() means that the event mask and the atom are in place
 * too; check it before waiting. Times all come from one steady clock, so a nowMs() value can serve
 * as the start of a wait.
 */
#include "bench/VirtualDisplay.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bench {

namespace {

constexpr double kWaitMs = 10000;

// Reads the display number Xvfb writes to `fd` once it takes connections.
std::string readDisplayNumber(int fd)
{
    // Digits are gathered up to the newline, which marks the number as complete; on end of file or
    // timeout the partial number is dropped and the result is empty.
    std::string number;
    const double deadline = VirtualDisplay::nowMs() + kWaitMs;
    while (VirtualDisplay::nowMs() < deadline) {
        pollfd p{fd, POLLIN, 0};
        // The short poll lets the loop look at the deadline again every 100 ms.
        if (poll(&p, 1, 100) <= 0)
            continue;
        char c;
        const ssize_t got = read(fd, &c, 1);
        if (got <= 0)
            break;
        if (c == '\n')
            return number;
        number += c;
    }
    return {};
}

// The environment of the timed programs: this one's, with DISPLAY set to
// the virtual display and Qt's X11 platform.
std::vector<std::string> childEnvironment(const std::string& display)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        // Old entries are left out, because with two of the same name a program could pick up the
        // first.
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0)
            env.emplace_back(*e);
    }
    env.push_back("DISPLAY=" + display);
    env.push_back("QT_QPA_PLATFORM=xcb");
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& texts)
{
    // The pointers lead into the caller's strings, which must stay alive and unchanged until the
    // spawn; the closing null ends the list.
    std::vector<char*> p;
    for (std::string& t : texts)
        p.push_back(t.data());
    p.push_back(nullptr);
    return p;
}

} // namespace

double VirtualDisplay::nowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

VirtualDisplay::VirtualDisplay()
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    const std::string fdText = std::to_string(fds[1]);
    std::vector<std::string> args = {"Xvfb", "-displayfd", fdText, "-screen", "0", "1024x768x24", "-nolisten", "tcp"};
    std::vector<char*> argv = pointers(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child inherits the write end under the same number that -displayfd names, and has no use
    // for the read end.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&m_server, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's copy closed, a server that exits early gives end of file at once instead
    // of a ten-second wait.
    close(fds[1]);
    if (spawned != 0) {
        // The pid is unspecified after a failed spawn; -1 keeps the destructor from signalling it.
        m_server = -1;
        close(fds[0]);
        return;
    }
    const std::string number = readDisplayNumber(fds[0]);
    close(fds[0]);
    // m_server stays set on this and the later returns, so the destructor still ends the server.
    if (number.empty())
        return;
    m_name = ":" + number;
    xcb_connection_t* connection = xcb_connect(m_name.c_str(), nullptr);
    // xcb_connect returns an object even on failure, and that object has to be disconnected as
    // well.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // Reports changes to the root's direct children; with no window manager to reparent them,
    // these are the programs' top-level windows.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    const char* atomName = "_NET_WM_PID";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(atomName), atomName), nullptr),
        &std::free);
    if (!atom) {
        xcb_disconnect(connection);
        return;
    }
    m_pidAtom = atom->atom;
    xcb_flush(connection);
    m_connection = connection;
}

VirtualDisplay::~VirtualDisplay()
{
    if (m_connection)
        xcb_disconnect(m_connection);
    if (m_server > 0)
        endProcess(m_server);
}

pid_t VirtualDisplay::windowPid(unsigned window)
{
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(m_connection,
                               xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr),
        &std::free);
    // One 32-bit value was asked for, so a usable reply is 4 bytes long; a window without the
    // property gives -1.
    if (!reply || xcb_get_property_value_length(reply.get()) != 4)
        return -1;
    return static_cast<pid_t>(*static_cast<const uint32_t*>(xcb_get_property_value(reply.get())));
}

double VirtualDisplay::waitForMap(pid_t pid, double sinceMs, double timeoutMs)
{
    const double deadline = nowMs() + timeoutMs;
    const int fd = xcb_get_file_descriptor(m_connection);
    while (nowMs() < deadline) {
        // The queue is emptied before polling, since xcb may have read events in while waiting for
        // a property reply, and poll on the descriptor would not show those.
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            // The top bit only marks events sent by another client.
            const bool map = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
            const unsigned window = map ? reinterpret_cast<xcb_map_notify_event_t*>(event)->window : 0;
            std::free(event);
            if (map) {
                // Taken before windowPid, whose round trip to the server would otherwise be
                // counted: a start at 1000 and a mapping seen at 1250 give 250.
                const double at = nowMs();
                if (windowPid(window) == pid) {
                    m_lastWindow = window;
                    return at - sinceMs;
                }
            }
        }
        if (xcb_connection_has_error(m_connection))
            return -1;
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 100);
    }
    return -1;
}

double VirtualDisplay::startAndWaitForMap(const std::vector<std::string>& argv, pid_t& pid)
{
    std::vector<std::string> args = argv;
    std::vector<char*> argp = pointers(args);
    std::vector<std::string> env = childEnvironment(m_name);
    std::vector<char*> envp = pointers(env);
    // The programs' own diagnostics would fill the figures' output.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const double begin = nowMs();
    // Unlike posix_spawnp, this does not search PATH, so argv[0] must be a path to the program.
    const int spawned = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        pid = -1;
        return -1;
    }
    return waitForMap(pid, begin);
}

void endProcess(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        // With WNOHANG, waitpid returns 0 while the process still runs and its pid once it is
        // reaped. 200 rounds of 10 ms make the two seconds.
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    // SIGKILL cannot be caught or ignored, so a blocking wait is fitting here, and it leaves no
    // zombie.
    waitpid(pid, nullptr, 0);
}

} // namespace bench
