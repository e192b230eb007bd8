#ifndef TOLVAN_UI_MODULERUNPARTS_H
#define TOLVAN_UI_MODULERUNPARTS_H

#include "ui/Program.h"

#include <QStringList>

namespace ui {

// The runs' parts loaded from the program's modules in `folders` at the
// first run that needs each: the printer at the first print run, the
// spreadsheet application at the first conversion. A module that cannot be
// had fails its run with the run's own message: the print run's printing
// problem, the conversion's workbook that could not be saved (saying that
// the spreadsheet application could not be loaded).
RunParts moduleRunParts(const QStringList& folders);

} // namespace ui

#endif
