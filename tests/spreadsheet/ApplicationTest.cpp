/*
 * Drives an embedded spreadsheet application through its object interface, where members are read,
 * set and called by name with Variant values. A test usually starts with startWithWorkbook, walks
 * from the application through worksheets to a range, font or page setup, changes something and
 * reads it back by the same path. A refused call gives a Result or bool that is false, and tests
 * of refusals then check that the earlier state is still there. Positions of sheets count from 1,
 * and the limits tested are those of a sheet of 65,536 rows and columns up to IV.
 */
#include "SpreadsheetTestSupport.h"

#include "automation/ClassRegistry.h"
#include "spreadsheet/EmbeddedExcel.h"

#include <gtest/gtest.h>

using namespace automation;
using namespace spreadsheet::testing;

namespace {

// Lists the sheets in their order in the workbook, so a single comparison checks names, order and
// count together.
QStringList names(const ObjectRef& app)
{
    QStringList out;
    for (int i = 1; i <= sheetCount(app); ++i) {
        out << sheetName(app, i);
    }
    return out;
}

// Gives back the Result rather than the object, so a test can also check that an address or a
// sheet position is refused.
Result rangeOf(const ObjectRef& app, int sheet, const char* address)
{
    return getPath(app, {{QLatin1StringView("worksheets"), {Variant(std::int16_t(sheet))}},
                         {QLatin1StringView("range"), {Variant(address)}}});
}

// An address that cannot be reached gives an empty Variant, the same as a cell without a value;
// where the refusal itself matters, rangeOf is the one to use.
Variant valueOf(const ObjectRef& app, int sheet, const char* address)
{
    const Result r = rangeOf(app, sheet, address);
    return r ? r.value.object()->get(u"Value").value : Variant();
}

} // namespace

TEST(EmbeddedExcel, RegistersAClassThatStartsButCannotBeAttached)
{
    ClassRegistry registry;
    registerEmbeddedExcel(registry);
    // Attaching looks for an instance that is already running, and registering the class does not
    // provide one.
    EXPECT_FALSE(registry.attach(QStringLiteral("Excel.Application")));
    // Class names match without letter case, and each start must make an application of its own,
    // as the comparison of the two objects shows.
    const Result first = registry.start(QStringLiteral("excel.application"));
    const Result second = registry.start(QStringLiteral("Excel.Application"));
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(first.value.object() && second.value.object());
    EXPECT_NE(first.value.object(), second.value.object());
    // A fresh instance has no workbook: its worksheets cannot be had yet.
    EXPECT_FALSE(first.value.object()->get(u"worksheets"));
    EXPECT_FALSE(first.value.object()->get(u"ActiveWorkbook"));
}

TEST(EmbeddedExcel, NewWorkbookHasThreeSpanishSheetsAndBecomesActive)
{
    const ObjectRef app = startWithWorkbook();
    ASSERT_TRUE(app);
    EXPECT_EQ(names(app), (QStringList{"Hoja1", "Hoja2", "Hoja3"}));
    // The collection's default member, Item, by position (16-bit or double) or by name.
    const ObjectRef sheets = app->get(u"worksheets").value.object();
    // A failed lookup turns into an empty name, so the comparison fails instead of dereferencing
    // an object that is not there.
    const auto nameOf = [](const Result& r) { return r ? r.value.object()->get(u"Name").value.text() : QString(); };
    EXPECT_EQ(nameOf(sheets->get(u"", std::vector<Variant>{Variant(std::int16_t(2))})), "Hoja2");
    EXPECT_EQ(nameOf(sheets->get(u"item", std::vector<Variant>{Variant(3.0)})), "Hoja3");
    EXPECT_EQ(nameOf(sheets->get(u"Item", std::vector<Variant>{Variant("HOJA1")})), "Hoja1");
    // A position must be a whole number: 3.0 is accepted above, but 2.5 is neither rounded nor
    // cut. Asking for an item without saying which one fails too.
    EXPECT_FALSE(sheets->get(u"", std::vector<Variant>{Variant(2.5)}));
    EXPECT_FALSE(sheets->get(u""));
    // Marks the first workbook, so that the same address read after adding a second one shows
    // which workbook worksheets stands for.
    ASSERT_TRUE(setValue(app, 1, "A1", Variant("primero")));

    // A second workbook becomes the active one: worksheets now means its sheets.
    ASSERT_TRUE(app->get(u"Workbooks").value.object()->call(u"add"));
    // The mark is not seen because the path now leads to the new workbook. The old one is still
    // there, as the count of 2 shows.
    EXPECT_FALSE(valueOf(app, 1, "A1").isText());
    EXPECT_EQ(app->get(u"workbooks").value.object()->get(u"Count").value.toInt16(), 2);
    // Application of the application is the application itself.
    EXPECT_EQ(app->get(u"Application").value.object(), app);
}

