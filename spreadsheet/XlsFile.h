#ifndef TOLVAN_SPREADSHEET_XLSFILE_H
#define TOLVAN_SPREADSHEET_XLSFILE_H

#include "spreadsheet/AtomicFile.h"

#include <QString>

#include <cstdio>

namespace spreadsheet {

struct Workbook;

// Saves `book` at `path` as an .xls file (a BIFF8 workbook stream in an OLE2
// compound file), through an AtomicFile: a failed save leaves whatever was at
// `path` as it was and no temporary file behind. An existing file is
// replaced only when `replaceExisting`. Returns what failed, if anything.
SaveStatus saveXls(const Workbook& book, const QString& path, bool replaceExisting);

// Opens the stream the file's bytes go through, on a descriptor of the
// temporary file that the stream then owns; nullptr with errno set when it
// cannot. The save's own is a stdio stream; a test can pass one that writes
// short or fails part way, as a full disk does.
using StreamOpener = std::FILE* (*)(int fd);

// saveXls with the stream the bytes go through opened by `openStream`.
SaveStatus saveXls(const Workbook& book, const QString& path, bool replaceExisting, StreamOpener openStream);
// The same with the kind of temporary file chosen, as where the file system
// makes no unnamed ones.
SaveStatus saveXls(const Workbook& book, const QString& path, bool replaceExisting, StreamOpener openStream,
                   AtomicFile::Temporary temporary);

} // namespace spreadsheet

#endif
