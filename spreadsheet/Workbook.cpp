/*
 * Edits a workbook held in memory. Each row is a vector of cells sorted by column, and a cell
 * holds small numbers that point into tables the workbook shares: the text pool, the styles and
 * the number formats. Values are written through Worksheet::cell, while bold, colour and number
 * format all go through restyle, which numbers the new looks with styleIndex. Limits are checked
 * before a cell changes, so a refused edit leaves the cells alone. addSheet and rename keep the
 * set of names in step with the worksheets.
 */
#include "spreadsheet/Workbook.h"

#include "spreadsheet/ColumnWidth.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace spreadsheet {

namespace {

// Cells a row is first made room for, so that rows of up to ten cells are
// filled without growing.
constexpr std::size_t kRowCells = 10;

bool columnBefore(const Cell& c, int column)
{
    return c.column < column;
}

} // namespace

// The pointer returned is good only until the row gains or loses a cell, as the cells sit in a
// vector that moves them. With `create` the row must not be negative.
Cell* Worksheet::cell(int row, int column, bool create)
{
    if (std::size_t(row) >= rows.size()) {
        if (!create) {
            return nullptr;
        }
        // Rows skipped over become empty vectors: writing row 9 of an empty sheet leaves ten rows
        // and one cell.
        rows.resize(std::size_t(row) + 1);
    }
    std::vector<Cell>& cells = rows[std::size_t(row)];
    // Rows are mostly written left to right: look at the end first.
    if (cells.empty() || cells.back().column < column) {
        if (!create) {
            return nullptr;
        }
        if (cells.capacity() == 0) {
            cells.reserve(kRowCells); // one allocation for a whole item row
        }
        Cell& c = cells.emplace_back();
        c.column = std::uint16_t(column);
        return &c;
    }
    // The last cell is at `column` or beyond it, so the search stops at a real cell: either the
    // one wanted or the first one to its right.
    auto it = std::lower_bound(cells.begin(), cells.end(), column, columnBefore);
    if (it != cells.end() && it->column == column) {
        return &*it;
    }
    if (!create) {
        return nullptr;
    }
    // Put in before that neighbour to keep the row sorted, which the binary searches rely on: with
    // cells at columns 0 and 2, column 1 goes in front of 2.
    it = cells.emplace(it);
    it->column = std::uint16_t(column);
    return &*it;
}

// Casting the const away changes nothing, since without `create` the lookup neither grows the rows
// nor adds a cell.
const Cell* Worksheet::cell(int row, int column) const
{
    return const_cast<Worksheet*>(this)->cell(row, column, false);
}

// Takes the cell out with its style, unlike clearRow. A missing row or cell is left at that, and a
// row that loses its last cell stays as an empty one.
void Worksheet::erase(int row, int column)
{
    if (std::size_t(row) >= rows.size()) {
        return;
    }
    std::vector<Cell>& cells = rows[std::size_t(row)];
    auto it = std::lower_bound(cells.begin(), cells.end(), column, columnBefore);
    if (it != cells.end() && it->column == column) {
        cells.erase(it);
    }
}

void Worksheet::clearRow(int row, int firstColumn, int lastColumn)
{
    if (std::size_t(row) >= rows.size()) {
        return;
    }
    auto& cells = rows[std::size_t(row)];
    for (Cell& c : cells) {
        if (c.column >= firstColumn && c.column <= lastColumn) {
            c.kind = CellKind::Blank;
        }
    }
    // A blank in style 0 says no more than a missing cell, so such cells are dropped over the
    // whole row, also outside the columns given. Styled blanks stay, since they carry a format.
    cells.erase(std::remove_if(cells.begin(), cells.end(),
                               [](const Cell& c) { return c.kind == CellKind::Blank && c.style == 0; }),
                cells.end());
}

QString describe(EditError why)
{
    switch (why) {
    case EditError::None:
        return QStringLiteral("hecho");
    case EditError::TextTooLong:
        return QStringLiteral("el texto tiene más de 32767 caracteres");
    case EditError::NumberNotFinite:
        return QStringLiteral("el número no es finito");
    case EditError::TooManyCells:
        return QStringLiteral("demasiadas celdas para una sola operación");
    case EditError::NotInWorkbook:
        return QStringLiteral("la hoja no es de este libro");
    case EditError::TooManySheets:
        return QStringLiteral("demasiadas hojas");
    case EditError::TooManyStyles:
        return QStringLiteral("demasiados formatos de celda distintos");
    case EditError::BadNumberFormat:
        return QStringLiteral("formato de número no válido");
    }
    return {};
}