TEST(EmbeddedExcel, MemberNamesMatchWithoutLetterCase)
{
    const ObjectRef app = startWithWorkbook();
    // The collection and the range are spelled in unusual letter case as well, so each step of the
    // path is matched without case, not just the last.
    for (const char16_t* member : {u"Value", u"value", u"VALUE"}) {
        const Result r = getPath(app, {{QLatin1StringView("WORKSHEETS"), {Variant(std::int16_t(1))}},
                                       {QLatin1StringView("Range"), {Variant("b2")}}});
        ASSERT_TRUE(r);
        EXPECT_TRUE(r.value.object()->set(QStringView(member), Variant("x")));
    }
    const Result font = getPath(app, {{QLatin1StringView("worksheets"), {Variant(std::int16_t(1))}},
                                      {QLatin1StringView("range"), {Variant("B2")}},
                                      {QLatin1StringView("font")}});
    ASSERT_TRUE(font);
    // Written in one spelling and read back in another, which shows that both reach the same
    // property and not two separate ones.
    EXPECT_TRUE(font.value.object()->set(u"BOLD", Variant(true)));
    EXPECT_TRUE(font.value.object()->set(u"ColorIndex", Variant(std::int16_t(5))));
    EXPECT_TRUE(font.value.object()->get(u"bold").value.toBool());
    EXPECT_EQ(font.value.object()->get(u"colorindex").value.toInt16(), 5);
}

TEST(EmbeddedExcel, MemberNamesAgreeWithTheFullCaseInsensitiveComparison)
{
    // A name longer than four code units, so that both the groups of four
    // and the ones left over are compared: each spelling reaches the member
    // exactly when the full comparison says it is the member's name.
    const ObjectRef app = startWithWorkbook();
    ASSERT_TRUE(app);
    const QString member = QStringLiteral("SheetsInNewWorkbook");
    // The member has 19 code units: four groups of four and three left over. The list varies the
    // length by one either way, puts characters that are not letters in a letter's place, and
    // gives a name of the right length that is otherwise wrong. U+212A and U+017F fold to k and s,
    // so a comparison limited to ASCII could disagree with the full one.
    std::vector<QString> spellings = {member, member.toLower(), member.toUpper(), QStringLiteral("sHEETSiNnEWwORKBOOK"),
                                      member.chopped(1), member + u'k', QStringLiteral("SheetsInNewWorkboo@"),
                                      QStringLiteral("SheetsInNewWorkboo["), QStringLiteral("Sheets@InNewWorkboo"),
                                      QStringLiteral("SheetsInNewWorkbooK"), QString(19, u'x'),
                                      // Letters outside ASCII that fold to ASCII ones.
                                      QStringLiteral("SheetsInNewWorkboo") + QChar(0x212A),
                                      QChar(0x17F) + member.mid(1), QChar(0x17F) + member.mid(2)};
    // Each code unit in turn off by the letter case bit's neighbour.
    for (qsizetype i = 0; i < member.size(); ++i) {
        QString off = member;
        // Flipping the lowest bit turns S (0x53) into R (0x52), for example. With one wrong unit
        // at each position in turn, a comparison that skipped any position would accept a spelling
        // it must refuse.
        off[i] = QChar(char16_t(off[i].unicode() ^ 0x01));
        spellings.push_back(off);
    }
    for (const QString& given : spellings) {
        // The expected answer comes from isMember, not from a list written by hand, so the test
        // checks that the two ways of comparing agree.
        EXPECT_EQ(bool(app->get(given)), isMember(given, QLatin1StringView("SheetsInNewWorkbook")))
            << given.toStdString();
    }
    // Two fixed answers besides, so the test cannot pass with both comparisons wrong in the same
    // way.
    EXPECT_TRUE(app->get(u"sheetsinnewworkbook"));
    EXPECT_FALSE(app->get(u"sheetsinnewworkboo"));
}

