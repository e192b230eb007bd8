/*
 * Starts the application for the program that loads the module and hands its Application object
 * back through `started`.
 */
#include "spreadsheet/SpreadsheetModule.h"

#include "automation/Object.h"
#include "spreadsheet/AtomicFile.h"
#include "spreadsheet/ExcelObjects.h"

extern "C" __attribute__((visibility("default"))) void tolvanStartSpreadsheet(automation::Result& started,
                                                                              std::atomic<bool>* savesAbandoned)
{
    // The flag is handed over before the application exists, so it precedes any save by that
    // instance.
    spreadsheet::shareSavesAbandoned(savesAbandoned);
    started = automation::Result::success(spreadsheet::newApplication());
}
