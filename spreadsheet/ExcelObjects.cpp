#include "spreadsheet/ExcelObjects.h"

#include "automation/Object.h"
#include "spreadsheet/CellAddress.h"
#include "spreadsheet/ColumnWidth.h"
#include "spreadsheet/SheetName.h"
#include "spreadsheet/Workbook.h"
#include "spreadsheet/XlsFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace spreadsheet {

namespace {

using automation::NamedArg;
using automation::Object;
using automation::ObjectRef;
using automation::Result;
using automation::Variant;

// Worksheets that a new workbook comes with.
constexpr int kNewWorkbookSheets = 3;
// Most cells one call fills or formats: more than that is refused rather
// than grown into hundreds of megabytes.
constexpr std::int64_t kMaxCellsPerCall = 1 << 20;
// Colour index values that stand for the automatic colour.
constexpr int kColorIndexAutomatic = -4105;
constexpr int kColorIndexNone = -4142;

// True when `given` is the member `name` (ASCII), letter case aside. Cheap
// on the hot path: a length check, then an ASCII comparison; only a name
// with other characters goes through the full comparison.
template <std::size_t N>
bool is(QStringView given, const char (&name)[N])
{
    constexpr std::size_t n = N - 1;
    if (std::size_t(given.size()) != n) {
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        char16_t c = given[qsizetype(i)].unicode();
        if (c >= 0x80) {
            return automation::isMember(given, QLatin1StringView(name));
        }
        if (c >= u'A' && c <= u'Z') {
            c = char16_t(c + 32);
        }
        char d = name[i];
        if (d >= 'A' && d <= 'Z') {
            d = char(d + 32);
        }
        if (c != char16_t(d)) {
            return false;
        }
    }
    return true;
}

Result unknownMember(QStringView member)
{
    return Result::failure(QStringLiteral("miembro desconocido: %1").arg(member));
}

// A whole number given as a 16-bit integer or a double.
std::optional<int> wholeNumber(const Variant& v)
{
    if (v.isInt16()) {
        return v.toInt16();
    }
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e9) {
            return int(d);
        }
    }
    return std::nullopt;
}

// The argument given by name, or at `position` among the positional ones.
template <std::size_t N>
const Variant* argument(std::span<const Variant> args, std::span<const NamedArg> named, const char (&name)[N],
                        std::size_t position)
{
    for (const NamedArg& n : named) {
        if (is(n.name, name)) {
            return &n.value;
        }
    }
    if (position < args.size() && !args[position].isEmpty()) {
        return &args[position];
    }
    return nullptr;
}

// What every object of one instance shares: whether it still runs, its
// alerts setting and its open workbooks.
struct Instance
{
    bool running = true;
    bool displayAlerts = true;
    int sheetsInNewWorkbook = kNewWorkbookSheets;
    std::vector<std::shared_ptr<Workbook>> books;
    std::shared_ptr<Workbook> active;
    std::weak_ptr<Object> application;
    // The worksheet object handed out last: the run reaches the same
    // worksheet call after call, and gets the same object back. Dropped at
    // quit and when the application object goes, which ends the cycle
    // object -> instance -> object.
    const Worksheet* lastSheet = nullptr;
    ObjectRef lastSheetObject;

    void close(const std::shared_ptr<Workbook>& book)
    {
        book->closed = true;
        books.erase(std::remove(books.begin(), books.end(), book), books.end());
        if (active == book) {
            active = books.empty() ? nullptr : books.back();
        }
    }
};
using InstanceRef = std::shared_ptr<Instance>;

// What the objects of one worksheet share: the instance, the workbook and
// the worksheet itself.
struct SheetContext
{
    InstanceRef inst;
    std::shared_ptr<Workbook> book;
    std::shared_ptr<Worksheet> sheet;
};
using SheetContextRef = std::shared_ptr<const SheetContext>;

Result ended()
{
    return Result::failure(QStringLiteral("la aplicación ya ha terminado"));
}

Result bookClosed()
{
    return Result::failure(QStringLiteral("el libro está cerrado"));
}

ObjectRef worksheetObject(const InstanceRef& inst, const std::shared_ptr<Workbook>& book,
                          const std::shared_ptr<Worksheet>& sheet);