TEST(EmbeddedExcel, RefusedSheetNamesLeaveTheOldName)
{
    const ObjectRef app = startWithWorkbook();
    // Gives the second sheet a name of its own, so that "COBROS" in the list below clashes with it
    // in all but letter case.
    ASSERT_TRUE(setName(app, 2, QStringLiteral("Cobros")));
    // The refused names are an empty one, one of 32 characters, one above the limit, those with a
    // forbidden character, those with an apostrophe at either end, names already used by sheets 2
    // and 3, the reserved name History, and names with a control character.
    const QString refused[] = {QString(),
                               QString(32, u'n'),
                               QStringLiteral("a:b"),
                               QStringLiteral("a\\b"),
                               QStringLiteral("a/b"),
                               QStringLiteral("a?b"),
                               QStringLiteral("a*b"),
                               QStringLiteral("a[b"),
                               QStringLiteral("a]b"),
                               QStringLiteral("'ab"),
                               QStringLiteral("ab'"),
                               QStringLiteral("COBROS"),
                               QStringLiteral("hoja3"),
                               QStringLiteral("History"),
                               QStringLiteral("ACME\tS.A."),
                               QStringLiteral("ACME") + QChar(u'\0')};
    for (const QString& name : refused) {
        EXPECT_FALSE(setName(app, 1, name)) << qPrintable(name);
        EXPECT_EQ(sheetName(app, 1), QStringLiteral("Hoja1")) << qPrintable(name);
    }
    // A worksheet may take its own name in another letter case.
    EXPECT_TRUE(setName(app, 2, QStringLiteral("COBROS")));
    // The limit of 31 counts characters, not bytes: 31 times ñ takes 62 bytes in UTF-8 and is
    // still accepted.
    EXPECT_TRUE(setName(app, 1, QString(31, u'ñ')));
    EXPECT_EQ(sheetName(app, 1), QString(31, u'ñ'));
    // A name is not an integer either.
    const Result sheet = getPath(app, {{QLatin1StringView("worksheets"), {Variant(std::int16_t(3))}}});
    EXPECT_FALSE(sheet.value.object()->set(u"Name", Variant(std::int16_t(7))));
    EXPECT_EQ(sheetName(app, 3), QStringLiteral("Hoja3"));
}

