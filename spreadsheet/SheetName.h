#ifndef TOLVAN_SPREADSHEET_SHEETNAME_H
#define TOLVAN_SPREADSHEET_SHEETNAME_H

#include <QString>

#include <cstdint>

namespace spreadsheet {

class SheetNameSet;

constexpr int kMaxSheetNameLength = 31;

// Why a name cannot be a worksheet's name, one value per rule.
enum class SheetNameRefusal : std::uint8_t {
    None,               // the name is accepted
    Empty,              // no characters
    TooLong,            // more than 31 characters
    ForbiddenCharacter, // one of : \ / ? * [ ]
    ControlCharacter,   // a character below U+0020 (TAB, NUL, ...)
    Apostrophe,         // an apostrophe at the start or the end
    Reserved,           // "History", which the application keeps for itself
    Taken,              // another worksheet's name, letter case aside
};

// Why `name` cannot be the name of the worksheet now named `own` (empty for
// a new one) in a workbook whose worksheets bear `names`, or
// SheetNameRefusal::None when it can.
SheetNameRefusal sheetNameRefusal(const QString& name, const SheetNameSet& names, const QString& own);

// The refusal as the application tells it (Spanish).
QString describe(SheetNameRefusal why);

} // namespace spreadsheet

#endif
