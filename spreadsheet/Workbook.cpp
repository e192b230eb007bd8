#include "spreadsheet/Workbook.h"

#include "spreadsheet/SheetName.h"

#include <algorithm>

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

Cell* Worksheet::cell(int row, int column, bool create)
{
    if (std::size_t(row) >= rows.size()) {
        if (!create) {
            return nullptr;
        }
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
    auto it = std::lower_bound(cells.begin(), cells.end(), column, columnBefore);
    if (it != cells.end() && it->column == column) {
        return &*it;
    }
    if (!create) {
        return nullptr;
    }
    it = cells.emplace(it);
    it->column = std::uint16_t(column);
    return &*it;
}

const Cell* Worksheet::cell(int row, int column) const
{
    return const_cast<Worksheet*>(this)->cell(row, column, false);
}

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

std::shared_ptr<Workbook> Workbook::create(int count)
{
    auto book = std::make_shared<Workbook>();
    for (int i = 0; i < count; ++i) {
        book->addSheet(book->sheets.size());
    }
    book->active = book->sheets.empty() ? nullptr : book->sheets.front().get();
    return book;
}

int Workbook::indexOf(const Worksheet* sheet) const
{
    for (std::size_t i = sheets.size(); i-- > 0;) {
        if (sheets[i].get() == sheet) {
            return int(i);
        }
    }
    return -1;
}

std::shared_ptr<Worksheet> Workbook::addSheet(std::size_t at)
{
    auto sheet = std::make_shared<Worksheet>();
    do {
        sheet->name = QStringLiteral("Hoja%1").arg(++lastNumber);
    } while (names.count(sheet->name) > 0);
    names.add(sheet->name);
    sheets.insert(sheets.begin() + std::ptrdiff_t(std::min(at, sheets.size())), sheet);
    return sheet;
}

QString Workbook::renameSheet(Worksheet& sheet, const QString& name)
{
    QString why = sheetNameRefusal(name, names, sheet.name);
    if (why.isEmpty()) {
        names.remove(sheet.name);
        names.add(name);
        sheet.name = name;
    }
    return why;
}

std::uint8_t Workbook::styleIndex(CellStyle style)
{
    for (std::size_t i = 0; i < styles.size(); ++i) {
        if (styles[i] == style) {
            return std::uint8_t(i);
        }
    }
    styles.push_back(style);
    return std::uint8_t(styles.size() - 1);
}

} // namespace spreadsheet