TEST(EmbeddedExcel, AddGoesBeforeTheActiveSheetAndMoveAfterPutsItLast)
{
    const ObjectRef app = startWithWorkbook();
    const ObjectRef sheets = app->get(u"worksheets").value.object();
    // Without arguments, Add places the sheet before the active one, here the first, and names it
    // with the next number, Hoja4.
    const Result added = sheets->call(u"Add");
    ASSERT_TRUE(added);
    EXPECT_EQ(names(app), (QStringList{"Hoja4", "Hoja1", "Hoja2", "Hoja3"}));
    // The new sheet is the active one: the next one goes before it.
    ASSERT_TRUE(sheets->call(u"Add"));
    EXPECT_EQ(names(app), (QStringList{"Hoja5", "Hoja4", "Hoja1", "Hoja2", "Hoja3"}));

    // Position 5 is Hoja3, the last sheet at this point, so moving after it means moving to the
    // end.
    const Result last = getPath(app, {{QLatin1StringView("worksheets"), {Variant(std::int16_t(5))}}});
    const NamedArg after{QStringLiteral("after"), last.value};
    // The object returned by Add still stands for Hoja4, although the second Add pushed that sheet
    // to position 2: a sheet object follows its sheet, not a position.
    ASSERT_TRUE(added.value.object()->call(u"Move", {}, std::span<const NamedArg>(&after, 1)));
    EXPECT_EQ(names(app), (QStringList{"Hoja5", "Hoja1", "Hoja2", "Hoja3", "Hoja4"}));

    // Move needs a worksheet of the same workbook; the order stays on failure.
    const NamedArg nothing{QStringLiteral("after"), Variant("Hoja1")};
    EXPECT_FALSE(added.value.object()->call(u"Move", {}, std::span<const NamedArg>(&nothing, 1)));
    // Without a target Move is refused as well, and the list below shows that neither failure
    // disturbed the order.
    EXPECT_FALSE(added.value.object()->call(u"Move"));
    EXPECT_EQ(names(app), (QStringList{"Hoja5", "Hoja1", "Hoja2", "Hoja3", "Hoja4"}));
}

TEST(EmbeddedExcel, PreparingSheetsInTurnFillsThePositionsInOrder)
{
    struct Case
    {
        int initial;
        QStringList expected;
    };
    // Starting with one sheet: the first append gives Hoja1, Hoja2 and position 1 becomes P1; the
    // second adds Hoja3 and position 2 becomes P2; the third adds Hoja4 and position 3 becomes P3.
    // One sheet more than was named remains. Starting with three, the three appended sheets remain
    // at the end.
    const Case cases[] = {
        {1, {"P1", "P2", "P3", "Hoja4"}},
        {3, {"P1", "P2", "P3", "Hoja4", "Hoja5", "Hoja6"}},
    };
    for (const Case& c : cases) {
        const ObjectRef app = startWithWorkbook(false, c.initial);
        for (int n = 1; n <= 3; ++n) {
            // Appending comes before naming, and the new sheet must go last: if it went in front,
            // the sheets already named would shift and the next name would land on the wrong one.
            ASSERT_TRUE(appendSheet(app));
            ASSERT_TRUE(setName(app, n, QStringLiteral("P%1").arg(n)));
        }
        EXPECT_EQ(names(app), c.expected) << c.initial;
    }
}

TEST(EmbeddedExcel, TextIsStoredAsGivenNeverAsNumberOrFormula)
{
    const ObjectRef app = startWithWorkbook();
    // Each text is one that typing into a spreadsheet could change: a formula, signed numbers,
    // leading zeros that would be lost, a decimal comma, a date, or 1E5 read as 100000. The single
    // blank must not become an empty cell either.
    const char* texts[] = {"=SUMA(A1:A2)", "+34", "-5", "@x", "000123", "123,45", "01/02/03", "1E5", " "};
    // All go into the same cell, so each one also has to replace the text before it.
    for (const char* text : texts) {
        ASSERT_TRUE(setValue(app, 1, "C7", Variant(text))) << text;
        const Variant back = valueOf(app, 1, "C7");
        EXPECT_TRUE(back.isText()) << text;
        EXPECT_EQ(back.text(), QString::fromUtf8(text));
    }
    // A number passed as a number stays one; the type of the Variant decides, not how the value
    // looks.
    ASSERT_TRUE(setValue(app, 1, "C8", Variant(123.45)));
    EXPECT_EQ(valueOf(app, 1, "C8"), Variant(123.45));
}

