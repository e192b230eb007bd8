/*
 * Runs GenerarLibro on returns files written to a temporary directory and checks what it asks of
 * the spreadsheet application, which is replaced by fake objects handed out through a
 * ClassRegistry. Recorder logs the calls and Cells folds that log into final cell values;
 * SheetCounter keeps just counts and totals for very long runs, and OutOfMemoryApp throws at a
 * chosen cell. Messages are collected by RecordingMessages, and the pump, asked once for each line
 * examined, lets a test stop the run or alter the file halfway. oExcel, sNorma and the open files
 * are shared state that outlives a run, so they are checked or reset between runs. Items start in
 * row 5 of a party's worksheet and its total stands two rows below the last one.
 */
#include "tests/support/Fixtures.h"
#include "RecordingObject.h"
#include "ScriptedClass.h"
#include "tests/support/RecordBuilder.h"
#include "tests/support/RecordingMessages.h"

#include "export/Excel.h"
#include "export/modMain.h"
#include "returns/Norma.h"
#include "returns/OpenFiles.h"

#include <QDir>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

#include <unistd.h>

using automation::Object;
using automation::ObjectRef;
using automation::Result;
using automation::Variant;
using automation::testing::Recorder;
using namespace tolvan::testing;
using namespace Qt::Literals::StringLiterals;

namespace {

// The cell values and bold cells that a run's changes left, keyed
// "sheet!cell" ("2!C9"), values as the log shows them ("\"123,45\"", 123.45).
struct Cells
{
    // A later write to the same cell replaces the earlier one, so this holds the final state; the
    // sequence of writes is in order.
    std::map<QString, QString> values;
    std::set<QString> bold;
    QStringList order; // the changes, with each sheet preparation as one line

    explicit Cells(const QStringList& changes)
    {
        // Captures the sheet number, the cell and the value. The log writes a sheet position with
        // an s after it, as in worksheets(1s), and the s is left out of the key.
        static const QRegularExpression value(
            uR"re(^set oExcel\.worksheets\((\d+)s\)\.range\("([A-Z]+\d+)"\)\.Value = (.*)$)re"_s);
        static const QRegularExpression boldSet(
            uR"re(^set oExcel\.worksheets\((\d+)s\)\.range\("([A-Z]+\d+)"\)\.Font\.Bold = true$)re"_s);
        // Matches what prepares a worksheet: adding it, naming it, and anything done to D1, D1:G1
        // or the headings in A3 to I3. There is no anchor at the end, so fonts and other
        // properties of those cells match as well.
        static const QRegularExpression preparation(
            uR"re(^(set|call) oExcel\.worksheets(\.Add\(\)|\((\d+)s\)\.(Name|range\("([A-I]3|D1|D1:G1)"\))))re"_s);
        for (const QString& line : changes) {
            // These two matches do not end the loop: a value or bold line is noted and also goes
            // on to order. A heading in row 3 is noted in values too, although the preparation
            // branch then keeps it out of order.
            if (auto m = value.match(line); m.hasMatch()) {
                values[m.captured(1) + u'!' + m.captured(2)] = m.captured(3);
            }
            if (auto m = boldSet.match(line); m.hasMatch()) {
                bold.insert(m.captured(1) + u'!' + m.captured(2));
            }
            if (auto m = preparation.match(line); m.hasMatch()) {
                // Of all the lines of a preparation just the naming leaves a mark, so a worksheet
                // named once appears once, as "CrearHoja(1)", at the point where it got its name.
                if (m.captured(4) == u"Name"_s) {
                    order << u"CrearHoja(%1)"_s.arg(m.captured(3));
                }
                continue;
            }
            order << line;
        }
    }

    QString at(const QString& key) const
    {
        // Tells a cell that was never written from one written with an empty text, which the log
        // shows as two quotes.
        const auto it = values.find(key);
        return it == values.end() ? u"<unset>"_s : it->second;
    }
    // The item rows (5 on) of `sheet` whose column `column` was written.
    std::vector<int> rows(int sheet, QChar column) const
    {
        std::vector<int> out;
        const QString prefix = QString::number(sheet) + u'!' + column;
        for (const auto& [key, v] : values) {
            // Starting at row 5 leaves out the headings. In columns B and C the total line would
            // be returned too, so item rows are counted on A or I.
            if (key.startsWith(prefix) && key.mid(prefix.size()).toInt() >= 5) {
                out.push_back(key.mid(prefix.size()).toInt());
            }
        }
        // The map sorts its keys as text, where "1!A10" comes before "1!A5"; the callers compare
        // with rows in numeric order.
        std::sort(out.begin(), out.end());
        return out;
    }
};

// The log puts texts in quotes and numbers without them, so comparing with text() also checks that
// the cell received a text and not a number.
QString text(const QString& t)
{
    return u'"' + t + u'"';
}

// The end of a run that saved nothing: the user's running application gets
// its alerts back and its workbook closed unsaved; one the run started is quit.
void expectLetGoUnsaved(const QStringList& changes, bool running)
{
    // The last change tells the two endings apart. As giving the alerts back must come last, the
    // close checked below has to happen before it, while the alerts are still off.
    EXPECT_EQ(changes.last(), running ? u"set oExcel.Application.displayalerts = true"_s : u"call oExcel.quit()"_s);
    if (running) {
        EXPECT_TRUE(changes.contains(u"call oExcel.workbooks.Add().Close(SaveChanges:=false)"_s));
    }
}

// A record of a code the run leaves alone.
std::string otro(std::string_view code)
{
    return RecordBuilder(code).width(162);
}

// By default no application is running and one can be started, which answers through recorder.
// Tests that need another situation build their own ScriptedClass and Recorder.
class GenerarLibroTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        sFileIn = dir.filePath(u"DEVOL.TXT"_s);
        sLibro = dir.filePath(u"DEVOL.xls"_s);
        // The worksheet count is read as the number 3, in the 16-bit type of sheet positions. The
        // recorders that some tests create for themselves are given no such answer.
        recorder->answer(u"oExcel.worksheets.Count"_s, Variant(std::int16_t(3)));
        app.started = recorder->root();
    }
    void TearDown() override
    {
        // A reference left in oExcel would keep the application object alive after the run and be
        // found by the next one.
        EXPECT_FALSE(oExcel) << "oExcel must be empty after a run";
        returns::openfiles::closeAll();
        sNorma.clear();
    }

    // An ASSERT that fails in here leaves this helper but not the test that called it, which then
    // goes on with whatever file there is.
    void writeFile(const std::vector<std::string>& lines) { ASSERT_TRUE(writeBytes(sFileIn, fileText(lines))); }

    void run()
    {
        // The registry is made at each run, after the test has had its chance to change
        // app.started.
        const automation::ClassRegistry registry = app.registry();
        GenerarLibro(sFileIn, sLibro, messages, pump, registry);
    }

    // Folds every change since the recorder was last cleared, so a test with several runs has to
    // clear it before each of them.
    Cells cells() const { return Cells(recorder->changes()); }

    QTemporaryDir dir;
    QString sFileIn;
    QString sLibro;
    std::shared_ptr<Recorder> recorder = Recorder::create();
    ScriptedClass app;
    RecordingMessages messages;
    CountingPump pump;
};

