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
