#ifndef TOLVAN_BENCH_WHOLEPROCESS_H
#define TOLVAN_BENCH_WHOLEPROCESS_H

#include <string>
#include <vector>

namespace bench {

// What one finished process cost: wall seconds from its start to its end,
// the peak resident memory the kernel counted for it, how it ended and what
// it wrote to its standard output.
struct ProcessRun
{
    double seconds = 0;
    double peakMiB = 0;
    bool ok = false; // started, and exited with status 0
    std::string output;
};

// Starts `argv` as a fresh process, waits for it and measures it.
ProcessRun runProcess(const std::vector<std::string>& argv);

// Smallest, middle and largest of a set of figures.
struct Spread
{
    double min = 0;
    double median = 0;
    double max = 0;
};
Spread spread(std::vector<double> values);

// The load average over the last minute, as the kernel reports it.
double loadAverage();

// Writes out to the disk whatever earlier runs left unwritten (files they
// did not flush, files removed), untimed, so that the next run's own flush
// does not pay for it.
void settleDisk();

} // namespace bench

#endif