std::shared_ptr<Workbook> Workbook::create(int count)
{
    auto book = std::make_shared<Workbook>();
    for (int i = 0; i < count; ++i) {
        book->addSheet(int(book->sheets.size()));
    }
    // addSheet makes each new worksheet the active one, so the first is put back here; a count of
    // zero leaves none active.
    book->active = book->sheets.empty() ? nullptr : book->sheets.front().get();
    return book;
}

// Compares addresses only and never reads through `sheet`, so a null pointer is simply not found.
std::optional<int> Workbook::indexOf(const Worksheet* sheet) const
{
    for (std::size_t i = sheets.size(); i-- > 0;) {
        if (sheets[i].get() == sheet) {
            return int(i);
        }
    }
    return std::nullopt;
}

// A style's number is its position, and entries are only ever appended here, so the numbers that
// cells already hold stay right. A full table of 256 ends at number 255, the highest a byte can
// hold.
std::optional<std::uint8_t> Workbook::styleIndex(CellStyle style)
{
    for (std::size_t i = 0; i < styles.size(); ++i) {
        if (styles[i] == style) {
            return std::uint8_t(i);
        }
    }
    if (styles.size() >= kMaxStyles) {
        return std::nullopt;
    }
    styles.push_back(style);
    return std::uint8_t(styles.size() - 1);
}

QString Workbook::numberFormatCode(std::uint8_t n) const
{
    // Numbers start at 1 for the workbook's own formats, so 1 reads entry 0; a number past the end
    // of the list reads as General.
    return n == 0 || n > numberFormats.size() ? QStringLiteral("General") : numberFormats[n - 1];
}

namespace {

bool tooManyCells(const CellArea& area)
{
    // The limit itself is allowed: 65,536 rows by 16 columns make exactly 1,048,576 cells and
    // pass, while a 17th column is refused.
    return std::int64_t(area.rows()) * area.columns() > kMaxCellsPerEdit;
}

} // namespace

EditError Workbook::setValue(Worksheet& sheet, const CellArea& area, const CellValue& value)
{
    // Stays blank for no value and for an empty text, which sends the loop below to clearRow.
    // Emptying makes no cells, so it has no limit on their number.
    Cell proto;
    if (const QStringView* text = std::get_if<QStringView>(&value); text && !text->isEmpty()) {
        // Both refusals come before the pool is touched, so a refused text never joins it.
        if (text->size() > kMaxCellChars) {
            return EditError::TextTooLong;
        }
        if (tooManyCells(area)) {
            return EditError::TooManyCells;
        }
        proto.kind = CellKind::Text;
        // The cell is made while the pool's slot for the text is fetched.
        const std::uint32_t hash = strings.prepare(*text);
        if (area.firstRow == area.lastRow && area.firstColumn == area.lastColumn) {
            Cell* cell = sheet.cell(area.firstRow, area.firstColumn, true);
            const std::uint32_t id = strings.add(*text, hash);
            cell->kind = CellKind::Text;
            cell->text = id;
            return EditError::None;
        }
        // The text is added once, and all cells of the area share its number.
        proto.text = strings.add(*text, hash);
    } else if (const double* number = std::get_if<double>(&value)) {
        if (!std::isfinite(*number)) {
            return EditError::NumberNotFinite;
        }
        if (tooManyCells(area)) {
            return EditError::TooManyCells;
        }
        proto.kind = CellKind::Number;
        proto.number = *number;
    }
    for (int r = area.firstRow; r <= area.lastRow; ++r) {
        if (proto.kind == CellKind::Blank) {
            sheet.clearRow(r, area.firstColumn, area.lastColumn);
            continue;
        }
        for (int c = area.firstColumn; c <= area.lastColumn; ++c) {
            Cell* cell = sheet.cell(r, c, true);
            cell->kind = proto.kind;
            // `text` and `number` share the same bytes, so only the one that goes with the kind is
            // written. The style is not touched, which is how a cell keeps its format.
            if (proto.kind == CellKind::Text) {
                cell->text = proto.text;
            } else {
                cell->number = proto.number;
            }
        }
    }
    return EditError::None;
}