ObjectRef worksheetsObject(const InstanceRef& inst, const std::shared_ptr<Workbook>& book);
ObjectRef workbookObject(const InstanceRef& inst, const std::shared_ptr<Workbook>& book);

// The worksheet of `book` at a 1-based position, or by name.
Result sheetByIndex(const InstanceRef& inst, const std::shared_ptr<Workbook>& book, const Variant& index)
{
    if (index.isText()) {
        for (const auto& sheet : book->sheets) {
            if (sheet->name.compare(index.text(), Qt::CaseInsensitive) == 0) {
                return Result::success(worksheetObject(inst, book, sheet));
            }
        }
        return Result::failure(QStringLiteral("no hay ninguna hoja %1").arg(index.text()));
    }
    const std::optional<int> n = wholeNumber(index);
    if (!n || *n < 1 || std::size_t(*n) > book->sheets.size()) {
        return Result::failure(QStringLiteral("no hay ninguna hoja en la posición %1").arg(index.describe()));
    }
    return Result::success(worksheetObject(inst, book, book->sheets[std::size_t(*n - 1)]));
}

// Font of a range: bold and palette colour of its cells.
class FontObject final : public Object
{
public:
    FontObject(SheetContextRef ctx, CellArea area) : m_ctx(std::move(ctx)), m_area(area) {}

    Result get(QStringView member, std::span<const Variant>) override
    {
        if (!alive()) {
            return ended();
        }
        const Cell* c = m_ctx->sheet->cell(m_area.firstRow, m_area.firstColumn);
        const CellStyle style = c ? m_ctx->book->styles[c->style] : CellStyle{};
        if (is(member, "Bold")) {
            return Result::success(Variant(style.bold));
        }
        if (is(member, "ColorIndex")) {
            return Result::success(
                Variant(std::int16_t(style.colorIndex == 0 ? kColorIndexAutomatic : style.colorIndex)));
        }
        return unknownMember(member);
    }

    Result set(QStringView member, const Variant& value) override
    {
        if (!alive()) {
            return ended();
        }
        if (is(member, "Bold")) {
            bool bold = false;
            if (value.isBool()) {
                bold = value.toBool();
            } else if (const auto n = wholeNumber(value)) {
                bold = *n != 0;
            } else {
                return Result::failure(QStringLiteral("Bold espera un valor lógico"));
            }
            return restyle([bold](CellStyle& s) { s.bold = bold; });
        }
        if (is(member, "ColorIndex")) {
            const auto n = wholeNumber(value);
            if (!n || !((*n >= 1 && *n <= kPaletteColours) || *n == kColorIndexAutomatic
                        || *n == kColorIndexNone)) {
                return Result::failure(QStringLiteral("índice de color no válido: %1").arg(value.describe()));
            }
            const std::uint8_t colour = *n > 0 ? std::uint8_t(*n) : 0;
            return restyle([colour](CellStyle& s) { s.colorIndex = colour; });
        }
        return unknownMember(member);
    }

    Result call(QStringView member, std::span<const Variant>, std::span<const NamedArg>) override
    {
        return alive() ? unknownMember(member) : ended();
    }

private:
    bool alive() const { return m_ctx->inst->running && !m_ctx->book->closed; }

    template <typename Change>
    Result restyle(Change change)
    {
        if (std::int64_t(m_area.rows()) * m_area.columns() > kMaxCellsPerCall) {
            return Result::failure(QStringLiteral("demasiadas celdas para dar formato"));
        }
        // Cells sharing a style get the same new one: remember the last pair.
        int lastFrom = -1;
        std::uint8_t lastTo = 0;
        for (int r = m_area.firstRow; r <= m_area.lastRow; ++r) {
            for (int c = m_area.firstColumn; c <= m_area.lastColumn; ++c) {
                Cell* cell = m_ctx->sheet->cell(r, c, true);
                if (cell->style != lastFrom) {
                    CellStyle s = m_ctx->book->styles[cell->style];
                    change(s);
                    lastFrom = cell->style;
                    lastTo = m_ctx->book->styleIndex(s);
                }
                cell->style = lastTo;
            }
        }
        return Result::success();
    }

