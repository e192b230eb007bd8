#ifndef TOLVAN_SPREADSHEET_EXCELOBJECTS_H
#define TOLVAN_SPREADSHEET_EXCELOBJECTS_H

#include "automation/Variant.h"

namespace spreadsheet {

// A new instance of the embedded spreadsheet application: its Application
// object, with no workbook open and alerts on.
automation::ObjectRef newApplication();

} // namespace spreadsheet

#endif