// Works on styles rather than cells: it marks those in use, finds what each becomes, then
// renumbers the cells from that table. `change` runs twice on each marked style, so it must give
// the same result both times.
template <typename Change>
EditError Workbook::restyle(Worksheet& sheet, const CellArea& area, Change change)
{
    if (tooManyCells(area)) {
        return EditError::TooManyCells;
    }
    // First the styles the area's cells have now (a missing cell has the
    // default one) and what each becomes: refused as a whole, before any
    // cell changes, when the new ones do not fit in the workbook's table.
    std::array<bool, kMaxStyles> present{};
    for (int r = area.firstRow; r <= area.lastRow; ++r) {
        const bool rowExists = std::size_t(r) < sheet.rows.size();
        std::int64_t found = 0;
        if (rowExists) {
            for (const Cell& c : sheet.rows[std::size_t(r)]) {
                if (c.column >= area.firstColumn && c.column <= area.lastColumn) {
                    present[c.style] = true;
                    ++found;
                }
            }
        }
        // Fewer cells than columns means that some are missing, and these count as style 0: two
        // cells found in an area three columns wide mark the default style too.
        if (found < area.columns()) {
            present[0] = true;
        }
    }
    std::array<std::uint8_t, kMaxStyles> becomes{};
    std::size_t added = 0;
    std::vector<CellStyle> fresh;
    for (std::size_t from = 0; from < styles.size(); ++from) {
        if (!present[from]) {
            continue;
        }
        CellStyle s = styles[from];
        change(s);
        const auto known = std::find(styles.begin(), styles.end(), s);
        // Two old styles may end up as the same new one, as plain red and bold red do when made
        // bold; `fresh` keeps that one from being counted twice.
        if (known == styles.end() && std::find(fresh.begin(), fresh.end(), s) == fresh.end()) {
            fresh.push_back(s);
            ++added;
        }
    }
    if (styles.size() + added > kMaxStyles) {
        return EditError::TooManyStyles;
    }
    for (std::size_t from = 0; from < styles.size(); ++from) {
        if (present[from]) {
            CellStyle s = styles[from];
            change(s);
            // Never empty, as room for every new style was checked above. Styles appended during
            // this loop are not marked in `present`, so they are not changed a second time.
            becomes[from] = *styleIndex(s);
        }
    }
    for (int r = area.firstRow; r <= area.lastRow; ++r) {
        for (int c = area.firstColumn; c <= area.lastColumn; ++c) {
            // A missing cell is made as a blank in style 0 and then takes its new style, which is
            // why that style had to be marked above.
            Cell* cell = sheet.cell(r, c, true);
            cell->style = becomes[cell->style];
        }
    }
    return EditError::None;
}

EditError Workbook::setBold(Worksheet& sheet, const CellArea& area, bool bold)
{
    return restyle(sheet, area, [bold](CellStyle& s) { s.bold = bold; });
}

EditError Workbook::setColour(Worksheet& sheet, const CellArea& area, std::uint8_t colorIndex)
{
    return restyle(sheet, area, [colorIndex](CellStyle& s) { s.colorIndex = colorIndex; });
}

EditError Workbook::setNumberFormat(Worksheet& sheet, const CellArea& area, const QString& code)
{
    if (code.isEmpty() || code.size() > kMaxNumberFormatChars) {
        return EditError::BadNumberFormat;
    }
    std::uint8_t n = 0;
    bool added = false;
    // "General" is matched in any letter case and keeps number 0; other codes must match a listed
    // one exactly, or they are added as new.
    if (code.compare(QLatin1StringView("General"), Qt::CaseInsensitive) != 0) {
        const auto known = std::find(numberFormats.begin(), numberFormats.end(), code);
        if (known != numberFormats.end()) {
            n = std::uint8_t(known - numberFormats.begin() + 1);
        } else if (numberFormats.size() >= kMaxNumberFormats) {
            return EditError::BadNumberFormat;
        } else {
            numberFormats.push_back(code);
            n = std::uint8_t(numberFormats.size());
            added = true;
        }
    }
    // restyle refuses before it adds a style, so after a refusal no style refers to `n` and the
    // code just added can be taken off the end.
    const EditError why = restyle(sheet, area, [n](CellStyle& s) { s.numberFormat = n; });
    if (why != EditError::None && added) {
        numberFormats.pop_back(); // a refused edit leaves no code behind
    }
    return why;
}

