#ifndef TOLVAN_UI_WORKBOOKPATH_H
#define TOLVAN_UI_WORKBOOKPATH_H

#include <QString>

namespace ui {

// The path of the workbook that a conversion of `sFileIn` writes: the file
// name up to its first dot, or the whole path when none of its last four
// characters is a dot, followed by ".xls"; a "1" goes in front of the file
// name when that would be the returns file itself, letter case aside.
QString derivarLibro(const QString& sFileIn);

// Where the file-name part of `path` begins: after its last path separator
// ("/"; on Windows "\" as well), or 0 when it has none.
qsizetype fileNameStart(const QString& path);

} // namespace ui

#endif
