#ifndef TOLVAN_SPREADSHEET_XLSFILE_H
#define TOLVAN_SPREADSHEET_XLSFILE_H

#include <QString>

namespace spreadsheet {

struct Workbook;

// Saves `book` at `path` as an .xls file (a BIFF8 workbook stream in an OLE2
// compound file). The file is written under a temporary name in the same
// folder and renamed over `path` only when complete, so a failed save leaves
// whatever was at `path` as it was and no temporary file behind. An existing
// file is replaced only when `replaceExisting`. Returns an empty text on
// success, else why the save failed.
QString saveXls(const Workbook& book, const QString& path, bool replaceExisting);

} // namespace spreadsheet

#endif