    SheetContextRef m_ctx;
    CellArea m_area;
};

// A range of cells of a worksheet; `wholeColumns` when it stands for entire
// columns (as from entirecolumn), which is what AutoFit works on.
class RangeObject final : public Object
{
public:
    RangeObject(SheetContextRef ctx, CellArea area, bool wholeColumns)
        : m_ctx(std::move(ctx)), m_area(area), m_wholeColumns(wholeColumns)
    {
    }

    Result get(QStringView member, std::span<const Variant>) override
    {
        if (!alive()) {
            return ended();
        }
        if (is(member, "Font")) {
            return Result::success(ObjectRef(std::make_shared<FontObject>(m_ctx, m_area)));
        }
        if (is(member, "EntireColumn")) {
            const CellArea columns{0, m_area.firstColumn, kMaxRows - 1, m_area.lastColumn};
            return Result::success(
                ObjectRef(std::make_shared<RangeObject>(m_ctx, columns, true)));
        }
        if (is(member, "Value")) {
            const Cell* c = m_ctx->sheet->cell(m_area.firstRow, m_area.firstColumn);
            if (!c || c->kind == CellKind::Blank) {
                return Result::success();
            }
            if (c->kind == CellKind::Number) {
                return Result::success(Variant(c->number));
            }
            return Result::success(Variant(m_ctx->book->strings.text(c->text).toString()));
        }
        if (is(member, "MergeCells")) {
            return Result::success(Variant(std::any_of(m_ctx->sheet->merged.begin(), m_ctx->sheet->merged.end(),
                                                       [&](const CellArea& a) { return a == m_area; })));
        }
        if (is(member, "ColumnWidth")) {
            const std::uint16_t w = m_ctx->sheet->widths[std::size_t(m_area.firstColumn)];
            return Result::success(Variant(w == 0 ? 8.43 : w / 256.0));
        }
        return unknownMember(member);
    }

    Result set(QStringView member, const Variant& value) override
    {
        if (!alive()) {
            return ended();
        }
        if (is(member, "Value")) {
            return setValue(value);
        }
        return unknownMember(member);
    }

    Result call(QStringView member, std::span<const Variant>, std::span<const NamedArg>) override
    {
        if (!alive()) {
            return ended();
        }
        if (is(member, "Merge")) {
            return merge();
        }
        if (is(member, "AutoFit")) {
            if (!m_wholeColumns) {
                return Result::failure(QStringLiteral("AutoFit solo se aplica a columnas enteras"));
            }
            bool boldStyles[256] = {};
            for (std::size_t s = 0; s < m_ctx->book->styles.size(); ++s) {
                boldStyles[s] = m_ctx->book->styles[s].bold;
            }
            autofitColumns(*m_ctx->sheet, m_ctx->book->strings, boldStyles, m_area.firstColumn, m_area.lastColumn);
            return Result::success();
        }
        return unknownMember(member);
    }

private:
    bool alive() const { return m_ctx->inst->running && !m_ctx->book->closed; }

    // Value: a text stays a text, whatever it looks like; a number stays a
    // number; empty clears the cells' values and keeps their formats.
    Result setValue(const Variant& value)
    {
        Cell proto;
        if (value.isText()) {
            const QString& text = std::get<QString>(value.value());
            if (text.size() > kMaxCellChars) {
                return Result::failure(QStringLiteral("el texto tiene más de 32767 caracteres"));
            }
            proto.kind = CellKind::Text;
            proto.text = m_ctx->book->strings.add(text);
        } else if (value.isDouble() || value.isInt16()) {
            const double d = value.toDouble();
            if (!std::isfinite(d)) {
                return Result::failure(QStringLiteral("el número no es finito"));
            }
            proto.kind = CellKind::Number;
            proto.number = d;
        } else if (value.isEmpty()) {
            proto.kind = CellKind::Blank;
        } else {
            return Result::failure(QStringLiteral("tipo de valor no admitido: %1").arg(value.describe()));
        }
        if (proto.kind != CellKind::Blank
            && std::int64_t(m_area.rows()) * m_area.columns() > kMaxCellsPerCall) {
            return Result::failure(QStringLiteral("demasiadas celdas para un valor"));
        }
        for (int r = m_area.firstRow; r <= m_area.lastRow; ++r) {
            if (proto.kind == CellKind::Blank) {
                clearRow(r);
                continue;
            }
            for (int c = m_area.firstColumn; c <= m_area.lastColumn; ++c) {
                Cell* cell = m_ctx->sheet->cell(r, c, true);
                cell->kind = proto.kind;
                if (proto.kind == CellKind::Text) {
                    cell->text = proto.text;
                } else {
                    cell->number = proto.number;
                }
            }
        }
        return Result::success();
    }

