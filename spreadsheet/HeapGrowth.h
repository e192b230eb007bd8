#ifndef TOLVAN_SPREADSHEET_HEAPGROWTH_H
#define TOLVAN_SPREADSHEET_HEAPGROWTH_H

namespace spreadsheet {

// Readies the process heap for a workbook of up to hundreds of thousands of
// rows, as the application starts: the heap grows 256 MiB at a time rather
// than by 128 KiB (address room only: pages count when touched), tables of
// up to 32 MiB stay on it, and a whole step of its free end is asked for in
// 2 MiB huge pages, even where earlier runs left free room behind. Every
// cell row, text and table the workbook adds then lands in memory whose
// first touch costs one page fault per 2 MiB instead of one per 4 KiB, the
// largest single cost of a large conversion after the calls themselves.
// Where the system gives no huge pages, or the heap cannot grow in place,
// memory works as before.
void prepareHeapForWorkbooks();

// Gives the heap's free pages back to the system. A workbook that goes
// leaves its memory free but still the process's, up to the size of the
// largest run: a program that converted half a million items would keep
// some 190 MiB until it ended.
void returnFreeHeap();

// Returns the free heap when it goes: a workbook holds one as its first
// member, so that it goes after everything else the workbook held.
struct ReturnHeapWhenGone
{
    ReturnHeapWhenGone() = default;
    ReturnHeapWhenGone(const ReturnHeapWhenGone&) = default;
    ReturnHeapWhenGone& operator=(const ReturnHeapWhenGone&) = default;
    ~ReturnHeapWhenGone() { returnFreeHeap(); }
};

} // namespace spreadsheet

#endif