TEST(EmbeddedExcel, RefusedCallsFailAndChangeNothing)
{
    const ObjectRef app = startWithWorkbook();
    ASSERT_TRUE(setValue(app, 1, "A1", Variant("keep")));
    // One row and one column past the sheet: 65536 is the last row and IV the last column, and the
    // cell where they meet is written successfully further down.
    EXPECT_FALSE(rangeOf(app, 1, "A65537"));
    EXPECT_FALSE(rangeOf(app, 1, "IW1"));
    EXPECT_FALSE(rangeOf(app, 1, "nonsense"));
    // The workbook has three sheets, so 0 and 4 are the positions just outside.
    EXPECT_FALSE(getPath(app, {{QLatin1StringView("worksheets"), {Variant(std::int16_t(0))}}}));
    EXPECT_FALSE(getPath(app, {{QLatin1StringView("worksheets"), {Variant(std::int16_t(4))}}}));
    EXPECT_FALSE(app->get(u"NoSuchMember"));
    EXPECT_FALSE(app->set(u"displayalerts", Variant("no")));
    // A cell takes neither a truth value nor an infinite number, and the text of 32768 characters
    // is one longer than a cell holds.
    EXPECT_FALSE(setValue(app, 1, "A1", Variant(true)));
    EXPECT_FALSE(setValue(app, 1, "A1", Variant(std::numeric_limits<double>::infinity())));
    EXPECT_FALSE(setValue(app, 1, "A1", Variant(QString(32768, u'x'))));
    const Result font = getPath(app, {{QLatin1StringView("worksheets"), {Variant(std::int16_t(1))}},
                                      {QLatin1StringView("range"), {Variant("A1")}},
                                      {QLatin1StringView("Font")}});
    // Colour indexes are tried on both sides of the accepted range, at 57 and 0. The font must
    // still report -4105 afterwards, the value of a cell whose colour was never set.
    EXPECT_FALSE(font.value.object()->set(u"colorindex", Variant(std::int16_t(57))));
    EXPECT_FALSE(font.value.object()->set(u"colorindex", Variant(std::int16_t(0))));
    EXPECT_FALSE(rangeOf(app, 1, "A1").value.object()->call(u"autofit"));
    // Checked after all the refused writes, so a failed set that had emptied or replaced the cell
    // would show here.
    EXPECT_EQ(valueOf(app, 1, "A1"), Variant("keep"));
    EXPECT_EQ(font.value.object()->get(u"colorindex").value.toInt16(), -4105);
    EXPECT_EQ(sheetCount(app), 3);
    // The longest text a cell holds is accepted, and everything still works.
    EXPECT_TRUE(setValue(app, 1, "A2", Variant(QString(32767, u'x'))));
    EXPECT_TRUE(setValue(app, 1, "IV65536", Variant("last")));
    EXPECT_EQ(valueOf(app, 1, "IV65536"), Variant("last"));
}

TEST(EmbeddedExcel, RangeTakesAnAreaOrTwoCorners)
{
    const ObjectRef app = startWithWorkbook();
    const ObjectRef sheet =
        getPath(app, {{QLatin1StringView("worksheets"), {Variant(std::int16_t(1))}}}).value.object();
    // The corners may come in any order and letter case: C3 and b2 span B2:C3, four cells, and the
    // one value set on the range goes to each of them.
    const Result corners = sheet->get(u"Range", std::vector<Variant>{Variant("C3"), Variant("b2")});
    ASSERT_TRUE(corners);
    ASSERT_TRUE(corners.value.object()->set(u"Value", Variant(2.5)));
    for (const char* cell : {"B2", "C2", "B3", "C3"}) {
        EXPECT_EQ(valueOf(app, 1, cell), Variant(2.5)) << cell;
    }
    // D3 lies just right of the area, so the fill did not run over its edge.
    EXPECT_TRUE(valueOf(app, 1, "D3").isEmpty());
    // Both corners must be addresses in text form. A number, a text that is no address, or no
    // corner at all makes the call fail.
    EXPECT_FALSE(sheet->get(u"Range", std::vector<Variant>{Variant("C3"), Variant(std::int16_t(2))}));
    EXPECT_FALSE(sheet->get(u"Range", std::vector<Variant>{Variant("C3"), Variant("nope")}));
    EXPECT_FALSE(sheet->get(u"Range"));
    // An empty value clears the cells and keeps the others.
    ASSERT_TRUE(rangeOf(app, 1, "B2:B3").value.object()->set(u"Value", Variant()));
    EXPECT_TRUE(valueOf(app, 1, "B2").isEmpty());
    EXPECT_EQ(valueOf(app, 1, "C2"), Variant(2.5));
}

