#ifndef TOLVAN_SPREADSHEET_SHEETNAME_H
#define TOLVAN_SPREADSHEET_SHEETNAME_H

#include <QString>
#include <QStringList>

namespace spreadsheet {

constexpr int kMaxSheetNameLength = 31;

// Why `name` cannot be a worksheet's name in a workbook whose other
// worksheets are named `others`, or an empty text when it can. Refused:
// empty, longer than 31 characters, any of : \ / ? * [ ], an apostrophe at
// the start or the end, another worksheet's name (letter case aside), and
// the name "History" that the application keeps for itself.
QString sheetNameRefusal(const QString& name, const QStringList& others);

} // namespace spreadsheet

#endif
