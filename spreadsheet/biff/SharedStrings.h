#ifndef TOLVAN_SPREADSHEET_BIFF_SHAREDSTRINGS_H
#define TOLVAN_SPREADSHEET_BIFF_SHAREDSTRINGS_H

#include <cstdint>

namespace spreadsheet {
class StringPool;
}

namespace spreadsheet::biff {

class RecordBuffer;

// The workbook's shared string table: the first `count` texts of the pool,
// by their numbers, and the count of cells that show one of them.
struct SharedStrings
{
    std::uint32_t count = 0;
    std::uint32_t references = 0;
};

// Writes SST with its CONTINUE records and the EXTSST index that follows
// it. `out` must hold the start of the workbook stream, so that its offsets
// are stream offsets.
void writeSharedStrings(RecordBuffer& out, const SharedStrings& table, const StringPool& pool);

} // namespace spreadsheet::biff

#endif
