// How the conversion grows with the number of ordering parties: norm 58
// files of 100, 1,000 and 10,000 parties of 3 returned items each, each
// converted by a fresh headless converter process (bench/tolvan_convert.cpp)
// several times. Prints the time per party, smallest, median and largest,
// for the whole process and for the conversion inside it; a run that grows
// linearly keeps both flat from line to line.
//
//     build/bench/parties_bench [RUNS]     (5 runs of each file)

#include "bench/GeneratedReturns.h"
#include "bench/WholeProcess.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    constexpr int kItemsPerParty = 3;
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    std::printf("%d items per party, %d fresh processes per file, every run counted; load average %.2f\n",
                kItemsPerParty, runs, bench::loadAverage());
    std::printf("%8s  %-22s %10s %10s %10s\n", "parties", "per party (us)", "min", "median", "max");
    for (const int parties : {100, 1000, 10000}) {
        const std::string in = dir.filePath(QStringLiteral("PARTIES%1.TXT").arg(parties)).toStdString();
        const std::string out = dir.filePath(QStringLiteral("PARTIES%1.xls").arg(parties)).toStdString();
        if (!bench::writeNorma58(in, std::vector<int>(std::size_t(parties), kItemsPerParty))) {
            std::fprintf(stderr, "cannot write %s\n", in.c_str());
            return 1;
        }
        std::vector<double> whole, inside;
        for (int r = 0; r < runs; ++r) {
            QFile::remove(QString::fromStdString(out));
            bench::settleDisk();
            const bench::ProcessRun run = bench::runProcess({TOLVAN_CONVERT, in, out});
            const std::size_t at = run.output.find("run ");
            if (!run.ok || at == std::string::npos) {
                std::fprintf(stderr, "the converter failed on %d parties\n", parties);
                return 1;
            }
            whole.push_back(run.seconds * 1e6 / parties);
            inside.push_back(std::atof(run.output.c_str() + at + 4) * 1e6 / parties);
        }
        const bench::Spread w = bench::spread(whole);
        const bench::Spread i = bench::spread(inside);
        std::printf("%8d  %-22s %10.1f %10.1f %10.1f\n", parties, "whole process", w.min, w.median, w.max);
        std::printf("%8s  %-22s %10.1f %10.1f %10.1f\n", "", "conversion inside it", i.min, i.median, i.max);
    }
    std::printf("load average %.2f at the end\n", bench::loadAverage());
    return 0;
}
