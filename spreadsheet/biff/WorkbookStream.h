#ifndef TOLVAN_SPREADSHEET_BIFF_WORKBOOKSTREAM_H
#define TOLVAN_SPREADSHEET_BIFF_WORKBOOKSTREAM_H

#include <cstdint>
#include <vector>

namespace spreadsheet {
struct Workbook;
}

namespace spreadsheet::biff {

// The BIFF8 "Workbook" stream of `book`: the globals substream (code page,
// window, fonts, XF records, styles, sheet directory, shared strings), then
// one substream per worksheet in tab order. It opens on the first worksheet.
std::vector<std::uint8_t> workbookStream(const Workbook& book);

} // namespace spreadsheet::biff

#endif
