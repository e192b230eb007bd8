#ifndef TOLVAN_SPREADSHEET_BIFF_WORKBOOKSTREAM_H
#define TOLVAN_SPREADSHEET_BIFF_WORKBOOKSTREAM_H

#include <cstdint>
#include <vector>

namespace spreadsheet {
struct Workbook;
}

namespace spreadsheet::biff {

class RecordBuffer;

// The BIFF8 "Workbook" stream of `book`, in pieces to be written one after
// the other: the globals substream (code page, window, fonts, XF records,
// styles, sheet directory, shared strings), then one substream per worksheet
// in tab order. It opens on the first worksheet.
std::vector<RecordBuffer> workbookStream(const Workbook& book);

} // namespace spreadsheet::biff

#endif