// A range or font object a caller still holds keeps standing for its own
// cells, however many other cells are reached meanwhile; one let go of is
// handed out again for the next cell rather than made anew.
TEST(EmbeddedExcel, HeldRangesAndFontsKeepTheirCells)
{
    const ObjectRef app = startWithWorkbook();
    // These two are held to the end of the test, while the ranges and fonts reached inside setBold
    // and setValue are let go of again and may be reused.
    const ObjectRef title = rangeOf(app, 1, "D1").value.object();
    const ObjectRef titleFont = title->get(u"Font").value.object();
    ASSERT_TRUE(title && titleFont);
    for (const char* cell : {"A3", "B3", "C3"}) {
        ASSERT_TRUE(setBold(app, 1, cell));
        ASSERT_TRUE(setValue(app, 1, cell, Variant(cell)));
    }
    // Taken after the loop, when let-go objects are available for reuse. It must not turn out to
    // be the object that title still holds, or the writes below would land in the wrong cell.
    const ObjectRef c5 = rangeOf(app, 1, "C5").value.object();
    ASSERT_TRUE(title->set(u"Value", Variant("Título")));
    ASSERT_TRUE(titleFont->set(u"colorindex", Variant(std::int16_t(5))));
    ASSERT_TRUE(c5->set(u"Value", Variant(1.5)));
    EXPECT_EQ(valueOf(app, 1, "D1"), Variant("Título"));
    EXPECT_EQ(valueOf(app, 1, "C5"), Variant(1.5));
    for (const char* cell : {"A3", "B3", "C3"}) {
        EXPECT_EQ(valueOf(app, 1, cell), Variant(cell)) << cell;
        EXPECT_TRUE(rangeOf(app, 1, cell).value.object()->get(u"Font").value.object()->get(u"Bold").value.toBool())
            << cell;
    }
    // Reached afresh instead of through titleFont, so the colour is shown to be stored with the
    // cell and not just in the held object.
    const ObjectRef d1Font = rangeOf(app, 1, "D1").value.object()->get(u"Font").value.object();
    EXPECT_EQ(d1Font->get(u"colorindex").value, Variant(std::int16_t(5)));
    EXPECT_EQ(rangeOf(app, 1, "A3").value.object()->get(u"Font").value.object()->get(u"colorindex").value,
              Variant(std::int16_t(-4105)))
        << "the colour went to the held font's cell only";

    // A font held after its range was let go of stays the font of its cell
    // when the range object is handed out again for another one.
    const ObjectRef h1Font = rangeOf(app, 1, "H1").value.object()->get(u"Font").value.object();
    // Reaching H2 can reuse the range object just let go of for H1, and the held font must not
    // move to H2 with it.
    ASSERT_TRUE(setBold(app, 1, "H2"));
    ASSERT_TRUE(h1Font->set(u"colorindex", Variant(std::int16_t(3))));
    const auto colourOf = [&](const char* cell) {
        return rangeOf(app, 1, cell).value.object()->get(u"Font").value.object()->get(u"colorindex").value;
    };
    EXPECT_EQ(colourOf("H1"), Variant(std::int16_t(3)));
    EXPECT_EQ(colourOf("H2"), Variant(std::int16_t(-4105)));

    // Let go of, a range object comes back for the next cell.
    const Object* first = rangeOf(app, 1, "E7").value.object().get();
    // Only the raw pointer was kept, so the E7 range had been let go of by the end of its
    // statement. The pointer is compared, never dereferenced, because it now stands for F8.
    EXPECT_EQ(rangeOf(app, 1, "F8").value.object().get(), first);
    // c5 is still held, so its object must not be given out for another cell.
    EXPECT_NE(rangeOf(app, 1, "G9").value.object().get(), c5.get());
}

