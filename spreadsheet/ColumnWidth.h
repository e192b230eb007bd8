#ifndef TOLVAN_SPREADSHEET_COLUMNWIDTH_H
#define TOLVAN_SPREADSHEET_COLUMNWIDTH_H

#include "spreadsheet/TextWidths.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <span>

namespace spreadsheet {

struct Worksheet;
struct CellStyle;
class StringPool;

// How a number shows in a cell of General format: at most 11 characters,
// plain digits while they fit, else the scientific form ("1,23457E+11").
// The comma is the decimal separator, as in a Spanish-language application.
QString generalText(double value);

// How a number shows in a cell of number format `code`: a code of the kind
// "#,##0.00" (digits grouped by thousands when it has ",", as many decimals
// as zeros after its ".") with the separators of a Spanish-language
// application ("12.375,50"); any other code as General does.
QString numberText(double value, QStringView code);

// Width in pixels of `text` in the workbook's default font (Arial 10 at 96
// dots per inch): the exact sum of its characters' advances, unrounded, as
// a reader that lays text out without hinting shows it. A line break starts
// a new line; the widest line counts.
double textPixels(QStringView text, bool bold);

// A column width in 1/256 of the width of the digit zero that shows `pixels`
// of content (rounded up to whole pixels) with the cell's margins, capped at
// 255 characters.
std::uint16_t widthForPixels(double pixels);

// Fits the columns first..last of `sheet` to their widest content; merged
// cells do not count, and a column with no content goes back to the default.
// Numbers are measured as their style's number format shows them.
void autofitColumns(Worksheet& sheet, const StringPool& strings, TextWidths& known, std::span<const CellStyle> styles,
                    std::span<const QString> numberFormats, int first, int last);

} // namespace spreadsheet

#endif
