/*
 * Runs CrearHoja and CrearHojaOrdenante against a recording automation object and checks the calls
 * they make to set up a worksheet. The fixture puts the recorder's root into oExcel, which the
 * code under test reaches without being passed it, as it does sNorma. titleCalls and headingCalls
 * hold the expected log as text, and expectedCalls joins them in order for the norm in force.
 * Tests on order compare the full log, the failure test compares the changes alone, and the name
 * tests look for single lines. A separate test covers the cell addresses that direccion and
 * DireccionCelda build.
 */
#include "RecordingObject.h"
#include "tests/support/RecordBuilder.h"

#include "export/CrearHoja.h"
#include "export/Excel.h"
#include "export/SheetCalls.h"
#include "returns/Norma.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using automation::testing::RecordedCall;
using automation::testing::Recorder;
using namespace Qt::Literals::StringLiterals;

namespace {

// The calls that prepare worksheet 2 of a workbook that holds three, for the
// ordering party "ACME S.A.", up to the headings.
QStringList titleCalls()
{
    // The index 3s comes from the worksheet count the fixture answers, and 2s from the default
    // nHoja of prepare; the suffix shows the std::int16_t type. Changing either value there means
    // changing these texts too.
    return {
        // The spare worksheet after the last one.
        u"get oExcel.worksheets"_s,
        u"get oExcel.worksheets.Count"_s,
        u"get oExcel.worksheets(3s)"_s,
        u"get oExcel.worksheets"_s,
        u"call oExcel.worksheets.Add()"_s,
        u"call oExcel.worksheets.Add().Move(after:=oExcel.worksheets(3s))"_s,
        // The worksheet's name.
        u"get oExcel.worksheets(2s)"_s,
        u"set oExcel.worksheets(2s).Name = \"ACME S.A.\""_s,
        // The title, merged.
        u"get oExcel.worksheets(2s)"_s,
        u"get oExcel.worksheets(2s).range(\"D1\")"_s,
        u"set oExcel.worksheets(2s).range(\"D1\").Value = \"ACME S.A.\""_s,
        u"get oExcel.worksheets(2s)"_s,
        u"get oExcel.worksheets(2s).range(\"D1:G1\")"_s,
        u"call oExcel.worksheets(2s).range(\"D1:G1\").merge()"_s,
        // The title cell held for its font.
        u"get oExcel.worksheets(2s)"_s,
        u"get oExcel.worksheets(2s).range(\"D1\")"_s,
        u"get oExcel.worksheets(2s).range(\"D1\").Font"_s,
        u"set oExcel.worksheets(2s).range(\"D1\").Font.Bold = true"_s,
        u"get oExcel.worksheets(2s).range(\"D1\").Font"_s,
        u"set oExcel.worksheets(2s).range(\"D1\").Font.colorindex = 5s"_s,
    };
}

// The calls of one heading: bold first, text second, each reached afresh.
QStringList headingCalls(const QString& cell, const QString& text)
{
    // The worksheet is fixed at 2, so these lines match only a run with nHoja 2.
    const QString range = u"oExcel.worksheets(2s).range(\""_s + cell + u"\")"_s;
    // The worksheet and the range are fetched a second time for the text, so a refused bold leaves
    // the text step with its own path to the cell.
    return {
        u"get oExcel.worksheets(2s)"_s,
        u"get "_s + range,
        u"get "_s + range + u".Font"_s,
        u"set "_s + range + u".Font.Bold = true"_s,
        u"get oExcel.worksheets(2s)"_s,
        u"get "_s + range,
        u"set "_s + range + u".Value = \""_s + text + u"\""_s,
    };
}

// The whole log of one run. For norm 19 that is 20 title calls and 8 headings of 7 calls, 76
// lines; norm 58 adds one heading and makes 83.
QStringList expectedCalls(bool norma58)
{
    QStringList calls = titleCalls();
    // The lists are compared element by element, so the headings must be appended in the order in
    // which they are written, A3 to H3.
    calls << headingCalls(u"A3"_s, u"Código de referencia"_s) << headingCalls(u"B3"_s, u"Nombre del titular"_s)
          << headingCalls(u"C3"_s, u"Importe"_s) << headingCalls(u"D3"_s, u"Motivo devolución"_s)
          << headingCalls(u"E3"_s, u"Código devolución"_s) << headingCalls(u"F3"_s, u"Cuenta corriente"_s)
          << headingCalls(u"G3"_s, u"Referencia Interna"_s) << headingCalls(u"H3"_s, u"Concepto"_s);
    if (norma58) {
        calls << headingCalls(u"I3"_s, u"Fecha Vto"_s);
    }
    return calls;
}

// Keeps the sets and calls in their order, as Recorder::changes() does for a log, so that the two
// results can be compared directly.
QStringList onlyChanges(const QStringList& lines)
{
    QStringList out;
    for (const QString& line : lines) {
        if (!line.startsWith(u"get "_s)) {
            out << line;
        }
    }
    return out;
}

// The fixture must own the recorder: objects handed out hold it only weakly, so the reference in
// oExcel would not keep the log alive.
class CrearHojaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The answer has to be a std::int16_t, since its type shows in the log as the s of
        // worksheets(3s).
        recorder->answer(u"oExcel.worksheets.Count"_s, automation::Variant(std::int16_t(3)));
        oExcel = recorder->root();
    }
    void TearDown() override
    {
        // oExcel and sNorma are not members and outlive the test, so both are emptied here to keep
        // one test's state out of the next.
        oExcel.reset();
        sNorma.clear();
    }

    void prepare(const std::string& sLinea, std::int16_t nHoja = 2) { CrearHoja(sLinea, nHoja); }

    std::shared_ptr<Recorder> recorder = Recorder::create();
};