TEST_F(GenerarLibroTest, ConvertsAFileStepByStepAndQuitsTheApplicationItStarted)
{
    writeFile({presentador("19"), ordenante("ACME S.A."), Devolucion{}});
    run();

    // Attaching to a running application is tried first; as there is none, one is started, and
    // that is why the run ends with quit.
    EXPECT_EQ(app.attaches, 1);
    EXPECT_EQ(app.starts, 1);
    EXPECT_TRUE(messages.shown.empty());
    const QString sheet = u"oExcel.worksheets(1s)"_s;
    // The whole sequence is compared, so the order counts too: alerts are off before anything is
    // written and the save comes after the page setup. Norm 19 has no due date, hence no I5. The
    // amount is the text "123,45" but the total is the number 123.45, and with one item it falls
    // in row 7.
    EXPECT_EQ(cells().order, (QStringList{
                                 u"call oExcel.workbooks.Add()"_s,
                                 u"set oExcel.Application.displayalerts = false"_s,
                                 u"CrearHoja(1)"_s,
                                 u"set "_s + sheet + u".range(\"A5\").Value = \"REF000000001\""_s,
                                 u"set "_s + sheet + u".range(\"B5\").Value = \"GARCIA LOPEZ JUAN\""_s,
                                 u"set "_s + sheet + u".range(\"C5\").Value = \"123,45\""_s,
                                 u"set "_s + sheet + u".range(\"D5\").Value = \"No Domiciliado\""_s,
                                 u"set "_s + sheet + u".range(\"E5\").Value = \"000001\""_s,
                                 u"set "_s + sheet + u".range(\"F5\").Value = \"0049-1500-05-1234567890\""_s,
                                 u"set "_s + sheet + u".range(\"G5\").Value = \"INT0000001\""_s,
                                 u"set "_s + sheet + u".range(\"H5\").Value = \"CUOTA ENERO\""_s,
                                 u"set "_s + sheet + u".range(\"B7\").Font.Bold = true"_s,
                                 u"set "_s + sheet + u".range(\"B7\").Value = \"Total importes\""_s,
                                 u"set "_s + sheet + u".range(\"C7\").Font.Bold = true"_s,
                                 u"set "_s + sheet + u".range(\"C7\").Value = 123.45"_s,
                                 u"set "_s + sheet + u".range(\"C7\").NumberFormat = \"#,##0.00\""_s,
                                 u"call "_s + sheet + u".cells.entirecolumn.autofit()"_s,
                                 u"set "_s + sheet + u".pagesetup.Orientation = 2s"_s,
                                 u"set "_s + sheet + u".pagesetup.Zoom = false"_s,
                                 u"set "_s + sheet + u".pagesetup.FitToPagesWide = 1s"_s,
                                 u"set "_s + sheet + u".pagesetup.FitToPagesTall = false"_s,
                                 u"set "_s + sheet + u".pagesetup.PrintTitleRows = \"$1:$3\""_s,
                                 u"set "_s + sheet + u".pagesetup.CenterHorizontally = true"_s,
                                 u"call oExcel.workbooks.Add().SaveAs(FileName:=\""_s + sLibro + u"\")"_s,
                                 u"call oExcel.quit()"_s,
                             }));
    // The line before each item row's value reaches the cell afresh.
    const QStringList lines = recorder->lines();
    // lines() also holds the reads, which changes() leaves out, and the reads are what is examined
    // here.
    const auto c5 = lines.indexOf(u"set "_s + sheet + u".range(\"C5\").Value = \"123,45\""_s);
    // Guards the two indexes below; it also catches a line that was not found, for which indexOf
    // gives -1.
    ASSERT_GE(c5, 2);
    EXPECT_EQ(lines[c5 - 2], u"get oExcel.worksheets(1s)"_s);
    EXPECT_EQ(lines[c5 - 1], u"get oExcel.worksheets(1s).range(\"C5\")"_s);
    // The returns file stays open for the completion window.
    EXPECT_EQ(returns::openfiles::openCount(), 1);
    EXPECT_EQ(sNorma, "19");
}