    // Turns the values of this range's cells in row `r` to blanks; cells
    // without a style of their own go altogether.
    void clearRow(int r)
    {
        if (std::size_t(r) >= m_ctx->sheet->rows.size()) {
            return;
        }
        auto& cells = m_ctx->sheet->rows[std::size_t(r)];
        for (Cell& c : cells) {
            if (c.column >= m_area.firstColumn && c.column <= m_area.lastColumn) {
                c.kind = CellKind::Blank;
            }
        }
        cells.erase(std::remove_if(cells.begin(), cells.end(),
                                   [](const Cell& c) { return c.kind == CellKind::Blank && c.style == 0; }),
                    cells.end());
    }

    // Merge: one merged area over the range and every merged area it
    // touches; only the top-left cell keeps its value, as in the
    // application with its alerts off.
    Result merge()
    {
        if (m_area.isSingleCell()) {
            return Result::success();
        }
        CellArea area = m_area;
        for (bool grown = true; grown;) {
            grown = false;
            for (const CellArea& a : m_ctx->sheet->merged) {
                if (a.overlaps(area) && !(a.firstRow >= area.firstRow && a.lastRow <= area.lastRow
                                          && a.firstColumn >= area.firstColumn && a.lastColumn <= area.lastColumn)) {
                    area = {std::min(a.firstRow, area.firstRow), std::min(a.firstColumn, area.firstColumn),
                            std::max(a.lastRow, area.lastRow), std::max(a.lastColumn, area.lastColumn)};
                    grown = true;
                }
            }
        }
        if (std::int64_t(area.rows()) * area.columns() > kMaxCellsPerCall) {
            return Result::failure(QStringLiteral("demasiadas celdas para combinar"));
        }
        auto& merged = m_ctx->sheet->merged;
        merged.erase(std::remove_if(merged.begin(), merged.end(),
                                    [&](const CellArea& a) { return a.overlaps(area); }),
                     merged.end());
        merged.push_back(area);
        for (int r = area.firstRow; r <= area.lastRow && std::size_t(r) < m_ctx->sheet->rows.size(); ++r) {
            auto& cells = m_ctx->sheet->rows[std::size_t(r)];
            for (Cell& c : cells) {
                if (c.column >= area.firstColumn && c.column <= area.lastColumn
                    && !(r == area.firstRow && c.column == area.firstColumn)) {
                    c.kind = CellKind::Blank;
                }
            }
        }
        return Result::success();
    }

    SheetContextRef m_ctx;
    CellArea m_area;
    bool m_wholeColumns;
};

// Page set-up of a worksheet: centring across the page.
class PageSetupObject final : public Object
{
public:
    explicit PageSetupObject(SheetContextRef ctx) : m_ctx(std::move(ctx)) {}

    Result get(QStringView member, std::span<const Variant>) override
    {
        if (!alive()) {
            return ended();
        }
        if (is(member, "CenterHorizontally")) {
            return Result::success(Variant(m_ctx->sheet->centerHorizontally));
        }
        return unknownMember(member);
    }

    Result set(QStringView member, const Variant& value) override
    {
        if (!alive()) {
            return ended();
        }
        if (is(member, "CenterHorizontally")) {
            if (value.isBool()) {
                m_ctx->sheet->centerHorizontally = value.toBool();
            } else if (const auto n = wholeNumber(value)) {
                m_ctx->sheet->centerHorizontally = *n != 0;
            } else {
                return Result::failure(QStringLiteral("CenterHorizontally espera un valor lógico"));
            }
            return Result::success();
        }
        return unknownMember(member);
    }