TEST_F(CrearHojaTest, IssuesEveryCallInOrderReachingEachObjectAfresh)
{
    for (const std::string norma : {"19", "58"}) {
        SCOPED_TRACE(norma);
        sNorma = norma;
        // clear() drops the logged calls but not the answers, so the worksheet count given in
        // SetUp still holds in each round.
        recorder->clear();
        prepare(ordenante("ACME S.A."));
        EXPECT_EQ(recorder->lines(), expectedCalls(norma == "58"));
    }
}

TEST_F(CrearHojaTest, DueDateHeadingOnlyForExactlyNorma58)
{
    // The values near 58 show that the comparison is exact: "58 " is not trimmed and "5" is not
    // taken as a prefix.
    for (const std::string norma : {"19", "", "58 ", "5"}) {
        SCOPED_TRACE(norma);
        sNorma = norma;
        recorder->clear();
        prepare(ordenante("ACME S.A."));
        // Searching all lines, reads included, also catches a cell I3 that is fetched but not
        // changed.
        EXPECT_FALSE(recorder->lines().join(u'\n').contains(u"I3"_s));
    }
}

// A failed step leaves out the rest of its own unit and nothing else.
TEST_F(CrearHojaTest, AFailedStepIsSkippedAndTheLaterStepsStillRun)
{
    struct Case
    {
        const char* what;
        std::function<bool(const RecordedCall&)> rule;
        QStringList missing; // changes that are not made
        QString failed;      // the change that is tried and refused
    };
    // Both fetches of D1 log the same line, so only a count tells them apart. It lives outside the
    // rule because std::function copies the lambda, and the captured reference keeps pointing
    // here.
    int d1Gets = 0;
    // Without the count or the last worksheet, neither Add nor Move is tried, as the place to move
    // to is not known. In the final case mid(2) skips those two changes, which do not touch
    // worksheet 2, and leaves the other 21 of the 23 as missing.
    const Case cases[] = {
        {"count cannot be had",
         [](const RecordedCall& c) { return c.line() == u"get oExcel.worksheets.Count"_s; },
         {u"call oExcel.worksheets.Add()"_s, u"call oExcel.worksheets.Add().Move(after:=oExcel.worksheets(3s))"_s},
         {}},
        {"last worksheet cannot be had",
         [](const RecordedCall& c) { return c.line() == u"get oExcel.worksheets(3s)"_s; },
         {u"call oExcel.worksheets.Add()"_s, u"call oExcel.worksheets.Add().Move(after:=oExcel.worksheets(3s))"_s},
         {}},
        {"add fails",
         [](const RecordedCall& c) { return c.member == u"Add"_s; },
         {u"call oExcel.worksheets.Add().Move(after:=oExcel.worksheets(3s))"_s},
         u"call oExcel.worksheets.Add()"_s},
        {"name refused",
         [](const RecordedCall& c) { return c.member == u"Name"_s; },
         {},
         u"set oExcel.worksheets(2s).Name = \"ACME S.A.\""_s},
        {"title cell cannot be fetched",
         [&d1Gets](const RecordedCall& c) {
             // The first fetch serves the title's Value and must pass; the second serves the font,
             // so only Bold and colorindex are lost. The count is right only if the rule runs once
             // per call.
             return c.line() == u"get oExcel.worksheets(2s).range(\"D1\")"_s && ++d1Gets == 2;
         },
         {u"set oExcel.worksheets(2s).range(\"D1\").Font.Bold = true"_s,
          u"set oExcel.worksheets(2s).range(\"D1\").Font.colorindex = 5s"_s},
         {}},
        {"merge fails",
         [](const RecordedCall& c) { return c.member == u"merge"_s; },
         {},
         u"call oExcel.worksheets(2s).range(\"D1:G1\").merge()"_s},
        {"a heading's bold is refused",
         [](const RecordedCall& c) { return c.line().contains(u"range(\"C3\").Font.Bold"_s); },
         {},
         u"set oExcel.worksheets(2s).range(\"C3\").Font.Bold = true"_s},
        {"worksheet 2 cannot be reached",
         [](const RecordedCall& c) { return c.line() == u"get oExcel.worksheets(2s)"_s; },
         onlyChanges(expectedCalls(false)).mid(2),
         {}},
    };
    sNorma = "19";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs its own recorder, because clear() would leave the previous case's rule
        // in force.
        auto failing = Recorder::create();
        failing->answer(u"oExcel.worksheets.Count"_s, automation::Variant(std::int16_t(3)));
        failing->failWhen(c.rule);
        oExcel = failing->root();
        d1Gets = 0;
        prepare(ordenante("ACME S.A."));

        // Starts from the changes of a run without failures. With "add fails", Add stays in its
        // place with the failed mark, Move is dropped and the remaining 21 stay as they are.
        QStringList expected;
        for (const QString& change : onlyChanges(expectedCalls(false))) {
            // Cases that refuse only a read leave failed empty, which equals no change, so nothing
            // is marked for them.
            if (change == c.failed) {
                expected << change + u" !failed"_s;
            } else if (!c.missing.contains(change)) {
                expected << change;
            }
        }
        EXPECT_EQ(failing->changes(), expected);
    }
}

