#ifndef TOLVAN_SPREADSHEET_XLSFILE_H
#define TOLVAN_SPREADSHEET_XLSFILE_H

#include "spreadsheet/AtomicFile.h"

#include <QString>

namespace spreadsheet {

struct Workbook;

// Saves `book` at `path` as an .xls file (a BIFF8 workbook stream in an OLE2
// compound file), through an AtomicFile: a failed save leaves whatever was at
// `path` as it was and no temporary file behind. An existing file is
// replaced only when `replaceExisting`. Returns what failed, if anything.
SaveStatus saveXls(const Workbook& book, const QString& path, bool replaceExisting);

} // namespace spreadsheet

#endif