    Result call(QStringView member, std::span<const Variant>, std::span<const NamedArg>) override
    {
        return alive() ? unknownMember(member) : ended();
    }

private:
    bool alive() const { return m_ctx->inst->running && !m_ctx->book->closed; }

    SheetContextRef m_ctx;
};

// One worksheet: its name, its cells and ranges, its page set-up, and its
// place among the workbook's worksheets.
class WorksheetObject final : public Object
{
public:
    explicit WorksheetObject(SheetContextRef ctx) : m_ctx(std::move(ctx)) {}

    const std::shared_ptr<Workbook>& book() const { return m_ctx->book; }
    const std::shared_ptr<Worksheet>& sheet() const { return m_ctx->sheet; }

    Result get(QStringView member, std::span<const Variant> index) override
    {
        if (!alive()) {
            return ended();
        }
        if (is(member, "Range")) {
            return range(index);
        }
        if (is(member, "Cells")) {
            return cells(index);
        }
        if (is(member, "Name")) {
            return Result::success(Variant(m_ctx->sheet->name));
        }
        if (is(member, "PageSetup")) {
            return Result::success(ObjectRef(std::make_shared<PageSetupObject>(m_ctx)));
        }
        if (is(member, "Index")) {
            return Result::success(Variant(std::int16_t(m_ctx->book->indexOf(m_ctx->sheet.get()) + 1)));
        }
        if (is(member, "Application")) {
            return Result::success(ObjectRef(m_ctx->inst->application.lock()));
        }
        return unknownMember(member);
    }

    Result set(QStringView member, const Variant& value) override
    {
        if (!alive()) {
            return ended();
        }
        if (is(member, "Name")) {
            if (!value.isText()) {
                return Result::failure(QStringLiteral("el nombre de la hoja debe ser un texto"));
            }
            const QString why = sheetNameRefusal(value.text(), m_ctx->book->namesExcept(m_ctx->sheet.get()));
            if (!why.isEmpty()) {
                return Result::failure(why);
            }
            m_ctx->sheet->name = value.text();
            return Result::success();
        }
        return unknownMember(member);
    }

    Result call(QStringView member, std::span<const Variant> args, std::span<const NamedArg> named) override
    {
        if (!alive()) {
            return ended();
        }
        if (is(member, "Move")) {
            return move(args, named);
        }
        if (is(member, "Activate") || is(member, "Select")) {
            m_ctx->book->active = m_ctx->sheet.get();
            return Result::success();
        }
        return unknownMember(member);
    }

private:
    bool alive() const { return m_ctx->inst->running && !m_ctx->book->closed; }

    Result rangeOf(CellArea area, bool wholeColumns = false)
    {
        return Result::success(
            ObjectRef(std::make_shared<RangeObject>(m_ctx, area, wholeColumns)));
    }

    // range("A1"), range("A1:B2"), range("A1", "B2").
    Result range(std::span<const Variant> index)
    {
        const QString* first = index.empty() ? nullptr : std::get_if<QString>(&index[0].value());
        const QString* second = index.size() == 2 ? std::get_if<QString>(&index[1].value()) : nullptr;
        if (!first || index.size() > 2 || (index.size() == 2 && !second)) {
            return Result::failure(QStringLiteral("range espera una o dos direcciones"));
        }
        const std::optional<CellArea> a = parseArea(*first);
        const std::optional<CellArea> b = second ? parseArea(*second) : a;
        if (!a || !b) {
            return Result::failure(QStringLiteral("dirección no válida: %1").arg(*(a ? second : first)));
        }
        return rangeOf(CellArea{std::min(a->firstRow, b->firstRow), std::min(a->firstColumn, b->firstColumn),
                                std::max(a->lastRow, b->lastRow), std::max(a->lastColumn, b->lastColumn)});
    }

