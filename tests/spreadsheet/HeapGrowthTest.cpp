#include "spreadsheet/HeapGrowth.h"
#include "spreadsheet/Workbook.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Bytes of the heap held in huge pages, as the process's memory map tells
// (the heap may be mapped in several pieces, each with its own advice).
std::size_t heapHugePageBytes()
{
    std::ifstream smaps("/proc/self/smaps");
    std::size_t bytes = 0;
    bool inHeap = false;
    for (std::string line; std::getline(smaps, line);) {
        if (line.find("-") != std::string::npos && line.find(':') > line.find(' ')) {
            inHeap = line.size() >= 6 && line.compare(line.size() - 6, 6, "[heap]") == 0;
        } else if (inHeap && line.rfind("AnonHugePages:", 0) == 0) {
            std::size_t kib = 0;
            std::istringstream(line.substr(14)) >> kib;
            bytes += kib * 1024;
        }
    }
    return bytes;
}

// The process's resident memory, in bytes.
std::size_t residentBytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            std::size_t kib = 0;
            std::istringstream(line.substr(6)) >> kib;
            return kib * 1024;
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
// readied they come in huge pages rather than one 4 KiB page at a time, the
// last of them too in a workbook of some 100 MiB (half a million items).
TEST(HeapGrowth, SmallBlocksOfALargeWorkbookLandInHugePages)
{
    const std::string mode = hugePageMode();
    if (mode.empty() || mode.find("[never]") != std::string::npos) {
        GTEST_SKIP() << "this system gives no huge pages";
    }
    // As between two runs of the program: what earlier tests left is given back.
    spreadsheet::returnFreeHeap();
    spreadsheet::prepareHeapForWorkbooks();
    constexpr std::size_t kRowBytes = 160;
    constexpr std::size_t kRows = 640000; // 112 MiB with the allocator's own bytes
    std::vector<std::unique_ptr<char[]>> rows;
    rows.reserve(kRows);
    for (std::size_t i = 0; i < kRows; ++i) {
        rows.push_back(std::make_unique_for_overwrite<char[]>(kRowBytes));
        std::memset(rows.back().get(), 1, kRowBytes);
    }
    EXPECT_GE(heapHugePageBytes(), std::size_t(96) << 20);
    rows.clear();
    spreadsheet::returnFreeHeap();
}

// A workbook of 300,000 different texts takes tens of megabytes; once it
// goes, the process holds about what it held before it was made.
TEST(HeapGrowth, AWorkbookThatGoesGivesItsMemoryBack)
{
    spreadsheet::prepareHeapForWorkbooks();
    const std::size_t before = residentBytes();
    std::size_t full = 0;
    {
        std::shared_ptr<spreadsheet::Workbook> book = spreadsheet::Workbook::create(1);
        spreadsheet::Worksheet& sheet = *book->sheets.front();
        for (int row = 0; row < 30000; ++row) {
            for (int column = 0; column < 10; ++column) {
                const QString text = QStringLiteral("Titular %1 %2").arg(row).arg(column);
                const spreadsheet::CellArea cell{row, column, row, column};
                ASSERT_EQ(book->setValue(sheet, cell, spreadsheet::CellValue(QStringView(text))),
                          spreadsheet::EditError::None);
            }
        }
        full = residentBytes();
    }
    ASSERT_GT(full, before + (std::size_t(16) << 20));
    EXPECT_LT(residentBytes(), before + (full - before) / 4);
}