TEST_F(GenerarLibroTest, TwoOrderingPartiesGetTheirRowsAndTotalLines)
{
    for (const std::string norma : {"19", "58"}) {
        SCOPED_TRACE(norma);
        recorder->clear();
        returns::openfiles::closeAll();
        // Amounts are in cents: a is 10.00 and b is 2.50. The first party has one of each, 12.50;
        // the second has a twice and b once, 22.50.
        Devolucion a{.importe = "0000001000"};
        Devolucion b{.importe = "0000000250", .fechaVto = " 10105"};
        writeFile({presentador(norma), ordenante("PRIMERO"), a, b, ordenante("SEGUNDO"), a, a, b, otro("59")});
        run();
        const Cells c = cells();

        EXPECT_EQ(c.rows(1, u'A'), (std::vector<int>{5, 6}));
        EXPECT_EQ(c.rows(2, u'A'), (std::vector<int>{5, 6, 7}));
        EXPECT_EQ(c.at(u"1!B8"_s), text(u"Total importes"_s));
        EXPECT_EQ(c.at(u"1!C8"_s).toDouble(), 12.5);
        EXPECT_EQ(c.at(u"2!B9"_s), text(u"Total importes"_s));
        EXPECT_EQ(c.at(u"2!C9"_s).toDouble(), 22.5);
        for (const char* cell : {"1!B8", "1!C8", "2!B9", "2!C9"}) {
            EXPECT_TRUE(c.bold.count(QString::fromLatin1(cell))) << cell;
        }
        // The due date is written for norm 58 alone. It is cut into pairs and each is trimmed, so
        // " 10105" gives "1/01/05", with no zero put before the day.
        if (norma == "58") {
            EXPECT_EQ(c.rows(1, u'I'), (std::vector<int>{5, 6}));
            EXPECT_EQ(c.at(u"1!I5"_s), text(u"15/01/05"_s));
            EXPECT_EQ(c.at(u"1!I6"_s), text(u"1/01/05"_s));
        } else {
            EXPECT_TRUE(c.rows(1, u'I').empty());
            EXPECT_TRUE(c.rows(2, u'I').empty());
        }
        // The first total line is written before the second worksheet is prepared.
        const auto total1 = c.order.indexOf(u"set oExcel.worksheets(1s).range(\"C8\").Value = 12.5"_s);
        const auto second = c.order.indexOf(u"CrearHoja(2)"_s);
        // A missing line gives index -1, which would pass as smaller than the position of the
        // second worksheet, so its presence is checked first.
        EXPECT_GE(total1, 0);
        EXPECT_LT(total1, second);
        // The first worksheet is finished when the next party arrives and the last one at the end
        // of the file; both must get the same column fitting and page setup.
        for (const char* sheet : {"1", "2"}) {
            EXPECT_TRUE(c.order.contains(u"call oExcel.worksheets(%1s).cells.entirecolumn.autofit()"_s.arg(sheet)));
            EXPECT_TRUE(
                c.order.contains(u"set oExcel.worksheets(%1s).pagesetup.CenterHorizontally = true"_s.arg(sheet)));
        }
    }
}

TEST_F(GenerarLibroTest, EdgesOfTheRecordStream)
{
    // An item before the first party reaches nothing; codes 51, 58 and any
    // other change nothing; a party without items gets its total in row 6;
    // the file's last line, an item, is written and counted. The first line,
    // an item that tells the norm, is examined like any other.
    const std::string firstItem = RecordBuilder(Devolucion{.importe = "0000099999"}.str()).at(3, "90");
    // The amount of the leading item, 999.99, would stand out in a total if it were counted. Two
    // parties are enough to show that the other codes between them neither open a worksheet nor
    // end the current one.
    writeFile({firstItem, presentador("19"), ordenante("VACIO"), otro("58"), ordenante("LLENO"), Devolucion{},
               otro("51"), otro("99"), otro("5"), Devolucion{.referencia = "ULTIMO"}});
    run();
    const Cells c = cells();
    EXPECT_TRUE(c.rows(1, u'A').empty());
    // With no items the count stands just before row 5, at 4, and the total is still two rows
    // further on, in row 6.
    EXPECT_EQ(c.at(u"1!B6"_s), text(u"Total importes"_s));
    EXPECT_EQ(c.at(u"1!C6"_s), u"0"_s); // a double, not a text
    EXPECT_EQ(c.rows(2, u'A'), (std::vector<int>{5, 6}));
    EXPECT_EQ(c.at(u"2!A6"_s), text(u"ULTIMO"_s));
    // Two items of 123.45 in rows 5 and 6 make 246.90, written in row 8. A last line that was read
    // but not handled would halve it.
    EXPECT_EQ(c.at(u"2!C8"_s).toDouble(), 246.9);
    EXPECT_EQ(c.order.count(u"CrearHoja(1)"_s) + c.order.count(u"CrearHoja(2)"_s), 2);
    // The changes are joined into one text because contains() on a list looks for a whole entry,
    // not for a part of one.
    EXPECT_FALSE(c.order.join(u'\n').contains(u"worksheets(3s)"_s));
}

TEST_F(GenerarLibroTest, AmountsAreWrittenAsTextAndSummedToTheCent)
{
    struct Case
    {
        std::vector<std::string> importes;
        std::vector<QString> written; // C of each row, <unset> when left empty
        double total;                 // the double that 1/100 of the exact sum in cents gives
    };
    // The last two of the ten characters are the cents and the first eight the units. A blank
    // amount leaves its cell unwritten, while zeros give "0,00"; in the first case 123.45, 0.00
    // and 0.05 make 123.5. A lone cents digit counts as tenths: "0,1" adds 0.10 to 1.00, hence 1.1
    // in the second case.
    const Case cases[] = {
        {{"0000012345", "0000000000", "          ", "0000000005"},
         {text(u"123,45"_s), text(u"0,00"_s), u"<unset>"_s, text(u"0,05"_s)},
         123.5},
        // Letters leave the cell empty and count nothing; spaces are trimmed
        // from each part ("000000001 " is 0 units and cents "1", that is 0,1).
        {{"00000X1000", "       100", "000000001 "}, {u"<unset>"_s, text(u"1,00"_s), text(u"0,1"_s)}, 1.1},
        // Cents that are no digits are shown as the bank sent them, after the
        // whole units without their zeros, and count nothing.
        {{"0000012345", "00000001AB", "0000000 7X"}, {text(u"123,45"_s), text(u"1,AB"_s), text(u"0,7X"_s)}, 123.45},
        // Ten dimes are one unit exactly: no drift from adding doubles.
        {std::vector<std::string>(10, "0000000010"), std::vector<QString>(10, text(u"0,10"_s)), 1.0},
        {{"0000000010", "0000000020"}, {text(u"0,10"_s), text(u"0,20"_s)}, 0.3},
    };
    for (const Case& k : cases) {
        recorder->clear();
        returns::openfiles::closeAll();
        std::vector<std::string> lines{presentador("19"), ordenante("ACME")};
        for (const std::string& importe : k.importes) {
            lines.push_back(Devolucion{.importe = importe});
        }
        writeFile(lines);
        run();
        const Cells c = cells();
        for (std::size_t i = 0; i < k.written.size(); ++i) {
            // The item row is used up even when its amount is left out, so the cells are looked up
            // by position in the list: the third amount is always in C7.
            EXPECT_EQ(c.at(u"1!C%1"_s.arg(5 + i)), k.written[i]) << k.importes[i];
        }
        // n items end in row 4 + n and the total is two rows below, in row 6 + n: C10 for four
        // amounts, C16 for ten.
        const QString total = c.at(u"1!C%1"_s.arg(6 + k.importes.size()));
        EXPECT_FALSE(total.startsWith(u'"')) << "the total is passed as a number";
        // Compared exactly and not within a tolerance: adding 0.1 and 0.2 as doubles does not give
        // 0.3, so the sum has to be kept in whole cents and divided once at the end.
        EXPECT_EQ(total.toDouble(), k.total);
    }
}

