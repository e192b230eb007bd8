// The workbook model's rules of editing, without the by-name layer.
#include "spreadsheet/ColumnWidth.h"
#include "spreadsheet/Workbook.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

using namespace spreadsheet;

namespace {

CellArea at(const char* address)
{
    return *parseArea(QString::fromLatin1(address));
}

QString textAt(const Workbook& book, const Worksheet& sheet, int row, int column)
{
    const Cell* c = sheet.cell(row, column);
    return c && c->kind == CellKind::Text ? book.strings.text(c->text).toString() : QString();
}

QStringList names(const Workbook& book)
{
    QStringList out;
    for (const auto& s : book.sheets) {
        out << s->name;
    }
    return out;
}

} // namespace

TEST(WorkbookModel, EmptyTextLeavesOrMakesTheCellEmpty)
{
    auto book = Workbook::create(1);
    Worksheet& sheet = *book->sheets[0];
    // An empty text on a cell never written: no cell at all, and no text in the pool.
    EXPECT_EQ(book->setValue(sheet, at("A1"), QStringView(u"")), EditError::None);
    EXPECT_EQ(sheet.cell(0, 0), nullptr);
    EXPECT_EQ(book->strings.count(), 0U);
    // Over a text: the cell goes.
    ASSERT_EQ(book->setValue(sheet, at("B2"), QStringView(u"x")), EditError::None);
    EXPECT_EQ(book->setValue(sheet, at("B2"), QStringView(u"")), EditError::None);
    EXPECT_EQ(sheet.cell(1, 1), nullptr);
    // Over a bold number: the value goes, the bold format stays as a blank.
    ASSERT_EQ(book->setValue(sheet, at("C3"), 12.5), EditError::None);
    ASSERT_EQ(book->setBold(sheet, at("C3"), true), EditError::None);
    EXPECT_EQ(book->setValue(sheet, at("C3"), QStringView(u"")), EditError::None);
    ASSERT_NE(sheet.cell(2, 2), nullptr);
    EXPECT_EQ(sheet.cell(2, 2)->kind, CellKind::Blank);
    EXPECT_TRUE(book->styles[sheet.cell(2, 2)->style].bold);
    // A text of spaces is a text.
    EXPECT_EQ(book->setValue(sheet, at("D4"), QStringView(u" ")), EditError::None);
    EXPECT_EQ(textAt(*book, sheet, 3, 3), QStringLiteral(" "));
}

TEST(WorkbookModel, RefusedValuesChangeNothing)
{
    auto book = Workbook::create(1);
    Worksheet& sheet = *book->sheets[0];
    ASSERT_EQ(book->setValue(sheet, at("A1"), QStringView(u"keep")), EditError::None);
    struct Case
    {
        CellArea area;
        CellValue value;
        EditError why;
    };
    const QString tooLong(kMaxCellChars + 1, u'x');
    const Case cases[] = {
        {at("A1"), QStringView(tooLong), EditError::TextTooLong},
        {at("A1"), std::numeric_limits<double>::infinity(), EditError::NumberNotFinite},
        {at("A1"), std::numeric_limits<double>::quiet_NaN(), EditError::NumberNotFinite},
        {at("A1:IV65536"), QStringView(u"x"), EditError::TooManyCells},
        {at("A1:IV65536"), 1.0, EditError::TooManyCells},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(book->setValue(sheet, c.area, c.value), c.why);
        EXPECT_EQ(textAt(*book, sheet, 0, 0), QStringLiteral("keep"));
    }
    EXPECT_EQ(book->setBold(sheet, at("A1:IV65536"), true), EditError::TooManyCells);
    EXPECT_EQ(book->styles.size(), 1U);
    // Emptying the whole sheet is allowed: it touches only the cells there are.
    EXPECT_EQ(book->setValue(sheet, at("A1:IV65536"), std::monostate{}), EditError::None);
    EXPECT_EQ(sheet.cell(0, 0), nullptr);
}

TEST(WorkbookModel, StylesAreSharedAndCombined)
{
    auto book = Workbook::create(1);
    Worksheet& sheet = *book->sheets[0];
    ASSERT_EQ(book->setBold(sheet, at("A3:H3"), true), EditError::None);
    ASSERT_EQ(book->setColour(sheet, at("D1"), 5), EditError::None);
    ASSERT_EQ(book->setBold(sheet, at("D1"), true), EditError::None);
    // Plain, bold, blue and bold blue, the headings sharing one.
    ASSERT_EQ(book->styles.size(), 4U);
    EXPECT_EQ(sheet.cell(2, 0)->style, sheet.cell(2, 7)->style);
    EXPECT_EQ(book->styles[sheet.cell(0, 3)->style], (CellStyle{true, 5}));
    ASSERT_EQ(book->setBold(sheet, at("D1"), false), EditError::None);
    EXPECT_EQ(book->styles[sheet.cell(0, 3)->style], (CellStyle{false, 5}));
}

