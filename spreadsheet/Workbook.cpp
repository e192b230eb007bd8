#include "spreadsheet/Workbook.h"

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
    for (int i = 1; i <= count; ++i) {
        auto sheet = std::make_shared<Worksheet>();
        sheet->name = QStringLiteral("Hoja%1").arg(i);
        book->sheets.push_back(std::move(sheet));
    }
    book->lastNumber = count;
    book->active = book->sheets.empty() ? nullptr : book->sheets.front().get();
    return book;
}

int Workbook::indexOf(const Worksheet* sheet) const
{
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        if (sheets[i].get() == sheet) {
            return int(i);
        }
    }
    return -1;
}

QStringList Workbook::namesExcept(const Worksheet* sheet) const
{
    QStringList names;
    for (const auto& s : sheets) {
        if (s.get() != sheet) {
            names.push_back(s->name);
        }
    }
    return names;
}

QString Workbook::takeNextName()
{
    for (;;) {
        const QString name = QStringLiteral("Hoja%1").arg(++lastNumber);
        const bool taken = std::any_of(sheets.begin(), sheets.end(), [&](const auto& s) {
            return s->name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!taken) {
            return name;
        }
    }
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
