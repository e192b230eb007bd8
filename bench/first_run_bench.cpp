// The first print run and the first conversion of a fresh program, each in a
// process of its own, on a virtual display (Xvfb) of the benchmark's own: the
// returns file is chosen through the file-open dialog (untimed), then the
// run's access key is pressed and the time is taken from pressing it to the
// run's next window mapped: the completion window ("Proceso terminado") after
// a conversion, the printing failure message after a print run (there is no
// print spooler: the run loads the printer, asks CUPS for the default printer
// and fails). What loading the modules at the first run costs shows here.
// xdotool presses the keys; starting it is part of every figure alike.
//
//     build/bench/first_run_bench [RUNS [PROGRAM...]]
//
// RUNS defaults to 15; the programs to the built tolvan. Several programs
// (e.g. an earlier build) take turns.

#include "bench/VirtualDisplay.h"
#include "bench/WholeProcess.h"
#include "tests/support/RecordBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Timed
{
    std::string path;
    std::vector<double> conversion;
    std::vector<double> print;
};

bool xdotool(const std::string& display, const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {"/usr/bin/env", "DISPLAY=" + display, "xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return bench::runProcess(argv).ok;
}

// Starts the program, chooses `file` and presses `key`; the milliseconds to
// the run's next window, or -1.
double firstRun(bench::VirtualDisplay& display, const std::string& program, const std::string& file, const char* key)
{
    pid_t pid = -1;
    if (display.startAndWaitForMap({program}, pid) < 0) {
        bench::endProcess(pid);
        return -1;
    }
    const std::string main = std::to_string(display.lastWindow());
    double ms = -1;
    // The open-folder picture, in window pixels below the menu bar; clicked
    // again while the window does not take input yet.
    bool dialogShown = false;
    for (int i = 0; i < 5 && !dialogShown; ++i) {
        xdotool(display.name(), {"mousemove", "--window", main, "368", "62", "click", "1"});
        dialogShown = display.waitForMap(pid, bench::VirtualDisplay::nowMs(), 2000) >= 0;
    }
    if (!dialogShown)
        std::fprintf(stderr, "the file-open dialog did not open\n");
    if (dialogShown) {
        const std::string dialog = std::to_string(display.lastWindow());
        xdotool(display.name(), {"windowfocus", "--sync", dialog});
        xdotool(display.name(), {"type", "--delay", "5", file});
        xdotool(display.name(), {"key", "Return"});
        usleep(500000); // the dialog closes and the window takes the file
        xdotool(display.name(), {"windowfocus", "--sync", main});
        const double pressed = bench::VirtualDisplay::nowMs();
        if (xdotool(display.name(), {"key", key}))
            ms = display.waitForMap(pid, pressed);
        if (ms < 0)
            std::fprintf(stderr, "no window after %s\n", key);
    }
    bench::endProcess(pid);
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    std::vector<Timed> programs;
    for (int i = 2; i < argc; ++i)
        programs.push_back({argv[i], {}, {}});
    if (programs.empty())
        programs.push_back({TOLVAN_PROGRAM, {}, {}});

    const std::filesystem::path folder = std::filesystem::temp_directory_path()
                                         / ("tolvan-first-run-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "DEVOL.Q19").string();
    writeReturnsFile(file, {presentador("19"), ordenante("CLUB DEPORTIVO"), Devolucion{}.str(),
                            RecordBuilder("58").at(3, "80").width(162), RecordBuilder("59").at(3, "80").width(162)});
    setenv("CUPS_SERVER", (folder / "no-spooler").c_str(), 1);

    bench::VirtualDisplay display;
    if (!display.ok()) {
        std::fprintf(stderr, "cannot start Xvfb\n");
        return 1;
    }
    for (int round = 0; round <= runs; ++round) {
        for (std::size_t k = 0; k < programs.size(); ++k) {
            Timed& t = programs[(k + static_cast<std::size_t>(round)) % programs.size()];
            std::filesystem::remove(folder / "DEVOL.xls");
            const double conversion = firstRun(display, t.path, file, "alt+g");
            const double print = firstRun(display, t.path, file, "alt+i");
            if (conversion < 0 || print < 0 || !std::filesystem::exists(folder / "DEVOL.xls")) {
                std::fprintf(stderr, "a run of %s did not end as it should\n", t.path.c_str());
                return 1;
            }
            if (round > 0) { // the first round warms the file cache; not counted
                t.conversion.push_back(conversion);
                t.print.push_back(print);
            }
        }
    }
    std::filesystem::remove_all(folder);
    std::printf("first run of a fresh program, key pressed to the run's next window mapped, %d runs:\n", runs);
    for (const Timed& t : programs) {
        const bench::Spread c = bench::spread(t.conversion);
        const bench::Spread p = bench::spread(t.print);
        std::printf("  %s\n    conversion   median %6.1f ms   min %6.1f ms   max %6.1f ms\n"
                    "    print run    median %6.1f ms   min %6.1f ms   max %6.1f ms\n",
                    t.path.c_str(), c.median, c.min, c.max, p.median, p.min, p.max);
    }
    return 0;
}
