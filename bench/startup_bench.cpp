// Start-up time of the program: from making its process to its main window
// mapped on an X display, against the same for an empty Qt Widgets window
// (bench/empty_window.cpp), the floor that any Qt Widgets program pays.
// Both run on a virtual display (Xvfb) of the benchmark's own, with no window
// manager; a window counts as the program's by its _NET_WM_PID. The two take
// turns, each going first in every other round, and every start is a fresh
// process, ended once its window is mapped.
//
//     build/bench/startup_bench [STARTS [PROGRAM]]
//
// STARTS defaults to 15; PROGRAM to the built tolvan, e.g. to time an
// earlier build against the same floor.

#include "bench/VirtualDisplay.h"
#include "bench/WholeProcess.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Timed
{
    const char* what;
    std::string path;
    std::vector<double> ms;
};

bool startOnce(bench::VirtualDisplay& display, Timed& timed)
{
    pid_t pid = -1;
    const double ms = display.startAndWaitForMap({timed.path}, pid);
    bench::endProcess(pid);
    if (ms < 0) {
        std::fprintf(stderr, "%s did not map a window: %s\n", timed.what, timed.path.c_str());
        return false;
    }
    timed.ms.push_back(ms);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const int starts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    Timed program{"the program", argc > 2 ? argv[2] : TOLVAN_PROGRAM, {}};
    Timed floor{"the empty window", TOLVAN_EMPTY_WINDOW, {}};
    bench::VirtualDisplay display;
    if (!display.ok()) {
        std::fprintf(stderr, "cannot start Xvfb\n");
        return 1;
    }
    // One start of each warms the file cache; not counted.
    if (!startOnce(display, program) || !startOnce(display, floor))
        return 1;
    program.ms.clear();
    floor.ms.clear();
    std::vector<double> ratios;
    for (int i = 0; i < starts; ++i) {
        Timed& first = i % 2 ? floor : program;
        Timed& second = i % 2 ? program : floor;
        if (!startOnce(display, first) || !startOnce(display, second))
            return 1;
        ratios.push_back(program.ms.back() / floor.ms.back());
    }
    std::printf("exec to the first window mapped, Xvfb %s, %d starts each, interleaved:\n",
                display.name().c_str(), starts);
    for (const Timed* t : {&program, &floor}) {
        const bench::Spread s = bench::spread(t->ms);
        std::printf("  %-17s median %6.1f ms   min %6.1f ms   max %6.1f ms\n", t->what, s.median, s.min, s.max);
    }
    const bench::Spread r = bench::spread(ratios);
    std::printf("  program / empty window: %.2f (medians), run by run %.2f (min %.2f, max %.2f)\n",
                bench::spread(program.ms).median / bench::spread(floor.ms).median, r.median, r.min, r.max);
    return 0;
}