    // cells: every cell of the worksheet; cells(row, column): one cell.
    Result cells(std::span<const Variant> index)
    {
        if (index.empty()) {
            return rangeOf(CellArea{0, 0, kMaxRows - 1, kMaxColumns - 1});
        }
        const std::optional<int> row = wholeNumber(index[0]);
        const std::optional<int> col = index.size() > 1 ? wholeNumber(index[1]) : std::optional<int>(1);
        if (index.size() > 2 || !row || !col || *row < 1 || *row > kMaxRows || *col < 1 || *col > kMaxColumns) {
            return Result::failure(QStringLiteral("celda fuera de la hoja"));
        }
        return rangeOf(CellArea{*row - 1, *col - 1, *row - 1, *col - 1});
    }

    // Move: before or after another worksheet of the same workbook; the
    // moved worksheet becomes the active one.
    Result move(std::span<const Variant> args, std::span<const NamedArg> named)
    {
        const Variant* before = argument(args, named, "Before", 0);
        const Variant* after = argument(args, named, "After", 1);
        if ((before == nullptr) == (after == nullptr)) {
            return Result::failure(QStringLiteral("Move espera Before o After"));
        }
        const auto* target = dynamic_cast<const WorksheetObject*>((before ? before : after)->object().get());
        if (!target || target->book() != m_ctx->book || target->book()->indexOf(target->sheet().get()) < 0) {
            return Result::failure(QStringLiteral("Move espera una hoja del mismo libro"));
        }
        auto& sheets = m_ctx->book->sheets;
        if (target->sheet() != m_ctx->sheet) {
            sheets.erase(sheets.begin() + m_ctx->book->indexOf(m_ctx->sheet.get()));
            const int at = m_ctx->book->indexOf(target->sheet().get()) + (after ? 1 : 0);
            sheets.insert(sheets.begin() + at, m_ctx->sheet);
        }
        m_ctx->book->active = m_ctx->sheet.get();
        return Result::success();
    }

    SheetContextRef m_ctx;
};

// The worksheets of one workbook.
class WorksheetsObject final : public Object
{
public:
    WorksheetsObject(InstanceRef inst, std::shared_ptr<Workbook> book)
        : m_inst(std::move(inst)), m_book(std::move(book))
    {
    }

    Result get(QStringView member, std::span<const Variant> index) override
    {
        if (!alive()) {
            return ended();
        }
        if (is(member, "Count")) {
            return Result::success(Variant(std::int16_t(m_book->sheets.size())));
        }
        if (member.isEmpty() || is(member, "Item")) {
            if (index.size() != 1) {
                return Result::failure(QStringLiteral("falta la posición de la hoja"));
            }
            return sheetByIndex(m_inst, m_book, index[0]);
        }
        if (is(member, "Application")) {
            return Result::success(ObjectRef(m_inst->application.lock()));
        }
        return unknownMember(member);
    }

    Result set(QStringView member, const Variant&) override
    {
        return alive() ? unknownMember(member) : ended();
    }

    Result call(QStringView member, std::span<const Variant> args, std::span<const NamedArg> named) override
    {
        if (!alive()) {
            return ended();
        }
        if (is(member, "Add")) {
            return add(args, named);
        }
        if (is(member, "Item")) {
            return get(member, args);
        }
        return unknownMember(member);
    }

private:
    bool alive() const { return m_inst->running && !m_book->closed; }

    // Add: a new worksheet before the active one (or before or after the
    // worksheet given), named "HojaN", made the active one.
    Result add(std::span<const Variant> args, std::span<const NamedArg> named)
    {
        const Variant* before = argument(args, named, "Before", 0);
        const Variant* after = argument(args, named, "After", 1);
        if (before && after) {
            return Result::failure(QStringLiteral("Add admite Before o After, no ambos"));
        }
        auto& sheets = m_book->sheets;
        int at = std::max(0, m_book->indexOf(m_book->active));
        if (before || after) {
            const auto* target = dynamic_cast<const WorksheetObject*>((before ? before : after)->object().get());
            const int where = target && target->book() == m_book ? m_book->indexOf(target->sheet().get()) : -1;
            if (where < 0) {
                return Result::failure(QStringLiteral("Add espera una hoja del mismo libro"));
            }
            at = where + (after ? 1 : 0);
        }
        if (sheets.size() >= 0x7FFF) {
            return Result::failure(QStringLiteral("demasiadas hojas"));
        }
        auto sheet = std::make_shared<Worksheet>();
        sheet->name = m_book->takeNextName();
        sheets.insert(sheets.begin() + at, sheet);
        m_book->active = sheet.get();
        return Result::success(worksheetObject(m_inst, m_book, sheet));
    }