TEST(WorkbookModel, MergeTakesInTheAreasItTouchesAndKeepsTheTopLeftValue)
{
    auto book = Workbook::create(1);
    Worksheet& sheet = *book->sheets[0];
    for (const char* cell : {"D1", "E1", "G1", "B2"}) {
        ASSERT_EQ(book->setValue(sheet, at(cell), QStringView(QString::fromLatin1(cell))), EditError::None);
    }
    ASSERT_EQ(book->merge(sheet, at("D1:G1")), EditError::None);
    EXPECT_EQ(sheet.merged, (std::vector<CellArea>{at("D1:G1")}));
    EXPECT_EQ(textAt(*book, sheet, 0, 3), QStringLiteral("D1"));
    EXPECT_EQ(sheet.cell(0, 4)->kind, CellKind::Blank);
    EXPECT_EQ(sheet.cell(0, 6)->kind, CellKind::Blank);
    // An area overlapping D1:G1 grows into one merged area covering both.
    ASSERT_EQ(book->merge(sheet, at("B1:D2")), EditError::None);
    EXPECT_EQ(sheet.merged, (std::vector<CellArea>{at("B1:G2")}));
    EXPECT_EQ(sheet.cell(1, 1)->kind, CellKind::Blank);
    // A single cell merges nothing.
    ASSERT_EQ(book->merge(sheet, at("K9")), EditError::None);
    EXPECT_EQ(sheet.merged.size(), 1U);
    EXPECT_EQ(book->merge(sheet, at("A1:IV65536")), EditError::TooManyCells);
    EXPECT_EQ(sheet.merged, (std::vector<CellArea>{at("B1:G2")}));
}

TEST(WorkbookModel, RenameRefusesForAReasonAndKeepsTheName)
{
    auto book = Workbook::create(3);
    Worksheet& first = *book->sheets[0];
    EXPECT_EQ(book->rename(first, QStringLiteral("Cobros\tS.A.")), SheetNameRefusal::ControlCharacter);
    EXPECT_EQ(book->rename(first, QStringLiteral("HOJA2")), SheetNameRefusal::Taken);
    EXPECT_EQ(first.name, QStringLiteral("Hoja1"));
    // Its own name in other letters is not taken.
    EXPECT_EQ(book->rename(first, QStringLiteral("HOJA1")), SheetNameRefusal::None);
    EXPECT_EQ(first.name, QStringLiteral("HOJA1"));
}

TEST(WorkbookModel, AddAndMoveKeepTheOrderTheConversionReliesOn)
{
    auto book = Workbook::create(3);
    // Add goes where asked and becomes active; the next free HojaN names it.
    ASSERT_EQ(book->rename(*book->sheets[2], QStringLiteral("Hoja4")), SheetNameRefusal::None);
    const auto added = book->addSheet(0);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->name, QStringLiteral("Hoja5"));
    EXPECT_EQ(book->active, added.get());
    EXPECT_EQ(names(*book), (QStringList{"Hoja5", "Hoja1", "Hoja2", "Hoja4"}));
    // Moved after the last: it is last, the others keep their order.
    EXPECT_EQ(book->moveSheet(*added, *book->sheets[3], true), EditError::None);
    EXPECT_EQ(names(*book), (QStringList{"Hoja1", "Hoja2", "Hoja4", "Hoja5"}));
    EXPECT_EQ(book->moveSheet(*book->sheets[3], *book->sheets[0], false), EditError::None);
    EXPECT_EQ(names(*book), (QStringList{"Hoja5", "Hoja1", "Hoja2", "Hoja4"}));
    // Onto itself: nothing moves, it becomes active.
    EXPECT_EQ(book->moveSheet(*book->sheets[1], *book->sheets[1], true), EditError::None);
    EXPECT_EQ(book->active, book->sheets[1].get());
    // A worksheet of another workbook.
    auto other = Workbook::create(1);
    EXPECT_EQ(book->moveSheet(*book->sheets[0], *other->sheets[0], true), EditError::NotInWorkbook);
    EXPECT_EQ(names(*book), (QStringList{"Hoja5", "Hoja1", "Hoja2", "Hoja4"}));
}

TEST(WorkbookModel, AutofitCountsBoldTextsAndSkipsMergedCells)
{
    auto book = Workbook::create(1);
    Worksheet& sheet = *book->sheets[0];
    ASSERT_EQ(book->setValue(sheet, at("A1"), QStringView(u"Total importes")), EditError::None);
    ASSERT_EQ(book->setValue(sheet, at("B1"), QStringView(u"Total importes")), EditError::None);
    ASSERT_EQ(book->setBold(sheet, at("B1"), true), EditError::None);
    ASSERT_EQ(book->setValue(sheet, at("C2"), QStringView(QString(60, u'0'))), EditError::None);
    ASSERT_EQ(book->merge(sheet, at("C2:E2")), EditError::None);
    book->autofit(sheet, 0, 255);
    EXPECT_GT(sheet.widths[1], sheet.widths[0]);
    EXPECT_EQ(sheet.widths[2], 0); // only merged content: the default width
}

