#ifndef TOLVAN_SPREADSHEET_HEAPGROWTH_H
#define TOLVAN_SPREADSHEET_HEAPGROWTH_H

namespace spreadsheet {

// Readies the process heap for a workbook of tens of thousands of rows, as
// the application starts: the heap grows 64 MiB at a time rather than by
// 128 KiB, tables of up to 32 MiB stay on it, and its free end is asked
// for in 2 MiB huge pages. Every cell row, text and table the workbook adds
// then lands in memory whose first touch costs one page fault per 2 MiB
// instead of one per 4 KiB, the largest single cost of a large conversion
// after the calls themselves. Where the system gives no huge pages, or the
// heap cannot grow in place, memory works as before.
void prepareHeapForWorkbooks();

} // namespace spreadsheet

#endif