TEST_F(GenerarLibroTest, ItemRowTextsAndReasons)
{
    struct Case
    {
        std::string motivo;
        QString texto;
    };
    // Codes 1 to 4 have a text. The others tried here, a digit beyond them, zero, a blank and a
    // letter, all fall back to "Desconocido" and still get their row.
    const Case reasons[] = {{"1", u"Incorriente"_s},
                            {"2", u"No Domiciliado"_s},
                            {"3", u"Entidad-Oficina inexistente"_s},
                            {"4", u"Aplicacion R.D.338/90 NIF"_s},
                            {"5", u"Desconocido"_s},
                            {"0", u"Desconocido"_s},
                            {" ", u"Desconocido"_s},
                            {"a", u"Desconocido"_s}};
    std::vector<std::string> lines{presentador("58"), ordenante("ACME")};
    for (const Case& r : reasons) {
        lines.push_back(Devolucion{.motivo = r.motivo});
    }
    // Fields with spaces around them, bytes of the 8-bit set, and a record
    // that ends at character 100.
    lines.push_back(Devolucion{.referencia = "  R 1  ",
                               .titular = " NU\xD1"
                                          "EZ  PE\xD1"
                                          "A ",
                               .cuenta = " 21  4181  5133     ",
                               .codigoDevolucion = " 12   ",
                               .referenciaInterna = " I 2 ",
                               .concepto = "  CUOTA  MAYO ",
                               .fechaVto = " 1 2 3"});
    // The cut falls inside the return code, which begins at character 99, so just its first two
    // characters are left. The reason lies beyond the cut, which is why D reads "Desconocido".
    lines.push_back(Devolucion{.codigoDevolucion = "77"}.str().substr(0, 100));
    lines.push_back(otro("59"));
    writeFile(lines);
    run();
    const Cells c = cells();
    for (std::size_t i = 0; i < std::size(reasons); ++i) {
        EXPECT_EQ(c.at(u"1!D%1"_s.arg(5 + i)), text(reasons[i].texto)) << reasons[i].motivo;
    }
    // The eight reasons take rows 5 to 12, so the record with the spaces is in row 13 and the
    // short one in row 14.
    const int r = 5 + int(std::size(reasons));
    EXPECT_EQ(c.at(u"1!A%1"_s.arg(r)), text(u"R 1"_s));
    // Byte D1 is Ñ in the 8-bit set, and blanks are trimmed at the ends but kept inside. The
    // literal above is split after each D1 because the E or A that follows is a hexadecimal digit
    // and would be read as part of the escape.
    EXPECT_EQ(c.at(u"1!B%1"_s.arg(r)), text(u"NUÑEZ  PEÑA"_s));
    EXPECT_EQ(c.at(u"1!E%1"_s.arg(r)), text(u"12"_s));
    // The twenty characters are cut into 4, 4, 2 and 10 before trimming: " 21 ", " 418", "1 " and
    // " 5133     " become 21, 418, 1 and 5133.
    EXPECT_EQ(c.at(u"1!F%1"_s.arg(r)), text(u"21-418-1-5133"_s));
    EXPECT_EQ(c.at(u"1!G%1"_s.arg(r)), text(u"I 2"_s));
    EXPECT_EQ(c.at(u"1!H%1"_s.arg(r)), text(u"CUOTA  MAYO"_s));
    EXPECT_EQ(c.at(u"1!I%1"_s.arg(r)), text(u"1/2/3"_s));
    // The short record: E is its two bytes at 99-100, the later fields are
    // empty and the due date is its three empty pairs.
    EXPECT_EQ(c.at(u"1!E%1"_s.arg(r + 1)), text(u"77"_s));
    // The expected value is the two quotes of an empty text: the cell is written even though the
    // field is missing, unlike a blank amount, whose cell is not touched.
    EXPECT_EQ(c.at(u"1!G%1"_s.arg(r + 1)), text(QString()));
    EXPECT_EQ(c.at(u"1!H%1"_s.arg(r + 1)), text(QString()));
    EXPECT_EQ(c.at(u"1!I%1"_s.arg(r + 1)), text(u"//"_s));
    EXPECT_EQ(c.at(u"1!D%1"_s.arg(r + 1)), text(u"Desconocido"_s));
}

