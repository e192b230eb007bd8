// The conversion as a user pays for it: whole processes, each started fresh,
// on a generated norm 58 returns file. Three commands take turns, run after
// run, so that a machine that speeds up or slows down touches them alike:
//
//   - the program's conversion run, headless (bench/tolvan_convert.cpp);
//   - the same run through the program's main window, offscreen;
//   - the xlwt script that writes the same workbook (bench/conversion_xlwt.py).
//
// Before each run the workbook of the run before is removed and the disk
// brought up to date, untimed: the xlwt script does not flush its file, and
// writing it out would otherwise fall into the next run's own flush (a
// headless run right after the script took 18-20 ms to flush its workbook
// instead of 10-11). The order changes from round to round so that, over
// two rounds, each command follows each of the others once: a run right
// after one that used much memory is slower (the headless run after the
// script's 140 MiB took a median 0.123 s, after another headless run 0.117).
//
// Every run is counted, the first one too. Prints, for each command, the
// wall time and the peak memory (smallest, median, largest), and the ratios
// of each pair of runs.
//
//     build/bench/conversion_bench [ITEMS [RUNS]]     (50000 items, 5 runs)
//
// The items are spread over 10 ordering parties, or over more when a party
// would otherwise get more than 25,000 (a worksheet holds 32,767 rows).

#include "bench/GeneratedReturns.h"
#include "bench/WholeProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kMaxItemsPerParty = 25000;

struct Command
{
    const char* name;
    std::vector<std::string> argv;
    std::string workbook; // the file it writes, removed before each run
    std::vector<double> seconds, peaks, inside;
};

// The conversion's own time that a converter prints ("run SECONDS").
double insideSeconds(const std::string& output)
{
    const std::size_t at = output.find("run ");
    return at == std::string::npos ? -1 : std::atof(output.c_str() + at + 4);
}

void printSpread(const char* what, const bench::Spread& s, const char* unit)
{
    std::printf("  %-22s min %8.3f  median %8.3f  max %8.3f %s\n", what, s.min, s.median, s.max, unit);
}

} // namespace

int main(int argc, char** argv)
{
    const int items = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const int parties = std::max(10, (items + kMaxItemsPerParty - 1) / kMaxItemsPerParty);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);

    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const std::string folder = dir.path().toStdString();
    const std::string in = folder + "/DEVOL58.TXT";
    // The items as evenly as they go: the first parties take one more.
    std::vector<int> perParty(std::size_t(parties), items / parties);
    for (int p = 0; p < items % parties; ++p)
        ++perParty[std::size_t(p)];
    if (!bench::writeNorma58(in, perParty)) {
        std::fprintf(stderr, "cannot write %s\n", in.c_str());
        return 1;
    }

    std::vector<Command> commands = {
        {"program, headless", {TOLVAN_CONVERT, in, folder + "/headless.xls"}, folder + "/headless.xls", {}, {}, {}},
        {"program, main window", {TOLVAN_CONVERT_WINDOW, in}, folder + "/DEVOL58.xls", {}, {}, {}},
        {"xlwt script",
         {"/usr/bin/python3", TOLVAN_SOURCE_DIR "/bench/conversion_xlwt.py", in, folder + "/xlwt.xls"},
         folder + "/xlwt.xls",
         {},
         {},
         {}},
    };

    std::printf("returns file: %d ordering parties, %d returned items, %lld bytes\n", parties, items,
                static_cast<long long>(QFileInfo(QString::fromStdString(in)).size()));
    std::printf("%d runs of each command, taking turns, every run counted; load average %.2f at the start\n", runs,
                bench::loadAverage());
    for (int r = 0; r < runs; ++r) {
        // Headless, window, script; then headless, script, window.
        const std::size_t order[2][3] = {{0, 1, 2}, {0, 2, 1}};
        for (const std::size_t k : order[r % 2]) {
            Command& c = commands[k];
            QFile::remove(QString::fromStdString(c.workbook));
            bench::settleDisk();
            const bench::ProcessRun run = bench::runProcess(c.argv);
            if (!run.ok || !QFileInfo::exists(QString::fromStdString(c.workbook))) {
                std::fprintf(stderr, "%s failed on run %d\n", c.name, r + 1);
                return 1;
            }
            c.seconds.push_back(run.seconds);
            c.peaks.push_back(run.peakMiB);
            c.inside.push_back(insideSeconds(run.output));
        }
    }
    const double loadAfter = bench::loadAverage();

    for (const Command& c : commands) {
        std::printf("%s: workbook %lld bytes\n", c.name,
                    static_cast<long long>(QFileInfo(QString::fromStdString(c.workbook)).size()));
        printSpread("whole process", bench::spread(c.seconds), "s");
        if (c.inside.front() >= 0)
            printSpread("conversion inside it", bench::spread(c.inside), "s");
        printSpread("peak memory", bench::spread(c.peaks), "MiB");
    }
    // Ratios run by run: each pair ran in the same round.
    auto ratios = [&](std::size_t a, std::size_t b) {
        std::vector<double> r;
        for (int i = 0; i < runs; ++i)
            r.push_back(commands[a].seconds[std::size_t(i)] / commands[b].seconds[std::size_t(i)]);
        return bench::spread(r);
    };
    std::printf("whole process, run by run:\n");
    printSpread("xlwt / headless", ratios(2, 0), "x");
    printSpread("main window / headless", ratios(1, 0), "x");
    std::printf("load average %.2f at the end\n", loadAfter);
    return 0;
}
