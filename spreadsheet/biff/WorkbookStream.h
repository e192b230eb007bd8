#ifndef TOLVAN_SPREADSHEET_BIFF_WORKBOOKSTREAM_H
#define TOLVAN_SPREADSHEET_BIFF_WORKBOOKSTREAM_H

#include <cstdint>
#include <functional>

namespace spreadsheet {
struct Workbook;
}

namespace spreadsheet::biff {

class RecordBuffer;

// Writes the BIFF8 "Workbook" stream of `book` through `write`, one piece
// after the other: the globals substream (code page, window, fonts, XF
// records, styles, sheet directory, shared strings), then each worksheet's
// substream in tab order, made in one buffer reused sheet after sheet. The
// sheets' sizes are counted first, so the directory knows where each
// starts. It opens on the first worksheet. False when `write` returned
// false, or when a worksheet came out of another size than counted.
bool writeWorkbookStream(const Workbook& book, const std::function<bool(const RecordBuffer&)>& write);

} // namespace spreadsheet::biff

#endif