// How the run meets the application: attached (the user's), started, or none.
TEST_F(GenerarLibroTest, ApplicationIsAttachedOrStartedAndLetGoAccordingly)
{
    const QString save = u"call oExcel.workbooks.Add().SaveAs(FileName:=\""_s;
    struct Case
    {
        const char* what;
        bool running;
        bool startable;
        bool saveFails;
        QStringList tail;    // the changes after the total line
        QString saveMessage; // none when empty
    };
    // The application's reason for a failed save is its second line.
    const QString notSaved = u"No se puede guardar el libro de salida"_s;
    const QString notSavedWhy = notSaved + u"\ninjected failure"_s;
    // Each tail begins after the last page setup step. When the save fails in the user's
    // application there is no Close in the list, so the workbook stays there for the user; an
    // application the run started is quit in either case.
    const Case cases[] = {
        {"attached: only the run's workbook is closed",
         true,
         false,
         false,
         {u"SAVE"_s, u"call oExcel.workbooks.Add().Close(SaveChanges:=false)"_s,
          u"set oExcel.Application.displayalerts = true"_s},
         {}},
        {"started: quit", false, true, false, {u"SAVE"_s, u"call oExcel.quit()"_s}, {}},
        {"started, save fails: told, still quit",
         false,
         true,
         true,
         {u"SAVE !failed"_s, u"call oExcel.quit()"_s},
         notSavedWhy},
        {"attached, save fails: the unsaved workbook stays open",
         true,
         false,
         true,
         {u"SAVE !failed"_s, u"set oExcel.Application.displayalerts = true"_s},
         notSavedWhy},
        {"no application at all: told why", false, false, false, {}, notSaved + u"\ncannot start"_s},
    };
    writeFile({presentador("19"), ordenante("ACME"), Devolucion{}, otro("59")});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto rec = Recorder::create();
        if (k.saveFails) {
            // Only SaveAs fails, so the run gets through all its items first. The log marks the
            // failed call with " !failed", which is where that ending in the expected tails comes
            // from.
            rec->failWhen([](const automation::testing::RecordedCall& call) { return call.member == u"SaveAs"_s; });
        }
        ScriptedClass scripted;
        // An empty reference means there is nothing to attach to, or nothing that can be started;
        // with both empty the run has no application at all.
        scripted.running = k.running ? rec->root() : ObjectRef();
        scripted.started = k.startable ? rec->root() : ObjectRef();
        RecordingMessages shown;
        CountingPump lines;
        returns::openfiles::closeAll();
        GenerarLibro(sFileIn, sLibro, shown, lines, scripted.registry());

        EXPECT_EQ(scripted.attaches, 1);
        EXPECT_EQ(scripted.starts, k.running ? 0 : 1);
        EXPECT_EQ(lines.count, 4); // every line examined, the run went on
        QStringList changes = rec->changes();
        const auto total = changes.indexOf(u"set oExcel.worksheets(1s).pagesetup.CenterHorizontally = true"_s);
        // Without an application no page setup is logged, the index is -1 and the tail is empty. A
        // plain mid(total + 1) would then return the whole list.
        QStringList tail = total < 0 ? QStringList() : changes.mid(total + 1);
        // Shortens the logged call, whose path changes with the temporary directory, to SAVE and
        // keeps whatever follows it, such as the failure mark.
        tail.replaceInStrings(save + sLibro + u"\")"_s, u"SAVE"_s);
        EXPECT_EQ(tail, k.tail);
        if (!k.saveMessage.isEmpty()) {
            ASSERT_EQ(shown.shown.size(), 1u);
            EXPECT_EQ(shown.shown[0].text, k.saveMessage);
            EXPECT_EQ(shown.shown[0].icon, MessageIcon::Critical);
        } else {
            EXPECT_TRUE(shown.shown.empty());
        }
        EXPECT_FALSE(oExcel);
        // The returns file stays open however the save went, even when there was no application to
        // write to.
        EXPECT_EQ(returns::openfiles::openCount(), 1);
    }
}

TEST_F(GenerarLibroTest, BlankWorkbookPathEndsTheRunBeforeTheApplication)
{
    writeFile({presentador("58"), ordenante("ACME"), Devolucion{}});
    // A null path and one of nothing but spaces are treated alike.
    for (const QString& blank : {QString(), u"    "_s}) {
        returns::openfiles::closeAll();
        sNorma.clear();
        sLibro = blank;
        run();
        EXPECT_EQ(app.attaches + app.starts, 0);
        EXPECT_TRUE(recorder->lines().isEmpty());
        EXPECT_TRUE(messages.shown.empty());
        // The norm is set and the file is left open although nothing is written, so the file is
        // examined before the workbook path is looked at.
        EXPECT_EQ(sNorma, "58");
        EXPECT_EQ(returns::openfiles::openCount(), 1);
    }
}

TEST_F(GenerarLibroTest, RefusedFilesAreToldAndTouchNoApplication)
{
    struct Case
    {
        const char* what;
        std::optional<std::string> bytes; // no file at all when empty
        QString message;
        MessageIcon icon;
    };
    const Case cases[] = {
        {"missing file", std::nullopt, u"No se puede abrir el fichero de entrada"_s, MessageIcon::Critical},
        {"empty file", std::string(), u"El fichero no tiene el formato correcto"_s, MessageIcon::Information},
        {"another norm", fileText({RecordBuilder("51").at(3, "80").width(162), ordenante("ACME")}),
         u"El fichero no tiene el formato correcto"_s, MessageIcon::Information},
        {"short first line", std::string("519\r\n"), u"El fichero no tiene el formato correcto"_s,
         MessageIcon::Information},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Removes the file of the previous case; the missing-file case writes none and would
        // otherwise find that one.
        QFile::remove(sFileIn);
        if (k.bytes) {
            ASSERT_TRUE(writeBytes(sFileIn, *k.bytes));
        }
        // A norm from an earlier file is put in place first: a refused file must leave it as it
        // was, and must not stay open either.
        sNorma = "58";
        messages.shown.clear();
        run();
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, k.message);
        EXPECT_EQ(messages.shown[0].icon, k.icon);
        EXPECT_EQ(sNorma, "58");
        EXPECT_EQ(returns::openfiles::openCount(), 0);
        EXPECT_EQ(app.attaches + app.starts, 0);
    }
}

