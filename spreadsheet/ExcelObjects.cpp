#include "spreadsheet/ExcelObjects.h"

#include "automation/Object.h"
#include "spreadsheet/CellAddress.h"
#include "spreadsheet/HeapGrowth.h"
#include "spreadsheet/Workbook.h"
#include "spreadsheet/XlsFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>

// The application's objects by member name. Each object is a thin table
// from member names to methods that coerce the arguments and call the
// workbook model (Workbook.h), where the rules of editing live.

namespace spreadsheet {

namespace {

using automation::NamedArg;
using automation::Object;
using automation::ObjectRef;
using automation::Result;
using automation::Variant;

// Worksheets that a new workbook comes with.
constexpr int kNewWorkbookSheets = 3;
// Colour index values that stand for the automatic colour.
constexpr int kColorIndexAutomatic = -4105;
constexpr int kColorIndexNone = -4142;

// A member's name as the tables hold it: ASCII, lowered when compiled, as
// UTF-16 code units padded with zeros, with the bit that letter case sets
// (0x20) marked for each letter.
struct MemberName
{
    static constexpr std::size_t kRoom = 24;
    char lower[kRoom] = {};
    char16_t units[kRoom] = {};
    char16_t caseBits[kRoom] = {};
    std::uint8_t size = 0;

