#ifndef TOLVAN_TESTS_SPREADSHEETTESTSUPPORT_H
#define TOLVAN_TESTS_SPREADSHEETTESTSUPPORT_H

#include "automation/Object.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace spreadsheet::testing {

// A started embedded application with one new workbook, its alerts as given.
automation::ObjectRef startWithWorkbook(bool displayAlerts = false, int sheetsInNewWorkbook = 3);

// Calls as the conversion run issues them, through worksheets(n) of the
// application, each returning whether it succeeded.
bool setValue(const automation::ObjectRef& app, int sheet, const char* address, const automation::Variant& v);
bool setBold(const automation::ObjectRef& app, int sheet, const char* address);
bool setName(const automation::ObjectRef& app, int sheet, const QString& name);
QString sheetName(const automation::ObjectRef& app, int sheet);
int sheetCount(const automation::ObjectRef& app);
// One more worksheet at the end, as CrearHoja appends its spare one.
bool appendSheet(const automation::ObjectRef& app);
automation::Result saveAs(const automation::ObjectRef& app, const QString& path);

// What tests/spreadsheet/read_xls.py (xlrd) finds in `path`; an object with
// "error" when it could not read it.
QJsonObject readBack(const QString& path);
// The cell at (row, column), zero-based, of one read-back sheet: [row,
// column, kind, value, bold, colour number], or an empty array.
QJsonArray cellAt(const QJsonObject& sheet, int row, int column);

} // namespace spreadsheet::testing

#endif