TEST_F(GenerarLibroTest, AFileThatCannotBeReadToItsEndSavesNothing)
{
    // A file larger than the reader's buffer, cut while the run reads it, so
    // that the reader meets its end before the size it had when opened.
    std::vector<std::string> lines{presentador("19"), ordenante("ACME")};
    // Enough records to take the file well past the 100000 bytes at which it is cut, so that there
    // is still something to read when the cut is made.
    for (int i = 0; i < 3000; ++i) {
        lines.push_back(Devolucion{.importe = "0000000100"});
    }
    writeFile(lines);
    const std::string path = QFile::encodeName(sFileIn).toStdString();
    // Called once for each line examined. At the fifth it shortens the file and returns true when
    // that worked; at the others the first condition is already true. Returning false would stop
    // the run as if the program were closing, and no read error would be reported.
    pump.keepGoing = [&path](int count) { return count != 5 || ::truncate(path.c_str(), 100000) == 0; };
    run();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, u"No se puede leer el fichero de entrada"_s);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Critical);
    const QString all = recorder->changes().join(u'\n');
    // Items read before the cut did reach the worksheet, so the workbook is incomplete and must
    // get neither its total nor a save.
    EXPECT_TRUE(all.contains(u"range(\"A5\")"_s));
    EXPECT_FALSE(all.contains(u"SaveAs"_s));
    EXPECT_FALSE(all.contains(u"Total importes"_s));
    EXPECT_EQ(recorder->changes().last(), u"call oExcel.quit()"_s);

    // A file whose very first read fails (this process's memory at address
    // 0): the same message, not the format one, and no application.
    messages.shown.clear();
    // The first half of the test attached and started once each, so the counts go back to zero
    // before checking that the second half does neither.
    app.attaches = app.starts = 0;
    sFileIn = u"/proc/self/mem"_s;
    run();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, u"No se puede leer el fichero de entrada"_s);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Critical);
    EXPECT_EQ(app.attaches + app.starts, 0);
}

TEST_F(GenerarLibroTest, ProgramClosingStopsTheRunWithoutSaving)
{
    writeFile({presentador("19"), ordenante("ACME"), Devolucion{}, Devolucion{}, Devolucion{}});
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running ? "attached" : "started");
        auto rec = Recorder::create();
        ScriptedClass scripted;
        (running ? scripted.running : scripted.started) = rec->root();
        CountingPump closing; // closing while the first item is examined
        // The lines are the presenter, the party and then the first item, so the third call is the
        // one that says stop.
        closing.keepGoing = [](int count) { return count < 3; };
        returns::openfiles::closeAll();
        GenerarLibro(sFileIn, sLibro, messages, closing, scripted.registry());

        EXPECT_EQ(closing.count, 3);
        const QStringList changes = rec->changes();
        const QString all = changes.join(u'\n');
        // The item being examined when the program closes is still written in row 5; the next one,
        // which would be row 6, is not reached.
        EXPECT_TRUE(all.contains(u"range(\"A5\")"_s));
        EXPECT_FALSE(all.contains(u"range(\"A6\")"_s));
        EXPECT_FALSE(all.contains(u"SaveAs"_s));
        EXPECT_FALSE(all.contains(u"Total importes"_s));
        expectLetGoUnsaved(changes, running);
        EXPECT_TRUE(messages.shown.empty());
        EXPECT_FALSE(QFile::exists(sLibro));
    }
}

TEST_F(GenerarLibroTest, ASepaReportBrokenInTheMiddleIsToldAndNeverSaved)
{
    // QFile::copy does not overwrite an existing file, so the target has to be gone first.
    QFile::remove(sFileIn);
    ASSERT_TRUE(QFile::copy(sepaFixture("roto_en_medio.xml"), sFileIn));
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running ? "attached" : "started");
        auto rec = Recorder::create();
        ScriptedClass scripted;
        (running ? scripted.running : scripted.started) = rec->root();
        returns::openfiles::closeAll();
        messages.shown.clear();
        GenerarLibro(sFileIn, sLibro, messages, pump, scripted.registry());

        const QStringList changes = rec->changes();
        const QString all = changes.join(u'\n');
        // The two items before the error had reached the worksheet ...
        EXPECT_TRUE(all.contains(u"range(\"A6\").Value = \"E2E-0003\""_s));
        // ... but the run neither closes the worksheets nor saves.
        EXPECT_FALSE(all.contains(u"Total importes"_s));
        EXPECT_FALSE(all.contains(u"SaveAs"_s));
        expectLetGoUnsaved(changes, running);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, u"El fichero no tiene el formato correcto"_s);
        EXPECT_EQ(messages.shown[0].icon, MessageIcon::Information);
        // Unlike a file refused at its first line, this one was recognised and read in part, so
        // the norm is already set when the error turns up.
        EXPECT_EQ(sNorma, "SEPA");
    }
}

// A light stand-in for the application, for runs of a worksheet's full
// length: every read yields an object that remembers its worksheet and cell;
// it keeps only what the test looks at.
class SheetCounter : public std::enable_shared_from_this<SheetCounter>
{
public:
    // Every object handed out is a copy with its own position, so worksheets(2s) followed by
    // range("A5") ends as sheet 2, cell A5, and no object changes under a caller that still holds
    // it.
    struct Node final : Object
    {
        std::shared_ptr<SheetCounter> owner;
        std::int16_t sheet = 0;
        QString cell;

        Result get(QStringView member, std::span<const Variant> index) override
        {
            auto child = std::make_shared<Node>(*this);
            if (automation::isMember(member, "worksheets"_L1) && !index.empty()) {
                child->sheet = index[0].toInt16();
            } else if (automation::isMember(member, "range"_L1) && !index.empty()) {
                child->cell = index[0].text();
            }
            // Every read succeeds and yields an object, even that of a plain property, so this
            // fake never gives the run an error to handle.
            return Result::success(Variant(ObjectRef(child)));
        }
        Result set(QStringView member, const Variant& value) override
        {
            // Just values written to a cell are passed on; names, fonts and page setup are
            // accepted and forgotten, which keeps memory small over many thousands of rows.
            if (automation::isMember(member, "Value"_L1) && !cell.isEmpty()) {
                owner->written(sheet, cell, value);
            }
            return Result::success();
        }
        Result call(QStringView, std::span<const Variant>, std::span<const automation::NamedArg>) override
        {
            return Result::success(Variant(ObjectRef(std::make_shared<Node>(*this))));
        }
    };

