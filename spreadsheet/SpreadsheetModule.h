#ifndef TOLVAN_SPREADSHEET_SPREADSHEETMODULE_H
#define TOLVAN_SPREADSHEET_SPREADSHEETMODULE_H

#include <atomic>

namespace automation {
struct Result;
}

// The embedded spreadsheet application as a module of its own
// (tolvan-spreadsheet.so), which the program loads at its first conversion:
// the workbook writer's libraries (libgsf, GLib) come with it, not with the
// program's start. The module keeps its own copy of the automation code; the
// objects it makes are reached through their virtual members only.
namespace spreadsheet {
inline constexpr const char* kSpreadsheetModule = "tolvan-spreadsheet.so";
inline constexpr const char* kSpreadsheetEntry = "tolvanStartSpreadsheet";
using StartSpreadsheetEntry = void (*)(automation::Result& started, std::atomic<bool>* savesAbandoned);
} // namespace spreadsheet

// The module's one entry: starts a new instance of the application, as
// CreateObject("Excel.Application") does, into `started`. Its saves give up
// when the program's `savesAbandoned` flag (spreadsheet::savesAbandonedFlag()
// of the program's own copy) is set.
extern "C" void tolvanStartSpreadsheet(automation::Result& started, std::atomic<bool>* savesAbandoned);

#endif