    template <std::size_t N>
    constexpr MemberName(const char (&name)[N]) : size(std::uint8_t(N - 1))
    {
        static_assert(N - 1 < kRoom);
        for (std::size_t i = 0; i + 1 < N; ++i) {
            const char c = name[i];
            lower[i] = c >= 'A' && c <= 'Z' ? char(c + 32) : c;
            units[i] = char16_t(lower[i]);
            caseBits[i] = lower[i] >= 'a' && lower[i] <= 'z' ? u'\x20' : u'\0';
        }
    }
};

// Four UTF-16 code units from `p`, as one number.
[[gnu::always_inline]] inline std::uint64_t fourUnits(const void* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// True when `given` is the member `name`, letter case aside. Cheap on the
// hot path: a length check, then four code units at a time with the case
// bit of each letter set, against the lowered name. An ASCII letter matches
// only itself in either case that way; a name that does not match and holds
// other characters goes through the full comparison, which knows the other
// letters that fold to ASCII ones.
[[gnu::always_inline]] inline bool is(QStringView given, const MemberName& name)
{
    const qsizetype n = given.size();
    if (n != name.size) {
        return false;
    }
    const char16_t* g = given.utf16();
    qsizetype i = 0;
    bool same = true;
    for (; same && i + 4 <= n; i += 4) {
        same = (fourUnits(g + i) | fourUnits(name.caseBits + i)) == fourUnits(name.units + i);
    }
    for (; same && i < n; ++i) {
        same = char16_t(g[i] | name.caseBits[i]) == name.units[i];
    }
    if (same) {
        return true;
    }
    for (qsizetype k = 0; k < n; ++k) {
        if (g[k] >= 0x80) {
            return automation::isMember(given, QLatin1StringView(name.lower, name.size));
        }
    }
    return false;
}

Result unknownMember(QStringView member)
{
    return Result::failure(QStringLiteral("miembro desconocido: %1").arg(member));
}

Result outcome(EditError why)
{
    return why == EditError::None ? Result::success() : Result::failure(describe(why));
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

// A boolean given as one, or as a whole number (0 is false).
std::optional<bool> booleanValue(const Variant& v)
{
    if (v.isBool()) {
        return v.toBool();
    }
    if (const auto n = wholeNumber(v)) {
        return *n != 0;
    }
    return std::nullopt;
}

// The argument given by name, or at `position` among the positional ones.
const Variant* argument(std::span<const Variant> args, std::span<const NamedArg> named, const MemberName& name,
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

// The members of one object class: name and method, for reading, setting
// and calling. A null method means the member cannot be used that way.
template <typename T>
struct Member
{
    MemberName name;
    Result (T::*get)(std::span<const Variant> index) = nullptr;
    Result (T::*set)(const Variant& value) = nullptr;
    Result (T::*call)(std::span<const Variant> args, std::span<const NamedArg> named) = nullptr;
};

// What every object repeats: it answers only while it is alive (its
// instance runs, its workbook is open; else it fails with its refusal), and
// it looks its members up in its class's table; a member it does not have fails.
template <typename T>
class TableObject : public Object
{
public:
    Result get(QStringView member, std::span<const Variant> index) final
    {
        if (!self().alive()) {
            return self().refusal();
        }
        const Member<T>* m = find(member);
        return m && m->get ? (self().*(m->get))(index) : unknownMember(member);
    }
    Result set(QStringView member, const Variant& value) final
    {
        if (!self().alive()) {
            return self().refusal();
        }
        const Member<T>* m = find(member);
        return m && m->set ? (self().*(m->set))(value) : unknownMember(member);
    }
    Result call(QStringView member, std::span<const Variant> args, std::span<const NamedArg> named) final
    {
        if (!self().alive()) {
            return self().refusal();
        }
        const Member<T>* m = find(member);
        return m && m->call ? (self().*(m->call))(args, named) : unknownMember(member);
    }

private:
    T& self() { return static_cast<T&>(*this); }
    static const Member<T>* find(QStringView member)
    {
        for (const Member<T>& m : T::members()) {
            if (is(member, m.name)) {
                return &m;
            }
        }
        return nullptr;
    }
};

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

    // Closes `book` unsaved: it leaves the open workbooks, and its objects fail.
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

// Whether an object of `inst` and `book` (null for none) still answers.
inline bool aliveFor(const Instance& inst, const Workbook* book)
{
    return inst.running && !(book && book->closed);
}

// Why an object of `inst` no longer answers: the instance ended, or else
// its workbook was closed.
Result refusalFor(const Instance& inst)
{
    return !inst.running ? ended() : bookClosed();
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

// An object of one worksheet: alive while its instance runs and its workbook is open.
template <typename T>
class SheetPart : public TableObject<T>
{
public:
    explicit SheetPart(SheetContextRef ctx) : m_ctx(std::move(ctx)) { }
    bool alive() const { return aliveFor(*m_ctx->inst, m_ctx->book.get()); }
    Result refusal() const { return refusalFor(*m_ctx->inst); }

protected:
    Workbook& book() const { return *m_ctx->book; }
    Worksheet& sheet() const { return *m_ctx->sheet; }
    SheetContextRef m_ctx;
};

// Font of a range: bold and palette colour of its cells.
class FontObject final : public SheetPart<FontObject>
{
public:
    FontObject(SheetContextRef ctx, CellArea area) : SheetPart(std::move(ctx)), m_area(area) { }

    static std::span<const Member<FontObject>> members();
    // Makes this object the font of another range of the same worksheet.
    void reset(CellArea area) { m_area = area; }

private:
    CellStyle style() const
    {
        const Cell* c = sheet().cell(m_area.firstRow, m_area.firstColumn);
        return c ? book().styles[c->style] : CellStyle{};
    }
    Result bold(std::span<const Variant>) { return Result::success(Variant(style().bold)); }
    Result colorIndex(std::span<const Variant>)
    {
        const std::uint8_t c = style().colorIndex;
        return Result::success(Variant(std::int16_t(c == 0 ? kColorIndexAutomatic : c)));
    }
    Result setBold(const Variant& value)
    {
        const std::optional<bool> bold = booleanValue(value);
        if (!bold) {
            return Result::failure(QStringLiteral("Bold espera un valor lógico"));
        }
        return outcome(book().setBold(sheet(), m_area, *bold));
    }
    Result setColorIndex(const Variant& value)
    {
        const auto n = wholeNumber(value);
        if (!n || !((*n >= 1 && *n <= kPaletteColours) || *n == kColorIndexAutomatic || *n == kColorIndexNone)) {
            return Result::failure(QStringLiteral("índice de color no válido: %1").arg(value.describe()));
        }
        return outcome(book().setColour(sheet(), m_area, *n > 0 ? std::uint8_t(*n) : 0));
    }

    CellArea m_area;
};

std::span<const Member<FontObject>> FontObject::members()
{
    static constexpr Member<FontObject> table[] = {
        {"Bold", &FontObject::bold, &FontObject::setBold},
        {"ColorIndex", &FontObject::colorIndex, &FontObject::setColorIndex},
    };
    return table;
}

// A range of cells of a worksheet; `wholeColumns` when it stands for entire
// columns (as from entirecolumn), which is what AutoFit works on.
class RangeObject final : public SheetPart<RangeObject>
{
public:
    RangeObject(SheetContextRef ctx, CellArea area, bool wholeColumns)
        : SheetPart(std::move(ctx))
        , m_area(area)
        , m_wholeColumns(wholeColumns)
    {
    }

    static std::span<const Member<RangeObject>> members();
    // Makes this object another range of the same worksheet.
    void reset(CellArea area, bool wholeColumns)
    {
        m_area = area;
        m_wholeColumns = wholeColumns;
    }

private:
    Result font(std::span<const Variant>)
    {
        if (m_spareFont && m_spareFont.use_count() == 1) {
            m_spareFont->reset(m_area);
        } else {
            m_spareFont = std::make_shared<FontObject>(m_ctx, m_area);
        }
        return Result::success(ObjectRef(m_spareFont));
    }
    Result entireColumn(std::span<const Variant>)
    {
        const CellArea columns{0, m_area.firstColumn, kMaxRows - 1, m_area.lastColumn};
        return Result::success(ObjectRef(std::make_shared<RangeObject>(m_ctx, columns, true)));
    }
    Result value(std::span<const Variant>)
    {
        const Cell* c = sheet().cell(m_area.firstRow, m_area.firstColumn);
        if (!c || c->kind == CellKind::Blank) {
            return Result::success();
        }
        if (c->kind == CellKind::Number) {
            return Result::success(Variant(c->number));
        }
        return Result::success(Variant(book().strings.text(c->text).toString()));
    }
    Result mergeCells(std::span<const Variant>)
    {
        const auto& merged = sheet().merged;
        return Result::success(
            Variant(std::any_of(merged.begin(), merged.end(), [&](const CellArea& a) { return a == m_area; })));
    }
    // NumberFormat: the code of the first cell's number format.
    Result numberFormat(std::span<const Variant>)
    {
        const Cell* c = sheet().cell(m_area.firstRow, m_area.firstColumn);
        return Result::success(Variant(book().numberFormatCode(c ? book().styles[c->style].numberFormat : 0)));
    }
    Result setNumberFormat(const Variant& value)
    {
        if (!value.isText()) {
            return Result::failure(QStringLiteral("NumberFormat espera un texto"));
        }
        return outcome(book().setNumberFormat(sheet(), m_area, value.text()));
    }
    Result columnWidth(std::span<const Variant>)
    {
        const std::uint16_t w = sheet().widths[std::size_t(m_area.firstColumn)];
        return Result::success(Variant(w == 0 ? 8.43 : w / 256.0));
    }
    // Value: a text, a number (16-bit integer or double), or empty.
    Result setValue(const Variant& v)
    {
        if (v.isText()) {
            return outcome(book().setValue(sheet(), m_area, QStringView(std::get<QString>(v.value()))));
        }
        if (v.isDouble() || v.isInt16()) {
            return outcome(book().setValue(sheet(), m_area, v.toDouble()));
        }
        if (v.isEmpty()) {
            return outcome(book().setValue(sheet(), m_area, std::monostate{}));
        }
        return Result::failure(QStringLiteral("tipo de valor no admitido: %1").arg(v.describe()));
    }
    Result merge(std::span<const Variant>, std::span<const NamedArg>) { return outcome(book().merge(sheet(), m_area)); }
    Result autoFit(std::span<const Variant>, std::span<const NamedArg>)
    {
        if (!m_wholeColumns) {
            return Result::failure(QStringLiteral("AutoFit solo se aplica a columnas enteras"));
        }
        book().autofit(sheet(), m_area.firstColumn, m_area.lastColumn);
        return Result::success();
    }

    CellArea m_area;
    bool m_wholeColumns;
    // The font object handed out last, handed out again once no one else
    // holds it (see WorksheetObject::m_spareRange).
    std::shared_ptr<FontObject> m_spareFont;
};

std::span<const Member<RangeObject>> RangeObject::members()
{
    static constexpr Member<RangeObject> table[] = {
        {"Value", &RangeObject::value, &RangeObject::setValue},
        {"Font", &RangeObject::font},
        {"EntireColumn", &RangeObject::entireColumn},
        {"MergeCells", &RangeObject::mergeCells},
        {"ColumnWidth", &RangeObject::columnWidth},
        {"NumberFormat", &RangeObject::numberFormat, &RangeObject::setNumberFormat},
        {"Merge", nullptr, nullptr, &RangeObject::merge},
        {"AutoFit", nullptr, nullptr, &RangeObject::autoFit},
    };
    return table;
}

// Page set-up of a worksheet: centring across the page, orientation, the
// scale or the pages to fit to, the rows repeated on every page.
class PageSetupObject final : public SheetPart<PageSetupObject>
{
public:
    using SheetPart::SheetPart;

    static std::span<const Member<PageSetupObject>> members();

private:
    PageSetup& page() const { return sheet().page; }
    // A number of pages to fit to: a whole number of 1 on, or False for
    // as many as needed (0).
    static std::optional<std::uint16_t> pagesValue(const Variant& value)
    {
        if (value.isBool()) {
            return value.toBool() ? std::nullopt : std::optional<std::uint16_t>(0);
        }
        const auto n = wholeNumber(value);
        if (!n || *n < 1 || *n > kMaxPagesToFit) {
            return std::nullopt;
        }
        return std::uint16_t(*n);
    }
    static Variant pagesVariant(std::uint16_t pages)
    {
        return pages == 0 ? Variant(false) : Variant(std::int16_t(pages));
    }

    Result centerHorizontally(std::span<const Variant>) { return Result::success(Variant(page().centerHorizontally)); }
    Result setCenterHorizontally(const Variant& value)
    {
        const std::optional<bool> centre = booleanValue(value);
        if (!centre) {
            return Result::failure(QStringLiteral("CenterHorizontally espera un valor lógico"));
        }
        page().centerHorizontally = *centre;
        return Result::success();
    }
    Result orientation(std::span<const Variant>)
    {
        return Result::success(Variant(std::int16_t(page().landscape ? kLandscape : kPortrait)));
    }
    Result setOrientation(const Variant& value)
    {
        const auto n = wholeNumber(value);
        if (!n || (*n != kPortrait && *n != kLandscape)) {
            return Result::failure(QStringLiteral("Orientation espera xlPortrait (1) o xlLandscape (2)"));
        }
        page().landscape = *n == kLandscape;
        return Result::success();
    }
    // Zoom: the scale in per cent, or False when the printout is fitted to pages.
    Result zoom(std::span<const Variant>)
    {
        return Result::success(page().fitToPages ? Variant(false) : Variant(std::int16_t(page().zoom)));
    }
    Result setZoom(const Variant& value)
    {
        if (value.isBool() && !value.toBool()) {
            page().fitToPages = true;
            return Result::success();
        }
        const auto n = value.isBool() ? std::nullopt : wholeNumber(value);
        if (!n || *n < kMinZoom || *n > kMaxZoom) {
            return Result::failure(QStringLiteral("Zoom espera False o un porcentaje de 10 a 400"));
        }
        page().fitToPages = false;
        page().zoom = std::uint16_t(*n);
        return Result::success();
    }
    Result fitToPagesWide(std::span<const Variant>) { return Result::success(pagesVariant(page().fitPagesWide)); }
    Result setFitToPagesWide(const Variant& value)
    {
        const auto pages = pagesValue(value);
        if (!pages) {
            return Result::failure(QStringLiteral("FitToPagesWide espera False o un número de páginas"));
        }
        page().fitPagesWide = *pages;
        return Result::success();
    }
    Result fitToPagesTall(std::span<const Variant>) { return Result::success(pagesVariant(page().fitPagesTall)); }
    Result setFitToPagesTall(const Variant& value)
    {
        const auto pages = pagesValue(value);
        if (!pages) {
            return Result::failure(QStringLiteral("FitToPagesTall espera False o un número de páginas"));
        }
        page().fitPagesTall = *pages;
        return Result::success();
    }
    // PrintTitleRows: the rows printed at the top of every page, as "$1:$3";
    // an empty text for none.
    Result printTitleRows(std::span<const Variant>)
    {
        if (!page().hasTitleRows()) {
            return Result::success(Variant(QString()));
        }
        return Result::success(
            Variant(QStringLiteral("$%1:$%2").arg(page().titleFirstRow + 1).arg(page().titleLastRow + 1)));
    }
    Result setPrintTitleRows(const Variant& value)
    {
        if (!value.isText() && !value.isEmpty()) {
            return Result::failure(QStringLiteral("PrintTitleRows espera un texto"));
        }
        if (value.isEmpty() || value.text().isEmpty()) {
            page().titleFirstRow = page().titleLastRow = -1;
            return Result::success();
        }
        const std::optional<CellArea> rows = parseRows(value.text());
        if (!rows) {
            return Result::failure(QStringLiteral("filas no válidas: %1").arg(value.text()));
        }
        page().titleFirstRow = rows->firstRow;
        page().titleLastRow = rows->lastRow;
        return Result::success();
    }

    static constexpr int kPortrait = 1;  // xlPortrait
    static constexpr int kLandscape = 2; // xlLandscape
    static constexpr int kMinZoom = 10;
    static constexpr int kMaxZoom = 400;
    static constexpr int kMaxPagesToFit = 32767;
};

std::span<const Member<PageSetupObject>> PageSetupObject::members()
{
    static constexpr Member<PageSetupObject> table[] = {
        {"CenterHorizontally", &PageSetupObject::centerHorizontally, &PageSetupObject::setCenterHorizontally},
        {"Orientation", &PageSetupObject::orientation, &PageSetupObject::setOrientation},
        {"Zoom", &PageSetupObject::zoom, &PageSetupObject::setZoom},
        {"FitToPagesWide", &PageSetupObject::fitToPagesWide, &PageSetupObject::setFitToPagesWide},
        {"FitToPagesTall", &PageSetupObject::fitToPagesTall, &PageSetupObject::setFitToPagesTall},
        {"PrintTitleRows", &PageSetupObject::printTitleRows, &PageSetupObject::setPrintTitleRows},
    };
    return table;
}

// One worksheet: its name, its cells and ranges, its page set-up, and its
// place among the workbook's worksheets.
class WorksheetObject final : public SheetPart<WorksheetObject>
{
public:
    using SheetPart::SheetPart;

    const std::shared_ptr<Workbook>& workbook() const { return m_ctx->book; }
    const std::shared_ptr<Worksheet>& worksheet() const { return m_ctx->sheet; }

    static std::span<const Member<WorksheetObject>> members();

private:
    // A range object for `area`: the one handed out last when no one else
    // holds it any more, made anew otherwise. The run reaches a fresh cell
    // with every call and lets go of it at once, so a call costs no
    // allocation; an object a caller still holds is never changed.
    Result rangeOf(CellArea area)
    {
        if (m_spareRange && m_spareRange.use_count() == 1) {
            m_spareRange->reset(area, false);
        } else {
            m_spareRange = std::make_shared<RangeObject>(m_ctx, area, false);
        }
        return Result::success(ObjectRef(m_spareRange));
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
    Result name(std::span<const Variant>) { return Result::success(Variant(sheet().name)); }
    Result setName(const Variant& value)
    {
        if (!value.isText()) {
            return Result::failure(QStringLiteral("el nombre de la hoja debe ser un texto"));
        }
        const SheetNameRefusal why = book().rename(sheet(), value.text());
        return why == SheetNameRefusal::None ? Result::success() : Result::failure(describe(why));
    }
    Result pageSetup(std::span<const Variant>)
    {
        return Result::success(ObjectRef(std::make_shared<PageSetupObject>(m_ctx)));
    }
    Result index(std::span<const Variant>)
    {
        const std::optional<int> at = book().indexOf(&sheet());
        return at ? Result::success(Variant(std::int16_t(*at + 1)))
                  : Result::failure(QStringLiteral("la hoja ya no está en su libro"));
    }
    Result application(std::span<const Variant>) { return Result::success(ObjectRef(m_ctx->inst->application.lock())); }
    // Move: before or after another worksheet of the same workbook.
    Result move(std::span<const Variant> args, std::span<const NamedArg> named)
    {
        const Variant* before = argument(args, named, "Before", 0);
        const Variant* after = argument(args, named, "After", 1);
        if ((before == nullptr) == (after == nullptr)) {
            return Result::failure(QStringLiteral("Move espera Before o After"));
        }
        const auto* target = dynamic_cast<const WorksheetObject*>((before ? before : after)->object().get());
        if (!target || target->workbook() != m_ctx->book) {
            return Result::failure(QStringLiteral("Move espera una hoja del mismo libro"));
        }
        return outcome(book().moveSheet(sheet(), *target->worksheet(), after != nullptr));
    }
    Result activate(std::span<const Variant>, std::span<const NamedArg>)
    {
        book().active = &sheet();
        return Result::success();
    }

    std::shared_ptr<RangeObject> m_spareRange;
};

std::span<const Member<WorksheetObject>> WorksheetObject::members()
{
    static constexpr Member<WorksheetObject> table[] = {
        {"Range", &WorksheetObject::range},
        {"Cells", &WorksheetObject::cells},
        {"Name", &WorksheetObject::name, &WorksheetObject::setName},
        {"PageSetup", &WorksheetObject::pageSetup},
        {"Index", &WorksheetObject::index},
        {"Application", &WorksheetObject::application},
        {"Move", nullptr, nullptr, &WorksheetObject::move},
        {"Activate", nullptr, nullptr, &WorksheetObject::activate},
        {"Select", nullptr, nullptr, &WorksheetObject::activate},
    };
    return table;
}

// The worksheets of one workbook.
class WorksheetsObject final : public TableObject<WorksheetsObject>
{
public:
    WorksheetsObject(InstanceRef inst, std::shared_ptr<Workbook> book)
        : m_inst(std::move(inst))
        , m_book(std::move(book))
    {
    }
    bool alive() const { return aliveFor(*m_inst, m_book.get()); }
    // A closed workbook's collection fails as an ended application does.
    Result refusal() const { return ended(); }

    static std::span<const Member<WorksheetsObject>> members();

private:
    Result count(std::span<const Variant>) { return Result::success(Variant(std::int16_t(m_book->sheets.size()))); }
    Result item(std::span<const Variant> index)
    {
        if (index.size() != 1) {
            return Result::failure(QStringLiteral("falta la posición de la hoja"));
        }
        return sheetByIndex(m_inst, m_book, index[0]);
    }
    Result callItem(std::span<const Variant> args, std::span<const NamedArg>) { return item(args); }
    Result application(std::span<const Variant>) { return Result::success(ObjectRef(m_inst->application.lock())); }
    // Add: a new worksheet before the active one (or before or after the
    // worksheet given), named "HojaN", made the active one.
    Result add(std::span<const Variant> args, std::span<const NamedArg> named)
    {
        const Variant* before = argument(args, named, "Before", 0);
        const Variant* after = argument(args, named, "After", 1);
        if (before && after) {
            return Result::failure(QStringLiteral("Add admite Before o After, no ambos"));
        }
        int at = m_book->indexOf(m_book->active).value_or(0);
        if (before || after) {
            const auto* target = dynamic_cast<const WorksheetObject*>((before ? before : after)->object().get());
            const std::optional<int> where = target && target->workbook() == m_book
                                                 ? m_book->indexOf(target->worksheet().get())
                                                 : std::nullopt;
            if (!where) {
                return Result::failure(QStringLiteral("Add espera una hoja del mismo libro"));
            }
            at = *where + (after ? 1 : 0);
        }
        const std::shared_ptr<Worksheet> sheet = m_book->addSheet(at);
        if (!sheet) {
            return outcome(EditError::TooManySheets);
        }
        return Result::success(worksheetObject(m_inst, m_book, sheet));
    }

    InstanceRef m_inst;
    std::shared_ptr<Workbook> m_book;
};

std::span<const Member<WorksheetsObject>> WorksheetsObject::members()
{
    static constexpr Member<WorksheetsObject> table[] = {
        {"Count", &WorksheetsObject::count},
        {"", &WorksheetsObject::item},
        {"Item", &WorksheetsObject::item, nullptr, &WorksheetsObject::callItem},
        {"Application", &WorksheetsObject::application},
        {"Add", nullptr, nullptr, &WorksheetsObject::add},
    };
    return table;
}

// One open workbook.
class WorkbookObject final : public TableObject<WorkbookObject>
{
public:
    WorkbookObject(InstanceRef inst, std::shared_ptr<Workbook> book) : m_inst(std::move(inst)), m_book(std::move(book))
    {
    }
    bool alive() const { return aliveFor(*m_inst, m_book.get()); }
    Result refusal() const { return refusalFor(*m_inst); }

    static std::span<const Member<WorkbookObject>> members();

private:
    Result worksheets(std::span<const Variant> index)
    {
        return index.empty() ? Result::success(worksheetsObject(m_inst, m_book))
                             : sheetByIndex(m_inst, m_book, index[0]);
    }
    Result activeSheet(std::span<const Variant>)
    {
        const std::optional<int> at = m_book->indexOf(m_book->active);
        return !at ? Result::failure(QStringLiteral("no hay hoja activa"))
                   : Result::success(worksheetObject(m_inst, m_book, m_book->sheets[std::size_t(*at)]));
    }
    Result application(std::span<const Variant>) { return Result::success(ObjectRef(m_inst->application.lock())); }
    Result saveAs(std::span<const Variant> args, std::span<const NamedArg> named)
    {
        const Variant* name = argument(args, named, "FileName", 0);
        if (!name || !name->isText() || name->text().trimmed().isEmpty()) {
            return Result::failure(QStringLiteral("SaveAs espera FileName"));
        }
        const QString path = QDir::cleanPath(QFileInfo(name->text()).absoluteFilePath());
        const SaveStatus saved = saveXls(*m_book, path, !m_inst->displayAlerts);
        return saved.ok() ? Result::success() : Result::failure(describe(saved));
    }
    Result close(std::span<const Variant>, std::span<const NamedArg>)
    {
        m_inst->close(m_book);
        return Result::success();
    }
    Result activate(std::span<const Variant>, std::span<const NamedArg>)
    {
        m_inst->active = m_book;
        return Result::success();
    }

    InstanceRef m_inst;
    std::shared_ptr<Workbook> m_book;
};

std::span<const Member<WorkbookObject>> WorkbookObject::members()
{
    static constexpr Member<WorkbookObject> table[] = {
        {"Worksheets", &WorkbookObject::worksheets},
        {"Sheets", &WorkbookObject::worksheets},
        {"ActiveSheet", &WorkbookObject::activeSheet},
        {"Application", &WorkbookObject::application},
        {"SaveAs", nullptr, nullptr, &WorkbookObject::saveAs},
        {"Close", nullptr, nullptr, &WorkbookObject::close},
        {"Activate", nullptr, nullptr, &WorkbookObject::activate},
    };
    return table;
}

// The instance's open workbooks.
class WorkbooksObject final : public TableObject<WorkbooksObject>
{
public:
    explicit WorkbooksObject(InstanceRef inst) : m_inst(std::move(inst)) { }
    bool alive() const { return aliveFor(*m_inst, nullptr); }
    Result refusal() const { return refusalFor(*m_inst); }

    static std::span<const Member<WorkbooksObject>> members();

private:
    Result count(std::span<const Variant>) { return Result::success(Variant(std::int16_t(m_inst->books.size()))); }
    Result item(std::span<const Variant> index)
    {
        const std::optional<int> n = index.size() == 1 ? wholeNumber(index[0]) : std::nullopt;
        if (!n || *n < 1 || std::size_t(*n) > m_inst->books.size()) {
            return Result::failure(QStringLiteral("no hay ningún libro en esa posición"));
        }
        return Result::success(workbookObject(m_inst, m_inst->books[std::size_t(*n - 1)]));
    }
    Result add(std::span<const Variant>, std::span<const NamedArg>)
    {
        auto book = Workbook::create(m_inst->sheetsInNewWorkbook);
        m_inst->books.push_back(book);
        m_inst->active = book;
        return Result::success(workbookObject(m_inst, book));
    }

    InstanceRef m_inst;
};

std::span<const Member<WorkbooksObject>> WorkbooksObject::members()
{
    static constexpr Member<WorkbooksObject> table[] = {
        {"Count", &WorkbooksObject::count},
        {"", &WorkbooksObject::item},
        {"Item", &WorkbooksObject::item},
        {"Add", nullptr, nullptr, &WorkbooksObject::add},
    };
    return table;
}

// The application: its workbooks, the active one's worksheets, alerts, quit.
class ApplicationObject final : public TableObject<ApplicationObject>
{
public:
    explicit ApplicationObject(InstanceRef inst) : m_inst(std::move(inst)) { }
    ~ApplicationObject() override { m_inst->lastSheetObject.reset(); }
    bool alive() const { return aliveFor(*m_inst, nullptr); }
    Result refusal() const { return refusalFor(*m_inst); }

    static std::span<const Member<ApplicationObject>> members();

private:
    Result worksheets(std::span<const Variant> index)
    {
        if (!m_inst->active) {
            return Result::failure(QStringLiteral("no hay ningún libro activo"));
        }
        return index.empty() ? Result::success(worksheetsObject(m_inst, m_inst->active))
                             : sheetByIndex(m_inst, m_inst->active, index[0]);
    }
    Result workbooks(std::span<const Variant>)
    {
        return Result::success(ObjectRef(std::make_shared<WorkbooksObject>(m_inst)));
    }
    Result activeWorkbook(std::span<const Variant>)
    {
        if (!m_inst->active) {
            return Result::failure(QStringLiteral("no hay ningún libro activo"));
        }
        return Result::success(workbookObject(m_inst, m_inst->active));
    }
    Result application(std::span<const Variant>) { return Result::success(ObjectRef(m_inst->application.lock())); }
    Result displayAlerts(std::span<const Variant>) { return Result::success(Variant(m_inst->displayAlerts)); }
    Result setDisplayAlerts(const Variant& value)
    {
        if (!value.isBool()) {
            return Result::failure(QStringLiteral("DisplayAlerts espera un valor lógico"));
        }
        m_inst->displayAlerts = value.toBool();
        return Result::success();
    }
    Result sheetsInNewWorkbook(std::span<const Variant>)
    {
        return Result::success(Variant(std::int16_t(m_inst->sheetsInNewWorkbook)));
    }
    Result setSheetsInNewWorkbook(const Variant& value)
    {
        const auto n = wholeNumber(value);
        if (!n || *n < 1 || *n > 255) {
            return Result::failure(QStringLiteral("SheetsInNewWorkbook va de 1 a 255"));
        }
        m_inst->sheetsInNewWorkbook = *n;
        return Result::success();
    }
    // Quit: ends the instance; its workbooks close unsaved, every object fails from now on.
    Result quit(std::span<const Variant>, std::span<const NamedArg>)
    {
        while (!m_inst->books.empty()) {
            m_inst->close(m_inst->books.back());
        }
        m_inst->lastSheetObject.reset();
        m_inst->running = false;
        return Result::success();
    }

    InstanceRef m_inst;
};

std::span<const Member<ApplicationObject>> ApplicationObject::members()
{
    static constexpr Member<ApplicationObject> table[] = {
        {"Worksheets", &ApplicationObject::worksheets},
        {"Sheets", &ApplicationObject::worksheets},
        {"Workbooks", &ApplicationObject::workbooks},
        {"ActiveWorkbook", &ApplicationObject::activeWorkbook},
        {"Application", &ApplicationObject::application},
        {"DisplayAlerts", &ApplicationObject::displayAlerts, &ApplicationObject::setDisplayAlerts},
        {"SheetsInNewWorkbook", &ApplicationObject::sheetsInNewWorkbook, &ApplicationObject::setSheetsInNewWorkbook},
        {"Quit", nullptr, nullptr, &ApplicationObject::quit},
    };
    return table;
}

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
    prepareHeapForWorkbooks();
    auto inst = std::make_shared<Instance>();
    auto app = std::make_shared<ApplicationObject>(inst);
    inst->application = app;
    return app;
}

} // namespace spreadsheet