    ObjectRef root()
    {
        auto node = std::make_shared<Node>();
        // shared_from_this() needs the counter to be held by a shared_ptr already, so the tests
        // create it with make_shared. The nodes own the counter but it does not own them, so there
        // is no cycle.
        node->owner = shared_from_this();
        return node;
    }

    void written(std::int16_t sheet, const QString& cell, const Variant& value)
    {
        // Column A is written for every item, so its cells count the rows; A3 is the heading. Item
        // amounts are texts, so testing for a double picks out the total and leaves them aside.
        if (cell.startsWith(u'A') && cell != u"A3"_s) {
            auto& [count, last] = itemRows[sheet];
            ++count;
            last = std::max(last, cell.mid(1).toInt());
        } else if (value.isDouble() || value.text() == u"Total importes"_s) {
            totals[QString::number(sheet) + u'!' + cell] = value;
        }
    }

    std::map<std::int16_t, std::pair<int, int>> itemRows; // sheet: rows written, last row
    std::map<QString, Variant> totals;
};

TEST_F(GenerarLibroTest, ItemsBeyondTheLastRowAreReportedNotLost)
{
    // Rows 5 to 65534 take 65530 items; the total line is row 65536.
    const int fit = exporting::kUltimaFilaDevolucion - 4;
    std::string bytes = fileText({presentador("19"), ordenante("GRANDE UNO")});
    const std::string item = fileText({Devolucion{.importe = "0000000001"}});
    // Two items more than fit, then one more than fits for the last party, so that the message has
    // to show both the plural and the singular.
    for (int i = 0; i < fit + 2; ++i) {
        bytes += item;
    }
    bytes += fileText({ordenante("PEQUENO"), Devolucion{}, ordenante("GRANDE DOS")});
    for (int i = 0; i < fit + 1; ++i) {
        bytes += item;
    }
    ASSERT_TRUE(writeBytes(sFileIn, bytes));
    auto counter = std::make_shared<SheetCounter>();
    app.started = counter->root();
    run();

    EXPECT_EQ(counter->itemRows[1], std::make_pair(fit, exporting::kUltimaFilaDevolucion));
    // The party between the two long ones has a worksheet of its own and one item in row 5: what
    // did not fit before it does not spill over.
    EXPECT_EQ(counter->itemRows[2], std::make_pair(1, 5));
    EXPECT_EQ(counter->itemRows[3], std::make_pair(fit, exporting::kUltimaFilaDevolucion));
    EXPECT_EQ(counter->totals[u"1!B65536"_s].text(), u"Total importes"_s);
    // The total is the sum of the amounts shown: 65530 cents.
    EXPECT_EQ(counter->totals[u"1!C65536"_s].toDouble(), fit / 100.0);
    EXPECT_EQ(counter->totals[u"3!C65536"_s].toDouble(), fit / 100.0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Information);
    const QString message = messages.shown[0].text;
    // Each party is named with its worksheet and how many of its items were left out, 2 of 65532
    // here. A party whose items all fit is not mentioned.
    EXPECT_TRUE(message.contains(u"GRANDE UNO (hoja 1): 2 recibos"_s)) << message.toStdString();
    EXPECT_TRUE(message.contains(u"GRANDE DOS (hoja 3): 1 recibo"_s)) << message.toStdString();
    EXPECT_FALSE(message.contains(u"PEQUENO"_s));
}

} // namespace

namespace {

// The left-out counts are grouped in thousands the Spanish way, whatever
// the regional settings: the message is Spanish.
TEST_F(GenerarLibroTest, LeftOutCountsAreWrittenWithTheThousandsSeparator)
{
    // Keeps the default locale in force now. It is put back right after the run and before the
    // first ASSERT, which could leave the test early and pass the American setting on to later
    // tests.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const int fit = exporting::kUltimaFilaDevolucion - 4;
    std::string bytes = fileText({presentador("19"), ordenante("GRANDE")});
    const std::string item = fileText({Devolucion{.importe = "0000000001"}});
    // With 65530 that fit and 34470 more, the file has 100000 items. American settings would write
    // the rest as 34,470, so the point in the expected text shows that the default locale is not
    // used.
    for (int i = 0; i < fit + 34470; ++i) {
        bytes += item;
    }
    ASSERT_TRUE(writeBytes(sFileIn, bytes));
    auto counter = std::make_shared<SheetCounter>();
    app.started = counter->root();
    run();
    QLocale::setDefault(saved);

    ASSERT_EQ(messages.shown.size(), 1u);
    const QString message = messages.shown[0].text;
    EXPECT_TRUE(message.contains(u"GRANDE (hoja 1): 34.470 recibos"_s)) << message.toStdString();
}

TEST_F(GenerarLibroTest, PartiesBeyondTheLastSheetPositionAreReportedNotLost)
{
    // Sheet positions are 16-bit: party 32767 gets the last one, the parties
    // after it none, and their items are reported.
    std::vector<std::string> lines{presentador("19")};
    for (int p = 1; p <= 32767; ++p) {
        lines.push_back(ordenante("ORDENANTE"));
    }
    // This item belongs to party 32767, the last with a worksheet, and its 1.00 is the total
    // checked in C7. The two parties that follow have items but no worksheet.
    lines.push_back(Devolucion{.importe = "0000000100"});
    lines.push_back(ordenante("SIN SITIO UNO"));
    lines.push_back(Devolucion{});
    lines.push_back(Devolucion{});
    lines.push_back(ordenante("SIN SITIO DOS"));
    lines.push_back(Devolucion{});
    writeFile(lines);
    auto counter = std::make_shared<SheetCounter>();
    app.started = counter->root();
    run();

    EXPECT_EQ(counter->itemRows[32767], std::make_pair(1, 5));
    EXPECT_EQ(counter->totals[u"32767!C7"_s].toDouble(), 1.0);
    // Row 6 is where the total of a party without items goes. A total for the later parties sent
    // to the last worksheet by mistake could land there.
    EXPECT_EQ(counter->totals.count(u"32767!C6"_s), 0u) << "no second total line for the parties after it";
    ASSERT_EQ(messages.shown.size(), 1u);
    const QString message = messages.shown[0].text;
    // A party without a worksheet is reported with all its items, in words instead of a sheet
    // number.
    EXPECT_TRUE(message.contains(u"SIN SITIO UNO (sin hoja): 2 recibos"_s)) << message.toStdString();
    EXPECT_TRUE(message.contains(u"SIN SITIO DOS (sin hoja): 1 recibo"_s)) << message.toStdString();
}

} // namespace