TEST(EmbeddedExcel, MergeKeepsTheTopLeftValueOnly)
{
    const ObjectRef app = startWithWorkbook();
    ASSERT_TRUE(setValue(app, 1, "D1", Variant("Título")));
    // Gives the merge a second value to drop; with E1 empty from the start, the last check would
    // prove nothing.
    ASSERT_TRUE(setValue(app, 1, "E1", Variant("lost")));
    ASSERT_TRUE(rangeOf(app, 1, "D1:G1").value.object()->call(u"merge"));
    EXPECT_TRUE(rangeOf(app, 1, "D1:G1").value.object()->get(u"MergeCells").value.toBool());
    EXPECT_EQ(valueOf(app, 1, "D1"), Variant("Título"));
    EXPECT_TRUE(valueOf(app, 1, "E1").isEmpty());
}

TEST(EmbeddedExcel, QuitEndsTheInstanceAndEveryObjectOfIt)
{
    const ObjectRef app = startWithWorkbook();
    // The cell and workbook are taken before quitting because the application gives out none
    // afterwards. Calls on held objects must then fail cleanly instead of reaching cells that are
    // gone.
    const ObjectRef cell = rangeOf(app, 1, "A1").value.object();
    const ObjectRef book = app->get(u"ActiveWorkbook").value.object();
    ASSERT_TRUE(cell && book);
    ASSERT_TRUE(app->call(u"quit"));
    EXPECT_FALSE(cell->set(u"Value", Variant("late")));
    EXPECT_FALSE(book->get(u"worksheets"));
    EXPECT_FALSE(app->get(u"worksheets"));
    EXPECT_FALSE(app->get(u"workbooks"));
    // Quitting works once; the second call fails like any other call on an ended instance.
    EXPECT_FALSE(app->call(u"quit"));
}

