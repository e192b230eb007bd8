#ifndef TOLVAN_SPREADSHEET_WORKBOOK_H
#define TOLVAN_SPREADSHEET_WORKBOOK_H

#include "spreadsheet/CellAddress.h"
#include "spreadsheet/SheetNameSet.h"
#include "spreadsheet/StringPool.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace spreadsheet {

constexpr int kMaxCellChars = 32767;
constexpr int kPaletteColours = 56;

// The font look of a cell beyond the workbook's default font: bold, and a
// colour from the 56-colour palette (1..56, 0 for automatic).
struct CellStyle
{
    bool bold = false;
    std::uint8_t colorIndex = 0;
    bool operator==(const CellStyle&) const = default;
};

enum class CellKind : std::uint8_t { Blank, Text, Number };

// One cell of a row: a text (by its number in the workbook's pool), a
// number, or a blank that carries a style only.
struct Cell
{
    std::uint16_t column = 0;
    CellKind kind = CellKind::Blank;
    std::uint8_t style = 0; // index into Workbook::styles
    union {
        double number;
        std::uint32_t text;
    };
    Cell() : number(0) {}
};

// One worksheet: its rows, each a list of cells in column order, its merged
// areas, column widths and page set-up.
struct Worksheet
{
    QString name;
    std::vector<std::vector<Cell>> rows;
    std::vector<CellArea> merged;
    // Width of each column in 1/256 of the width of the digit zero; 0 for
    // the default width.
    std::array<std::uint16_t, kMaxColumns> widths{};
    bool centerHorizontally = false;

    // The cell at (row, column), made as a blank when `create` and missing.
    Cell* cell(int row, int column, bool create);
    const Cell* cell(int row, int column) const;
    void erase(int row, int column);
};

// A workbook: its worksheets in tab order, the active one, and what its
// cells share (texts, styles). Worksheets are added and renamed through
// addSheet and renameSheet, which keep `names` in step with them.
struct Workbook
{
    std::vector<std::shared_ptr<Worksheet>> sheets;
    Worksheet* active = nullptr; // the active worksheet
    StringPool strings;
    std::vector<CellStyle> styles{CellStyle{}};
    bool closed = false;
    int lastNumber = 0; // the highest N given to a new "HojaN" so far
    SheetNameSet names; // every worksheet's name, letter case folded away

    // A new workbook as the application creates it: "Hoja1".."Hoja<count>".
    static std::shared_ptr<Workbook> create(int count);

    // The position of `sheet` in tab order, or -1. Searched from the end,
    // where worksheets are added and moved.
    int indexOf(const Worksheet* sheet) const;
    // A new worksheet at position `at`, named "HojaN" with N one past the
    // last number given, skipping names that a worksheet already bears.
    std::shared_ptr<Worksheet> addSheet(std::size_t at);
    // Names `sheet` `name`, or says why it cannot (SheetName.h) and leaves
    // the name as it was.
    QString renameSheet(Worksheet& sheet, const QString& name);
    std::uint8_t styleIndex(CellStyle style);
};

} // namespace spreadsheet

#endif
