#include "spreadsheet/HeapGrowth.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Bytes of the heap held in huge pages, as the process's memory map tells.
std::size_t heapHugePageBytes()
{
    std::ifstream smaps("/proc/self/smaps");
    std::size_t kib = 0;
    bool inHeap = false;
    for (std::string line; std::getline(smaps, line);) {
        if (line.find("-") != std::string::npos && line.find(':') > line.find(' ')) {
            inHeap = line.size() >= 6 && line.compare(line.size() - 6, 6, "[heap]") == 0;
        } else if (inHeap && line.rfind("AnonHugePages:", 0) == 0) {
            std::istringstream(line.substr(14)) >> kib;
            if (kib > 0) {
                return kib * 1024;
            }
        }
    }
    return 0;
}

std::string hugePageMode()
{
    std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string text;
    std::getline(mode, text);
    return text;
}

} // namespace

// The rows of a large workbook are many small blocks; after the heap is
// readied they come in huge pages rather than one 4 KiB page at a time.
TEST(HeapGrowth, SmallBlocksOfALargeWorkbookLandInHugePages)
{
    const std::string mode = hugePageMode();
    if (mode.empty() || mode.find("[never]") != std::string::npos) {
        GTEST_SKIP() << "this system gives no huge pages";
    }
    spreadsheet::prepareHeapForWorkbooks();
    std::vector<std::unique_ptr<char[]>> rows;
    for (int i = 0; i < 60000; ++i) {
        rows.push_back(std::make_unique<char[]>(160));
        std::memset(rows.back().get(), 1, 160);
    }
    EXPECT_GE(heapHugePageBytes(), std::size_t(4) << 20);
}