TEST_F(CrearHojaTest, NameIsTheTrimmedFieldAt29To68)
{
    struct Case
    {
        std::string line;
        QString name;
        QString sheetName = {}; // the name itself when empty
    };
    // Positions count from 1: a prefix of 28 bytes puts the next byte at 29, the first of the 40
    // in the field.
    const std::string prefix = RecordBuilder("53").at(3, "90").width(28);
    // Only the outer blanks go; runs of blanks inside the name stay. The last literal is split
    // after each \xD1 because a hex escape takes in all hex digits that follow, and the A and E
    // after it would count as such.
    const Case cases[] = {
        {ordenante("  LA  CASA   DEL  PAN  "), u"LA  CASA   DEL  PAN"_s},
        // Bytes after 68 never reach the name (the sheet takes its first 31).
        {prefix + std::string(40, 'X') + "TAIL AFTER THE FIELD", QString(40, u'X'), QString(31, u'X')},
        // A record that ends inside the field gives what it holds.
        {prefix + "  CORTO", u"CORTO"_s},
        // One that ends before 29 gives an empty name, still offered.
        {RecordBuilder("53").at(3, "90").width(20), QString()},
        // Bytes are read as Windows-1252.
        {ordenante("PE\xD1"
                   "A IBA\xD1"
                   "EZ \x80"),
         u"PEÑA IBAÑEZ €"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        recorder->clear();
        prepare(c.line, 1);
        const QStringList changes = recorder->changes();
        const QString sheetName = c.sheetName.isEmpty() ? c.name : c.sheetName;
        EXPECT_TRUE(changes.contains(u"set oExcel.worksheets(1s).Name = \""_s + sheetName + u"\""_s))
            << changes.join(u'\n').toStdString();
        EXPECT_TRUE(changes.contains(u"set oExcel.worksheets(1s).range(\"D1\").Value = \""_s + c.name + u"\""_s));
    }
}

TEST_F(CrearHojaTest, ALongNameNamesTheSheetWithItsFirst31Characters)
{
    // The title keeps the whole name in every case.
    struct Case
    {
        const char* what;
        QString name;
        QString sheetName;
    };
    // Exactly 31 characters long, so one more X is the shortest name that gets cut.
    const QString name31 = u"DISTRIBUCIONES DEL NORTE, S.L.U"_s;
    // One character beyond the 16-bit range, stored by QString as two units: after 30 letters it
    // would fill units 31 and 32, after 29 it ends exactly at 31.
    const QString clef = QString::fromUcs4(U"\U0001D11E");
    // In the first apostrophe case the one at 27 stays and the one at 31 goes, leaving 30
    // characters. In the second, 27 to 31 are all apostrophes, so the name shrinks to 26.
    const Case cases[] = {
        {"31 characters: as it is", name31, name31},
        {"32: the first 31", name31 + u"X"_s, name31},
        {"40, of a norm 19 record", u"COMERCIAL HORTOFRUTICOLA DEL SUR Y ESTE"_s, u"COMERCIAL HORTOFRUTICOLA DEL SU"_s},
        {"characters beyond one byte count once", QString(31, u'Ñ') + u"€"_s, QString(31, u'Ñ')},
        // The cut would end on an apostrophe, which a sheet name may not.
        {"an apostrophe at the cut goes, one inside stays", u"ASOCIACION DE VECINOS DE L'HOS'PITALET"_s,
         u"ASOCIACION DE VECINOS DE L'HOS"_s},
        {"apostrophes at the cut go", u"ASOCIACION DE VECINOS DE L'''''ARBOC"_s, u"ASOCIACION DE VECINOS DE L"_s},
        // A character of two UTF-16 units across the cut is left out whole.
        {"a character of two units is not split", QString(30, u'M') + clef + u"FIN"_s, QString(30, u'M')},
        {"a character of two units before the cut stays", QString(29, u'M') + clef + u"FIN"_s,
         QString(29, u'M') + clef},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recorder->clear();
        // Passes the name directly rather than in a record, whose Windows-1252 bytes could not
        // hold the two-unit character.
        CrearHojaOrdenante(c.name, std::int16_t(1));
        const QStringList changes = recorder->changes();
        EXPECT_TRUE(changes.contains(u"set oExcel.worksheets(1s).Name = \""_s + c.sheetName + u"\""_s))
            << changes.join(u'\n').toStdString();
        EXPECT_TRUE(changes.contains(u"set oExcel.worksheets(1s).range(\"D1\").Value = \""_s + c.name + u"\""_s));
    }
}

TEST_F(CrearHojaTest, ReturnsNormallyWithNoApplication)
{
    // The application that was there before is no longer reachable: nothing
    // may be asked of it.
    oExcel.reset();
    sNorma = "58";
    prepare(ordenante("ACME S.A."));
    // The fixture still owns the recorder, so a call through any object kept from before would
    // show up here.
    EXPECT_TRUE(recorder->calls().empty()) << recorder->lines().join(u'\n').toStdString();
}

// A cell's address at each length of row number, into one reused text
// going longer and shorter, and along a row: each comes out whole, and a
// copy taken of an earlier one keeps what it held.
TEST(Direccion, WritesTheColumnLetterAndTheRowNumber)
{
    // The order matters: a short address after a long one, such as E7 after D2147483647, shows
    // leftover digits if the length is not reset. The last number is the largest std::int32_t, and
    // a negative row is written as 0.
    const struct
    {
        char column;
        std::int32_t row;
        const char* address;
    } cases[] = {
        {'A', 1, "A1"},
        {'C', 12, "C12"},
        {'D', 12, "D12"},
        {'I', 12, "I12"},
        {'I', 9, "I9"},
        {'B', 10, "B10"},
        {'B', 99, "B99"},
        {'B', 100, "B100"},
        {'H', 32767, "H32767"},
        {'H', 65536, "H65536"},
        {'D', 999999999, "D999999999"},
        {'D', 1000000000, "D1000000000"},
        {'D', 2147483647, "D2147483647"},
        {'E', 7, "E7"},
        {'F', 0, "F0"},
        {'G', -5, "G0"},
    };
    QString address;
    exporting::DireccionCelda celda;
    std::vector<std::pair<QString, const char*>> kept;
    for (const auto& c : cases) {
        exporting::direccion(c.column, c.row, address);
        EXPECT_EQ(address, QLatin1StringView(c.address)) << c.address;
        EXPECT_EQ(exporting::direccion(c.column, c.row), QLatin1StringView(c.address)) << c.address;
        // QString copies share their data until one is changed, so a writer that overwrote the
        // text in place without detaching would alter this copy as well.
        kept.emplace_back(address, c.address);
        const QString& next = celda.en(c.column, c.row);
        EXPECT_EQ(next, QLatin1StringView(c.address)) << c.address;
        kept.emplace_back(next, c.address);
    }
    // Checked only after all addresses are written, when any later write that reached an earlier
    // copy has already happened.
    for (const auto& [copy, expected] : kept) {
        EXPECT_EQ(copy, QLatin1StringView(expected));
    }
}

} // namespace
