#ifndef TOLVAN_SPREADSHEET_WORKBOOK_H
#define TOLVAN_SPREADSHEET_WORKBOOK_H

#include "spreadsheet/CellAddress.h"
#include "spreadsheet/HeapGrowth.h"
#include "spreadsheet/SheetName.h"
#include "spreadsheet/SheetNameSet.h"
#include "spreadsheet/StringPool.h"
#include "spreadsheet/TextWidths.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace spreadsheet {

constexpr int kMaxCellChars = 32767;
constexpr int kPaletteColours = 56;

// The look of a cell beyond the workbook's default: bold, a colour from the
// 56-colour palette (1..56, 0 for automatic), and a number format (0 for
// General, n for the workbook's n-th format of its own).
struct CellStyle
{
    bool bold = false;
    std::uint8_t colorIndex = 0;
    std::uint8_t numberFormat = 0;
    bool operator==(const CellStyle&) const = default;
};

// Most styles (different looks) a workbook's cells take: a cell holds its
// style's number in one byte.
constexpr std::size_t kMaxStyles = 256;
// Most number formats of its own a workbook holds, and the longest code.
constexpr std::size_t kMaxNumberFormats = 200;
constexpr qsizetype kMaxNumberFormatChars = 255;

// How a worksheet prints: centred across the page or not, portrait or
// landscape, at a scale or fitted to a number of pages across and down (0
// for as many as needed), and the rows repeated at the top of every page.
struct PageSetup
{
    bool centerHorizontally = false;
    bool landscape = false;
    bool fitToPages = false;        // false: printed at `zoom` per cent
    std::uint16_t zoom = 100;       // 10..400
    std::uint16_t fitPagesWide = 1; // when fitting; 0 as many as needed
    std::uint16_t fitPagesTall = 1;
    // Rows (0-based, first..last) printed at the top of every page; none
    // when first is negative.
    int titleFirstRow = -1;
    int titleLastRow = -1;
    bool hasTitleRows() const { return titleFirstRow >= 0; }
};

enum class CellKind : std::uint8_t { Blank, Text, Number };

// Most cells one edit fills or formats: more than that is refused rather
// than grown into hundreds of megabytes.
constexpr std::int64_t kMaxCellsPerEdit = 1 << 20;
// Most worksheets a workbook holds.
constexpr std::size_t kMaxSheets = 0x7FFF;

// Why an edit of a workbook was refused; None when it was made.
enum class EditError : std::uint8_t {
    None,
    TextTooLong,     // a text of more than 32,767 characters
    NumberNotFinite, // infinite or not a number
    TooManyCells,    // more cells than one edit may touch
    NotInWorkbook,   // a worksheet of another workbook, or one taken out
    TooManySheets,   // the workbook holds the most worksheets it can
    TooManyStyles,   // the cells would take more looks than a workbook holds
    BadNumberFormat, // an empty or too long number format, or one too many
};

// The refusal as the application tells it (Spanish).
QString describe(EditError why);

// What a cell is given: nothing (its value goes, its format stays), a text
// (an empty one is nothing) or a number.
using CellValue = std::variant<std::monostate, QStringView, double>;

// One cell of a row: a text (by its number in the workbook's pool), a
// number, or a blank that carries a style only. Twelve bytes rather than
// sixteen (the number needs no eight-byte alignment): a conversion holds
// hundreds of thousands of cells, all in fresh memory.
struct [[gnu::packed, gnu::aligned(4)]] Cell
{
    std::uint16_t column = 0;
    CellKind kind = CellKind::Blank;
    std::uint8_t style = 0; // index into Workbook::styles
    union
    {
        double number;
        std::uint32_t text;
    };
    Cell() : number(0) { }
};
static_assert(sizeof(Cell) == 12);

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
    PageSetup page;

    // The cell at (row, column), made as a blank when `create` and missing.
    Cell* cell(int row, int column, bool create);
    const Cell* cell(int row, int column) const;
    void erase(int row, int column);
    // Turns the values of columns first..last of row `row` to blanks; cells
    // without a style of their own go altogether.
    void clearRow(int row, int firstColumn, int lastColumn);
};

// A workbook: its worksheets in tab order, the active one, and what its
// cells share (texts, styles).
struct Workbook
{
    // First, so that it goes last: the memory of the cells and texts goes
    // back to the system with the workbook.
    ReturnHeapWhenGone freeHeap;
    std::vector<std::shared_ptr<Worksheet>> sheets;
    Worksheet* active = nullptr; // the active worksheet
    StringPool strings;
    std::vector<CellStyle> styles{CellStyle{}};
    // The workbook's own number format codes ("#,##0.00"): a CellStyle's
    // format n is the n-th of them; General is 0 and is not listed.
    std::vector<QString> numberFormats;
    bool closed = false;
    int lastNumber = 0; // the highest N given to a new "HojaN" so far
    // Every worksheet's name, letter case folded away, kept in step by
    // addSheet and rename: whether a name is taken is one lookup.
    SheetNameSet names;
    // The widths of the texts measured by fits so far.
    TextWidths textWidths;

    // A new workbook as the application creates it: "Hoja1".."Hoja<count>".
    static std::shared_ptr<Workbook> create(int count);

    // The position of `sheet` in tab order; none when it is not one of this
    // workbook's. Searched from the end, where worksheets are added and moved.
    std::optional<int> indexOf(const Worksheet* sheet) const;
    // The number of `style` among the workbook's styles, added when new;
    // none when the table is full.
    std::optional<std::uint8_t> styleIndex(CellStyle style);
    // The code of number format `n` of CellStyle ("General" for 0).
    QString numberFormatCode(std::uint8_t n) const;

    // The rules of editing, as the application applies them.

    // Gives every cell of `area` the value: a text stays a text whatever it
    // looks like, a number a number; nothing (or an empty text) empties the
    // cells and keeps their formats. Refused edits change nothing.
    EditError setValue(Worksheet& sheet, const CellArea& area, const CellValue& value);
    // Makes the font of every cell of `area` bold or not.
    EditError setBold(Worksheet& sheet, const CellArea& area, bool bold);
    // Gives the font of every cell of `area` a palette colour (1..56, 0 automatic).
    EditError setColour(Worksheet& sheet, const CellArea& area, std::uint8_t colorIndex);
    // Gives every cell of `area` the number format `code` ("General", or a
    // code such as "#,##0.00"); a new code joins the workbook's formats.
    EditError setNumberFormat(Worksheet& sheet, const CellArea& area, const QString& code);
    // Merges `area` with every merged area it touches into one; only the
    // top-left cell keeps its value, as with the application's alerts off.
    // A single cell is left as it is.
    EditError merge(Worksheet& sheet, const CellArea& area);
    // Fits columns first..last of `sheet` to their widest content.
    void autofit(Worksheet& sheet, int firstColumn, int lastColumn);
    // Names `sheet` `name`, unless a rule refuses it (then the name stays).
    SheetNameRefusal rename(Worksheet& sheet, const QString& name);
    // A new worksheet at position `at` (0-based), made the active one, named
    // "HojaN" with N one past the last number given, skipping names that a
    // worksheet already bears; null when the workbook is full.
    std::shared_ptr<Worksheet> addSheet(int at);
    // Moves `sheet` before or after `target`, both of this workbook, and
    // makes it the active one.
    EditError moveSheet(const Worksheet& sheet, const Worksheet& target, bool after);

private:
    template <typename Change>
    EditError restyle(Worksheet& sheet, const CellArea& area, Change change);
};

} // namespace spreadsheet

#endif