namespace {

TEST_F(GenerarLibroTest, ManyPartiesWithItemsLeftOutAreListedUpToTwenty)
{
    std::vector<std::string> lines{presentador("19")};
    for (int p = 1; p <= 32767; ++p) {
        lines.push_back(ordenante("ORDENANTE"));
    }
    // Twenty-five parties with one left-out item each, numbered so that the checks can tell that
    // they are listed in file order: twenty by name and the other 5 as a count.
    for (int p = 1; p <= 25; ++p) {
        lines.push_back(ordenante("SIN SITIO " + std::to_string(p)));
        lines.push_back(Devolucion{});
    }
    writeFile(lines);
    auto counter = std::make_shared<SheetCounter>();
    app.started = counter->root();
    run();

    ASSERT_EQ(messages.shown.size(), 1u);
    const QStringList message = messages.shown[0].text.split(u'\n');
    // The heading, an empty line, twenty parties and the count of the rest.
    ASSERT_EQ(message.size(), 23) << messages.shown[0].text.toStdString();
    // Entries 0 and 1 are the heading and the empty line, so the first party is entry 2, the
    // twentieth is entry 21 and the count of the rest is entry 22.
    EXPECT_EQ(message[2], u"SIN SITIO 1 (sin hoja): 1 recibo"_s);
    EXPECT_EQ(message[21], u"SIN SITIO 20 (sin hoja): 1 recibo"_s);
    EXPECT_EQ(message[22], u"y 5 ordenantes más"_s);
}

// An application that runs out of memory when the item row at `cell` is
// written, and records the calls made of it.
class OutOfMemoryApp final : public Object
{
public:
    // The list of calls is shared by all the objects that come from one another, so a call on a
    // workbook deep in the chain shows up in the object the test holds.
    explicit OutOfMemoryApp(QString cell, std::shared_ptr<QStringList> calls = std::make_shared<QStringList>())
        : m_cell(std::move(cell))
        , m_calls(std::move(calls))
    {
    }
    Result get(QStringView member, std::span<const Variant> index) override
    {
        auto child = std::make_shared<OutOfMemoryApp>(m_cell, m_calls);
        // A range sets the cell and any other read keeps the current one, so an object reached
        // through range("B6") still knows that it is at B6.
        child->m_at = automation::isMember(member, "range"_L1) && !index.empty() ? index[0].text() : m_at;
        return Result::success(Variant(ObjectRef(child)));
    }
    Result set(QStringView member, const Variant&) override
    {
        // The exception is thrown out of the call instead of being returned as a failed Result, so
        // it takes another way through the run than a save that fails.
        if (automation::isMember(member, "Value"_L1) && m_at == m_cell) {
            throw std::bad_alloc();
        }
        return Result::success();
    }
    Result call(QStringView member, std::span<const Variant>, std::span<const automation::NamedArg>) override
    {
        // Records the name alone, which is enough to tell SaveAs, Close and quit apart. The object
        // returned starts with no cell.
        m_calls->push_back(member.toString());
        return Result::success(Variant(ObjectRef(std::make_shared<OutOfMemoryApp>(m_cell, m_calls))));
    }
    QStringList calls() const { return *m_calls; }

private:
    QString m_cell;
    QString m_at;
    std::shared_ptr<QStringList> m_calls;
};

TEST_F(GenerarLibroTest, RunningOutOfMemoryIsToldAndSavesNothing)
{
    // The items go in rows 5 to 7, so failing at B6 strikes in the second one, with a workbook
    // open and one item already written.
    writeFile({presentador("19"), ordenante("ACME"), Devolucion{}, Devolucion{}, Devolucion{}, otro("59")});
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running ? "attached" : "started");
        auto oom = std::make_shared<OutOfMemoryApp>(u"B6"_s);
        ScriptedClass scripted;
        (running ? scripted.running : scripted.started) = oom;
        RecordingMessages shown;
        returns::openfiles::closeAll();
        GenerarLibro(sFileIn, sLibro, shown, pump, scripted.registry());

        ASSERT_EQ(shown.shown.size(), 1u);
        // The first line is the one shown for a failed save, and the reason comes under it.
        EXPECT_EQ(shown.shown[0].text, u"No se puede guardar el libro de salida\nNo hay memoria suficiente."_s);
        EXPECT_EQ(shown.shown[0].icon, MessageIcon::Critical);
        const QStringList calls = oom->calls();
        EXPECT_FALSE(calls.contains(u"SaveAs"_s)) << calls.join(u' ').toStdString();
        // The run's workbook is let go: closed unsaved in the user's instance,
        // the application quit when the run started it.
        EXPECT_TRUE(calls.contains(running ? u"Close"_s : u"quit"_s)) << calls.join(u' ').toStdString();
        // The reference has to be released when the run ends by an exception too, not just on the
        // normal way out.
        EXPECT_FALSE(oExcel);
    }
}

} // namespace
