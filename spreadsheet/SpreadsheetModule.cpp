#include "spreadsheet/SpreadsheetModule.h"

#include "automation/Object.h"
#include "spreadsheet/ExcelObjects.h"

extern "C" __attribute__((visibility("default"))) void tolvanStartSpreadsheet(automation::Result& started)
{
    started = automation::Result::success(spreadsheet::newApplication());
}