TEST(WorkbookModel, AutofitMeasuresEachTextAsAFreshWorkbookWould)
{
    // Texts met again by later fits, in another worksheet, bold where they
    // were regular and the other way round, and texts added after the first
    // fit: each column comes out as wide as in a workbook fitted only once.
    const QString texts[] = {u"Total importes"_s, u"W"_s, QString(40, u'i'), u"NÚÑEZ €"_s, u"Dos\nlíneas largas"_s};
    auto fill = [&](Workbook& book, Worksheet& sheet, int round) {
        for (int k = 0; k < 5; ++k) {
            const QString& text = texts[(k + round) % 5];
            ASSERT_EQ(book.setValue(sheet, {k, k, k, k}, QStringView(text)), EditError::None);
            ASSERT_EQ(book.setBold(sheet, {k, k, k, k}, (k + round) % 2 == 0), EditError::None);
        }
    };
    auto many = Workbook::create(4);
    for (int round = 0; round < 4; ++round) {
        fill(*many, *many->sheets[std::size_t(round)], round);
        many->autofit(*many->sheets[std::size_t(round)], 0, 255);
        auto once = Workbook::create(1);
        fill(*once, *once->sheets[0], round);
        once->autofit(*once->sheets[0], 0, 255);
        EXPECT_EQ(many->sheets[std::size_t(round)]->widths, once->sheets[0]->widths) << round;
    }
}

TEST(WorkbookModel, AStyleThatWouldNotFitIsRefusedBeforeAnyCellChanges)
{
    auto book = Workbook::create(1);
    Worksheet& sheet = *book->sheets[0];
    // Row 1000: two cells of two looks; making both blue needs two new ones.
    ASSERT_EQ(book->setValue(sheet, {1000, 0, 1000, 1}, 1.0), EditError::None);
    ASSERT_EQ(book->setBold(sheet, {1000, 1, 1000, 1}, true), EditError::None);
    // Then looks of number format, bold and colour until the table is full.
    for (int i = 0; book->styles.size() < kMaxStyles; ++i) {
        ASSERT_LT(i, 300);
        const int f = i % 100;
        const QString code = u"0."_s + QString(f % 15 + 1, u'0') + QString(f / 15, u'#');
        ASSERT_EQ(book->setNumberFormat(sheet, {i, 0, i, 0}, code), EditError::None) << i;
        if ((i / 100) % 2 == 1) {
            ASSERT_EQ(book->setBold(sheet, {i, 0, i, 0}, true), EditError::None) << i;
        }
        if (i >= 200) {
            ASSERT_EQ(book->setColour(sheet, {i, 0, i, 0}, 1), EditError::None) << i;
        }
    }
    const std::vector<CellStyle> before = book->styles;
    const std::uint8_t first = sheet.cell(1000, 0)->style;
    const std::uint8_t second = sheet.cell(1000, 1)->style;
    EXPECT_EQ(book->setColour(sheet, {1000, 0, 1000, 1}, 5), EditError::TooManyStyles);
    EXPECT_EQ(book->styles, before);
    EXPECT_EQ(sheet.cell(1000, 0)->style, first);
    EXPECT_EQ(sheet.cell(1000, 1)->style, second);
    // A refused new number format leaves no code behind.
    const std::size_t formats = book->numberFormats.size();
    EXPECT_NE(book->setNumberFormat(sheet, {1000, 0, 1000, 0}, QStringLiteral("0.000 \"x\"")), EditError::None);
    EXPECT_EQ(book->numberFormats.size(), formats);
    // A look the table holds already is still taken.
    EXPECT_EQ(book->setBold(sheet, {1000, 0, 1000, 0}, true), EditError::None);
    EXPECT_EQ(sheet.cell(1000, 0)->style, second);
}

TEST(WorkbookModel, AutofitMeasuresATotalAsItsNumberFormatShowsIt)
{
    auto book = Workbook::create(1);
    Worksheet& sheet = *book->sheets[0];
    ASSERT_EQ(book->setValue(sheet, {0, 2, 0, 2}, 1000000.04), EditError::None);
    ASSERT_EQ(book->setNumberFormat(sheet, {0, 2, 0, 2}, QStringLiteral("#,##0.00")), EditError::None);
    ASSERT_EQ(book->setValue(sheet, {0, 3, 0, 3}, 1000000.04), EditError::None);
    book->autofit(sheet, 2, 3);
    EXPECT_EQ(sheet.widths[2], widthForPixels(textPixels(u"1.000.000,04", false)));
    EXPECT_EQ(sheet.widths[3], widthForPixels(textPixels(u"1000000,04", false)));
    EXPECT_GT(sheet.widths[2], sheet.widths[3]);
}