    InstanceRef m_inst;
    std::shared_ptr<Workbook> m_book;
};

// One open workbook.
class WorkbookObject final : public Object
{
public:
    WorkbookObject(InstanceRef inst, std::shared_ptr<Workbook> book)
        : m_inst(std::move(inst)), m_book(std::move(book))
    {
    }

    Result get(QStringView member, std::span<const Variant> index) override
    {
        if (!m_inst->running) {
            return ended();
        }
        if (m_book->closed) {
            return bookClosed();
        }
        if (is(member, "Worksheets") || is(member, "Sheets")) {
            if (index.empty()) {
                return Result::success(worksheetsObject(m_inst, m_book));
            }
            return sheetByIndex(m_inst, m_book, index[0]);
        }
        if (is(member, "ActiveSheet")) {
            const int at = m_book->indexOf(m_book->active);
            return at < 0 ? Result::failure(QStringLiteral("no hay hoja activa"))
                          : Result::success(worksheetObject(m_inst, m_book, m_book->sheets[std::size_t(at)]));
        }
        if (is(member, "Application")) {
            return Result::success(ObjectRef(m_inst->application.lock()));
        }
        return unknownMember(member);
    }

    Result set(QStringView member, const Variant&) override
    {
        if (!m_inst->running) {
            return ended();
        }
        return m_book->closed ? bookClosed() : unknownMember(member);
    }

    Result call(QStringView member, std::span<const Variant> args, std::span<const NamedArg> named) override
    {
        if (!m_inst->running) {
            return ended();
        }
        if (m_book->closed) {
            return bookClosed();
        }
        if (is(member, "SaveAs")) {
            const Variant* name = argument(args, named, "FileName", 0);
            if (!name || !name->isText() || name->text().trimmed().isEmpty()) {
                return Result::failure(QStringLiteral("SaveAs espera FileName"));
            }
            const QString path = QDir::cleanPath(QFileInfo(name->text()).absoluteFilePath());
            const SaveStatus saved = saveXls(*m_book, path, !m_inst->displayAlerts);
            return saved.ok() ? Result::success() : Result::failure(describe(saved));
        }
        if (is(member, "Close")) {
            m_inst->close(m_book);
            return Result::success();
        }
        if (is(member, "Activate")) {
            m_inst->active = m_book;
            return Result::success();
        }
        return unknownMember(member);
    }

private:
    InstanceRef m_inst;
    std::shared_ptr<Workbook> m_book;
};

// The instance's open workbooks.
class WorkbooksObject final : public Object
{
public:
    explicit WorkbooksObject(InstanceRef inst) : m_inst(std::move(inst)) {}

    Result get(QStringView member, std::span<const Variant> index) override
    {
        if (!m_inst->running) {
            return ended();
        }
        if (is(member, "Count")) {
            return Result::success(Variant(std::int16_t(m_inst->books.size())));
        }
        if (member.isEmpty() || is(member, "Item")) {
            const std::optional<int> n = index.size() == 1 ? wholeNumber(index[0]) : std::nullopt;
            if (!n || *n < 1 || std::size_t(*n) > m_inst->books.size()) {
                return Result::failure(QStringLiteral("no hay ningún libro en esa posición"));
            }
            return Result::success(workbookObject(m_inst, m_inst->books[std::size_t(*n - 1)]));
        }
        return unknownMember(member);
    }

    Result set(QStringView member, const Variant&) override
    {
        return m_inst->running ? unknownMember(member) : ended();
    }

    Result call(QStringView member, std::span<const Variant>, std::span<const NamedArg>) override
    {
        if (!m_inst->running) {
            return ended();
        }
        if (is(member, "Add")) {
            auto book = Workbook::create(m_inst->sheetsInNewWorkbook);
            m_inst->books.push_back(book);
            m_inst->active = book;
            return Result::success(workbookObject(m_inst, book));
        }
        return unknownMember(member);
    }

private:
    InstanceRef m_inst;
};