TEST(EmbeddedExcel, PageSetupTakesTheCallsOfAMacroAndRefusesOthers)
{
    const ObjectRef app = startWithWorkbook();
    const ObjectRef page = getPath(app, {{QLatin1StringView("worksheets"), {Variant(std::int16_t(1))}},
                                         {QLatin1StringView("pagesetup")}})
                               .value.object();
    ASSERT_TRUE(page);
    // As a new worksheet has it: portrait at 100 %, no rows repeated.
    EXPECT_EQ(page->get(u"Orientation").value, Variant(std::int16_t(1)));
    EXPECT_EQ(page->get(u"Zoom").value, Variant(std::int16_t(100)));
    EXPECT_EQ(page->get(u"FitToPagesWide").value, Variant(std::int16_t(1)));
    EXPECT_EQ(page->get(u"PrintTitleRows").value, Variant(QString()));

    ASSERT_TRUE(page->set(u"Orientation", Variant(std::int16_t(2))));
    // False for Zoom gives up the fixed scale in favour of fitting to pages, and false for
    // FitToPagesTall leaves the number of pages down open, so the sheet is fitted by width alone.
    ASSERT_TRUE(page->set(u"zoom", Variant(false)));
    ASSERT_TRUE(page->set(u"FitToPagesWide", Variant(std::int16_t(1))));
    ASSERT_TRUE(page->set(u"FitToPagesTall", Variant(false)));
    ASSERT_TRUE(page->set(u"PrintTitleRows", Variant("$1:$3")));
    // Every refused value fails and leaves what was set.
    struct Refused
    {
        const char16_t* member;
        Variant value;
    };
    // Each value is the wrong type or just out of range. Zoom accepts false but not true, and 9
    // and 401 lie either side of its 10 to 400 per cent. The row texts fail for a letter, row 0, a
    // row past 65536 and a trailing blank.
    const Refused refused[] = {
        {u"Orientation", Variant(std::int16_t(3))},
        {u"Orientation", Variant("2")},
        {u"Zoom", Variant(true)},
        {u"Zoom", Variant(std::int16_t(9))},
        {u"Zoom", Variant(std::int16_t(401))},
        {u"FitToPagesWide", Variant(std::int16_t(0))},
        {u"FitToPagesWide", Variant(true)},
        {u"FitToPagesTall", Variant(-1.0)},
        {u"PrintTitleRows", Variant("A")},
        {u"PrintTitleRows", Variant("$0:$3")},
        {u"PrintTitleRows", Variant("$1:$65537")},
        {u"PrintTitleRows", Variant("$1:$3 ")},
        {u"PrintTitleRows", Variant(std::int16_t(1))},
    };
    for (const Refused& r : refused) {
        EXPECT_FALSE(page->set(QStringView(r.member), r.value)) << QString::fromUtf16(r.member).toStdString();
    }
    // Read only after all the refusals, so a set that failed but still changed something would be
    // found here.
    EXPECT_EQ(page->get(u"Orientation").value, Variant(std::int16_t(2)));
    EXPECT_EQ(page->get(u"Zoom").value, Variant(false));
    EXPECT_EQ(page->get(u"FitToPagesWide").value, Variant(std::int16_t(1)));
    EXPECT_EQ(page->get(u"FitToPagesTall").value, Variant(false));
    EXPECT_EQ(page->get(u"PrintTitleRows").value, Variant("$1:$3"));

    // Rows in either order, one row, and an empty text for none.
    ASSERT_TRUE(page->set(u"PrintTitleRows", Variant("4:2")));
    // Rows are read back in one form whatever was given: "4:2" comes back in ascending order with
    // dollar signs, and a single row "$7" as a range from 7 to 7.
    EXPECT_EQ(page->get(u"PrintTitleRows").value, Variant("$2:$4"));
    ASSERT_TRUE(page->set(u"PrintTitleRows", Variant("$7")));
    EXPECT_EQ(page->get(u"PrintTitleRows").value, Variant("$7:$7"));
    ASSERT_TRUE(page->set(u"PrintTitleRows", Variant("")));
    EXPECT_EQ(page->get(u"PrintTitleRows").value, Variant(QString()));
    // A scale puts fitting off again.
    ASSERT_TRUE(page->set(u"Zoom", Variant(std::int16_t(80))));
    EXPECT_EQ(page->get(u"Zoom").value, Variant(std::int16_t(80)));
}

TEST(EmbeddedExcel, NumberFormatIsKeptPerCellAndRefusedWhenEmpty)
{
    const ObjectRef app = startWithWorkbook();
    ASSERT_TRUE(setValue(app, 1, "C7", Variant(12375.5)));
    // Held throughout, so later reads through it show the current state of the cell, not a copy
    // from when the range was taken.
    const ObjectRef total = rangeOf(app, 1, "C7").value.object();
    EXPECT_EQ(total->get(u"NumberFormat").value, Variant("General"));
    ASSERT_TRUE(total->set(u"NumberFormat", Variant("#,##0.00")));
    EXPECT_EQ(total->get(u"numberformat").value, Variant("#,##0.00"));
    EXPECT_FALSE(total->set(u"NumberFormat", Variant("")));
    // 256 characters are too many for a format, and a number is no format at all. After each
    // refusal the earlier format must remain.
    EXPECT_FALSE(total->set(u"NumberFormat", Variant(QString(256, u'0'))));
    EXPECT_FALSE(total->set(u"NumberFormat", Variant(std::int16_t(4))));
    EXPECT_EQ(total->get(u"NumberFormat").value, Variant("#,##0.00"));
    // The value stays the number it was.
    EXPECT_EQ(valueOf(app, 1, "C7"), Variant(12375.5));
    // The neighbouring cell keeps the default, so the format was stored for C7 alone and not for
    // the column or sheet.
    EXPECT_EQ(rangeOf(app, 1, "C8").value.object()->get(u"NumberFormat").value, Variant("General"));
}
