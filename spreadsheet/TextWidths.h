#ifndef TOLVAN_SPREADSHEET_TEXTWIDTHS_H
#define TOLVAN_SPREADSHEET_TEXTWIDTHS_H

#include <cstdint>
#include <vector>

namespace spreadsheet {

// The widths of a pool's texts as they have been measured, regular and
// bold: per text number, its widest line in font units plus one (0 while
// not measured). A text met again, in this fit or a later one, is not
// measured again; the pool's texts never change.
struct TextWidths
{
    std::vector<std::uint32_t> units[2];
};

} // namespace spreadsheet

#endif
