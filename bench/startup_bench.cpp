// Start-up time of the program: from making its process to its main window
// mapped on an X display, against the same for an empty Qt Widgets window
// (bench/empty_window.cpp), the floor that any Qt Widgets program pays.
// Both run on a virtual display (Xvfb) of the benchmark's own, with no window
// manager; a window counts as the program's by its _NET_WM_PID. They take
// turns, and every start is a fresh process, ended once its window is mapped.
//
//     build/bench/startup_bench [STARTS [PROGRAM...]]
//
// STARTS defaults to 15; the programs to the built tolvan. Several programs
// (e.g. an earlier build) take turns with the empty window, each round in
// another order, and each is given as a ratio to it.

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
    std::string what;
    std::string path;
    std::vector<double> ms;
};

bool startOnce(bench::VirtualDisplay& display, Timed& timed)
{
    pid_t pid = -1;
    const double ms = display.startAndWaitForMap({timed.path}, pid);
    bench::endProcess(pid);
    if (ms < 0) {
        std::fprintf(stderr, "%s did not map a window: %s\n", timed.what.c_str(), timed.path.c_str());
        return false;
    }
    timed.ms.push_back(ms);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const int starts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    std::vector<Timed> timed;
    timed.push_back({"the empty window", TOLVAN_EMPTY_WINDOW, {}});
    for (int i = 2; i < argc; ++i)
        timed.push_back({argv[i], argv[i], {}});
    if (timed.size() == 1)
        timed.push_back({"the program", TOLVAN_PROGRAM, {}});
    bench::VirtualDisplay display;
    if (!display.ok()) {
        std::fprintf(stderr, "cannot start Xvfb\n");
        return 1;
    }
    // One start of each warms the file cache; not counted.
    for (Timed& t : timed) {
        if (!startOnce(display, t))
            return 1;
        t.ms.clear();
    }
    // Each round starts every program once, each round in another order.
    std::vector<std::vector<double>> ratios(timed.size());
    for (int i = 0; i < starts; ++i) {
        for (std::size_t k = 0; k < timed.size(); ++k) {
            if (!startOnce(display, timed[(k + static_cast<std::size_t>(i)) % timed.size()]))
                return 1;
        }
        for (std::size_t k = 1; k < timed.size(); ++k)
            ratios[k].push_back(timed[k].ms.back() / timed[0].ms.back());
    }
    std::printf("exec to the first window mapped, Xvfb %s, %d starts each, interleaved:\n", display.name().c_str(),
                starts);
    const double floor = bench::spread(timed[0].ms).median;
    for (std::size_t k = 0; k < timed.size(); ++k) {
        const bench::Spread s = bench::spread(timed[k].ms);
        std::printf("  %s\n    median %6.1f ms   min %6.1f ms   max %6.1f ms", timed[k].what.c_str(), s.median, s.min,
                    s.max);
        if (k > 0) {
            const bench::Spread r = bench::spread(ratios[k]);
            std::printf("   / empty window: %.2f (medians), run by run %.2f (min %.2f, max %.2f)", s.median / floor,
                        r.median, r.min, r.max);
        }
        std::printf("\n");
    }
    return 0;
}