// The application: its workbooks, the active one's worksheets, alerts, quit.
class ApplicationObject final : public Object
{
public:
    explicit ApplicationObject(InstanceRef inst) : m_inst(std::move(inst)) {}
    ~ApplicationObject() override { m_inst->lastSheetObject.reset(); }

    Result get(QStringView member, std::span<const Variant> index) override
    {
        if (!m_inst->running) {
            return ended();
        }
        if (is(member, "Worksheets") || is(member, "Sheets")) {
            if (!m_inst->active) {
                return Result::failure(QStringLiteral("no hay ningún libro activo"));
            }
            if (index.empty()) {
                return Result::success(worksheetsObject(m_inst, m_inst->active));
            }
            return sheetByIndex(m_inst, m_inst->active, index[0]);
        }
        if (is(member, "Workbooks")) {
            return Result::success(ObjectRef(std::make_shared<WorkbooksObject>(m_inst)));
        }
        if (is(member, "ActiveWorkbook")) {
            if (!m_inst->active) {
                return Result::failure(QStringLiteral("no hay ningún libro activo"));
            }
            return Result::success(workbookObject(m_inst, m_inst->active));
        }
        if (is(member, "Application")) {
            return Result::success(ObjectRef(m_inst->application.lock()));
        }
        if (is(member, "DisplayAlerts")) {
            return Result::success(Variant(m_inst->displayAlerts));
        }
        if (is(member, "SheetsInNewWorkbook")) {
            return Result::success(Variant(std::int16_t(m_inst->sheetsInNewWorkbook)));
        }
        return unknownMember(member);
    }

    Result set(QStringView member, const Variant& value) override
    {
        if (!m_inst->running) {
            return ended();
        }
        if (is(member, "DisplayAlerts")) {
            if (!value.isBool()) {
                return Result::failure(QStringLiteral("DisplayAlerts espera un valor lógico"));
            }
            m_inst->displayAlerts = value.toBool();
            return Result::success();
        }
        if (is(member, "SheetsInNewWorkbook")) {
            const auto n = wholeNumber(value);
            if (!n || *n < 1 || *n > 255) {
                return Result::failure(QStringLiteral("SheetsInNewWorkbook va de 1 a 255"));
            }
            m_inst->sheetsInNewWorkbook = *n;
            return Result::success();
        }
        return unknownMember(member);
    }

    Result call(QStringView member, std::span<const Variant>, std::span<const NamedArg>) override
    {
        if (!m_inst->running) {
            return ended();
        }
        if (is(member, "Quit")) {
            // Ends the instance: its workbooks close unsaved, every object fails from now on.
            while (!m_inst->books.empty()) {
                m_inst->close(m_inst->books.back());
            }
            m_inst->lastSheetObject.reset();
            m_inst->running = false;
            return Result::success();
        }
        return unknownMember(member);
    }

private:
    InstanceRef m_inst;
};

ObjectRef worksheetObject(const InstanceRef& inst, const std::shared_ptr<Workbook>& book,
                          const std::shared_ptr<Worksheet>& sheet)
{
    if (inst->lastSheet == sheet.get() && inst->lastSheetObject) {
        return inst->lastSheetObject;
    }
    ObjectRef made = std::make_shared<WorksheetObject>(
        std::make_shared<const SheetContext>(SheetContext{inst, book, sheet}));
    // Kept only while the application object lives: its end drops the cache.
    if (!inst->application.expired()) {
        inst->lastSheet = sheet.get();
        inst->lastSheetObject = made;
    }
    return made;
}

ObjectRef worksheetsObject(const InstanceRef& inst, const std::shared_ptr<Workbook>& book)
{
    return std::make_shared<WorksheetsObject>(inst, book);
}

ObjectRef workbookObject(const InstanceRef& inst, const std::shared_ptr<Workbook>& book)
{
    return std::make_shared<WorkbookObject>(inst, book);
}

} // namespace

ObjectRef newApplication()
{
    auto inst = std::make_shared<Instance>();
    auto app = std::make_shared<ApplicationObject>(inst);
    inst->application = app;
    return app;
}

} // namespace spreadsheet
