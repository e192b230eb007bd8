#ifndef TOLVAN_UI_LINKEDRUNPARTS_H
#define TOLVAN_UI_LINKEDRUNPARTS_H

#include "ui/Program.h"

namespace ui {

// The runs' parts linked into the binary: the Qt printer and the embedded
// spreadsheet application, for the tests and benchmarks that drive the
// program in-process.
RunParts linkedRunParts();

} // namespace ui

#endif
