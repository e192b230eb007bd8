// Start-up time of the program: from starting a process to its main window
// shown and the event loop idle (about to wait for the user). Each start is a
// fresh process that builds the program as main() does and says when its
// loop first goes idle; the median over the starts is printed.
//
//     build/bench/startup_bench [STARTS]
//
// The starts use Qt's offscreen platform unless QT_QPA_PLATFORM says
// otherwise (e.g. under xvfb-run, QT_QPA_PLATFORM=xcb).

#include "ui/FrmEntrada.h"
#include "ui/Application.h"
#include "ui/Look.h"
#include "ui/Program.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QIcon>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// One start: the program built and shown, then one byte on the pipe the
// moment the event loop is first about to wait.
int child(int argc, char** argv, int fd)
{
    QApplication app(argc, argv);
    ui::prepareApplication();
    ui::Program program;
    program.show();
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     &app, [fd, &program] {
                         if (!program.frmEntrada().isVisible())
                             return;
                         const char ready = 'R';
                         if (write(fd, &ready, 1) != 1)
                             std::_Exit(1);
                         QCoreApplication::quit();
                     });
    return QApplication::exec();
}

double startOnce(const char* self)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const std::string fdText = std::to_string(fds[1]);
    char* args[] = {const_cast<char*>(self), const_cast<char*>("--child"), const_cast<char*>(fdText.c_str()),
                    nullptr};
    const auto begin = std::chrono::steady_clock::now();
    pid_t pid;
    if (posix_spawn(&pid, self, nullptr, nullptr, args, environ) != 0)
        return -1;
    close(fds[1]);
    char ready = 0;
    const ssize_t got = read(fds[0], &ready, 1);
    const auto end = std::chrono::steady_clock::now();
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (got != 1 || ready != 'R')
        return -1;
    return std::chrono::duration<double, std::milli>(end - begin).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0) {
        int childArgc = 1;
        return child(childArgc, argv, std::atoi(argv[2]));
    }
    const int starts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::vector<double> times;
    startOnce(argv[0]); // warms the file cache; not counted
    for (int i = 0; i < starts; ++i) {
        const double ms = startOnce(argv[0]);
        if (ms < 0) {
            std::fprintf(stderr, "start %d failed\n", i + 1);
            return 1;
        }
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    const double median = times.size() % 2 ? times[times.size() / 2]
                                           : (times[times.size() / 2 - 1] + times[times.size() / 2]) / 2;
    std::printf("startup to main window shown and idle (%s), %d starts:\n", std::getenv("QT_QPA_PLATFORM"),
                starts);
    std::printf("  median %.1f ms   min %.1f ms   max %.1f ms\n", median, times.front(),
                times.back());
    return 0;
}
