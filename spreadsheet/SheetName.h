#ifndef TOLVAN_SPREADSHEET_SHEETNAME_H
#define TOLVAN_SPREADSHEET_SHEETNAME_H

#include <QString>

namespace spreadsheet {

class SheetNameSet;

constexpr int kMaxSheetNameLength = 31;

// Why `name` cannot be the name of the worksheet now named `own` (empty for
// a new one) in a workbook whose worksheets bear `names`, or an empty text
// when it can. Refused:
// empty, longer than 31 characters, any of : \ / ? * [ ], an apostrophe at
// the start or the end, another worksheet's name (letter case aside), and
// the name "History" that the application keeps for itself.
QString sheetNameRefusal(const QString& name, const SheetNameSet& names, const QString& own);

} // namespace spreadsheet

#endif