EditError Workbook::merge(Worksheet& sheet, const CellArea& given)
{
    if (given.isSingleCell()) {
        return EditError::None;
    }
    CellArea area = given;
    // Repeated until nothing grows, as a larger area can reach merged ones already passed over.
    // Given rows 0-1, columns 0-1, a merged area at rows 1-2, columns 1-3 widens it to rows 0-2,
    // columns 0-3, which now also touches one at row 0, columns 3-4.
    for (bool grown = true; grown;) {
        grown = false;
        for (const CellArea& a : sheet.merged) {
            if (a.overlaps(area)
                && !(a.firstRow >= area.firstRow && a.lastRow <= area.lastRow && a.firstColumn >= area.firstColumn
                     && a.lastColumn <= area.lastColumn)) {
                area = {std::min(a.firstRow, area.firstRow), std::min(a.firstColumn, area.firstColumn),
                        std::max(a.lastRow, area.lastRow), std::max(a.lastColumn, area.lastColumn)};
                grown = true;
            }
        }
    }
    if (tooManyCells(area)) {
        return EditError::TooManyCells;
    }
    auto& merged = sheet.merged;
    // After the growing, each merged area that overlaps lies wholly inside, so dropping it loses
    // no ground and the list stays free of overlaps.
    merged.erase(std::remove_if(merged.begin(), merged.end(), [&](const CellArea& a) { return a.overlaps(area); }),
                 merged.end());
    merged.push_back(area);
    // Only stored cells are visited and none are made. The values go but the styles stay, and the
    // cell spared is the top-left one of the grown area, not of the area given.
    for (int r = area.firstRow; r <= area.lastRow && std::size_t(r) < sheet.rows.size(); ++r) {
        for (Cell& c : sheet.rows[std::size_t(r)]) {
            if (c.column >= area.firstColumn && c.column <= area.lastColumn
                && !(r == area.firstRow && c.column == area.firstColumn)) {
                c.kind = CellKind::Blank;
            }
        }
    }
    return EditError::None;
}

void Workbook::autofit(Worksheet& sheet, int firstColumn, int lastColumn)
{
    autofitColumns(sheet, strings, textWidths, styles, numberFormats, firstColumn, lastColumn);
}

SheetNameRefusal Workbook::rename(Worksheet& sheet, const QString& name)
{
    const SheetNameRefusal why = sheetNameRefusal(name, names, sheet.name);
    if (why == SheetNameRefusal::None) {
        // The old name goes out before the new one comes in: if they differ only in letter case
        // they share one entry, and the other order would remove it.
        names.remove(sheet.name);
        names.add(name);
        sheet.name = name;
    }
    return why;
}

std::shared_ptr<Worksheet> Workbook::addSheet(int at)
{
    if (sheets.size() >= kMaxSheets) {
        return nullptr;
    }
    auto sheet = std::make_shared<Worksheet>();
    // The number moves on for skipped names too: after 3, with "Hoja4" already borne by a
    // worksheet, the new one is "Hoja5".
    do {
        sheet->name = QStringLiteral("Hoja%1").arg(++lastNumber);
    } while (names.count(sheet->name) > 0);
    names.add(sheet->name);
    // A position out of range means the nearest end: -1 puts the worksheet first.
    at = std::clamp(at, 0, int(sheets.size()));
    sheets.insert(sheets.begin() + at, sheet);
    active = sheet.get();
    return sheet;
}

EditError Workbook::moveSheet(const Worksheet& sheet, const Worksheet& target, bool after)
{
    const std::optional<int> from = indexOf(&sheet);
    if (!from || !indexOf(&target)) {
        return EditError::NotInWorkbook;
    }
    if (&sheet != &target) {
        std::shared_ptr<Worksheet> moved = sheets[std::size_t(*from)];
        sheets.erase(sheets.begin() + *from);
        // Looked up again because taking the worksheet out shifts those behind it. Moving A after
        // C in A, B, C leaves B, C with C at 1, so A goes in at 2.
        const int at = *indexOf(&target) + (after ? 1 : 0);
        sheets.insert(sheets.begin() + at, std::move(moved));
    }
    // Found through the list because `sheet` is const and `active` is not. Moving a worksheet next
    // to itself only makes it active.
    active = sheets[std::size_t(*indexOf(&sheet))].get();
    return EditError::None;
}

} // namespace spreadsheet
