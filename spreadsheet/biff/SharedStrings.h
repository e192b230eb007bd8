#ifndef TOLVAN_SPREADSHEET_BIFF_SHAREDSTRINGS_H
#define TOLVAN_SPREADSHEET_BIFF_SHAREDSTRINGS_H

#include <cstdint>
#include <vector>

namespace spreadsheet {
class StringPool;
}

namespace spreadsheet::biff {

class RecordBuffer;

// The workbook's shared string table: every text that a cell shows, once,
// in the order of `order` (text numbers of `pool`), and the count of cells
// that show one of them.
struct SharedStrings
{
    std::vector<std::uint32_t> order;
    std::uint32_t references = 0;
};

// Writes SST with its CONTINUE records and the EXTSST index that follows
// it. `out` must hold the start of the workbook stream, so that its offsets
// are stream offsets.
void writeSharedStrings(RecordBuffer& out, const SharedStrings& table, const StringPool& pool);

} // namespace spreadsheet::biff

#endif
