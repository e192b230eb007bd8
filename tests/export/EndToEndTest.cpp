// The conversion run with the embedded spreadsheet application, the saved
// workbook read back with python3-xlrd (tests/spreadsheet/read_xls.py).
#include "tests/support/Command.h"
#include "tests/support/Files.h"
#include "tests/support/Fixtures.h"
#include "tests/support/RecordBuilder.h"
#include "tests/support/SepaReport.h"
#include "tests/support/RecordingMessages.h"

#include "automation/ClassRegistry.h"
#include "export/Excel.h"
#include "export/modMain.h"
#include "returns/Norma.h"
#include "returns/OpenFiles.h"
#include "spreadsheet/EmbeddedExcel.h"
#include "SpreadsheetTestSupport.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ReadOnlyFolder.h"

#include "core/UserMessages.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

#include <sys/mount.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// A saved workbook as tests/spreadsheet/read_xls.py (xlrd) reads it back.
struct SavedWorkbook
{
    // The script's whole answer. A key that is missing reads as an undefined value, so sheets()
    // then gives an empty array and error() an empty string instead of failing. A test must
    // therefore check the number of sheets before it trusts anything read from one of them.
    QJsonObject json;

    QJsonArray sheets() const { return json[u"sheets"].toArray(); }
    QString error() const { return json[u"error"].toString(); }
    QStringList names() const
    {
        QStringList out;
        for (const auto& s : sheets()) {
            out << s.toObject()[u"name"].toString();
        }
        return out;
    }
    // Positions count from 1, as the worksheets do, so sheet(1) is element 0 of the array. A
    // position past the last sheet gives an empty object, which reads as a sheet without cells.
    QJsonObject sheet(int position) const { return sheets().at(position - 1).toObject(); }
    // [row, column, kind, value, bold, colour] of a cell given in A1 form.
    QJsonArray cell(int position, const QString& address) const
    {
        // The address must be one capital letter followed by the row number, so columns past Z
        // cannot be asked for. "D1" gives column 3 and row 0, the zero-based pair under which the
        // script lists its cells.
        const int column = address.at(0).unicode() - u'A';
        const int row = address.mid(1).toInt() - 1;
        return spreadsheet::testing::cellAt(sheet(position), row, column);
    }
    // An absent cell is an empty array, whose element 3 is undefined: it turns into an empty
    // string or 0.0. A check for "" or 0 cannot tell such a cell from one holding that value, so
    // tests that care look at kind() or at cell().isEmpty() as well.
    QJsonValue value(int position, const QString& address) const { return cell(position, address).at(3); }
    QString kind(int position, const QString& address) const { return cell(position, address).at(2).toString(); }
    bool bold(int position, const QString& address) const { return cell(position, address).at(4).toBool(); }
    // True when the script lists no cell at all for the sheet. A blank cell that the script does
    // list makes this false.
    bool empty(int position) const { return sheet(position)[u"cells"].toArray().isEmpty(); }
    // The rows, from row 5 down, whose cell in `column` holds a value.
    std::vector<int> itemRows(int position, char column) const
    {
        std::vector<int> rows;
        for (const auto& c : sheet(position)[u"cells"].toArray()) {
            const QJsonArray cellData = c.toArray();
            // Row 5 is index 4 here, the first row below the headings in row 3 and the empty row
            // 4. The totals are not left out: for items in rows 5 and 6 column 'A' gives {5, 6},
            // but column 'C' gives {5, 6, 8}, as the total stands in C8.
            if (cellData.at(1).toInt() == column - 'A' && cellData.at(0).toInt() >= 4
                && cellData.at(2).toString() != u"blank"_s) {
                rows.push_back(cellData.at(0).toInt() + 1);
            }
        }
        // The order in which the script lists the cells is not relied on; callers compare the
        // whole vector and take its last element as the lowest row.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
};

std::string otro(std::string_view code)
{
    // Only the record code is set. The tests use it with "58" and "59" for lines that are neither
    // a party's header nor an item, which must add no row to any sheet.
    return RecordBuilder(code).width(162);
}

std::vector<std::string> twoParties(const std::string& norma)
{
    // Amounts are ten digits in cents. PRIMERO adds 12345 + 0, so its total is 123,45; SEGUNDO
    // adds 1000 + a blank field + 5, so 10,05. The blank amount, the date with a leading space and
    // the motivo "a" are the odd cases. Changing a record here changes the cells, rows and totals
    // expected by several tests.
    return {presentador(norma),
            ordenante("PRIMERO"),
            Devolucion{.referencia = "R11", .importe = "0000012345"},
            Devolucion{.referencia = "R12", .importe = "0000000000", .fechaVto = " 10105"},
            ordenante("SEGUNDO"),
            Devolucion{.referencia = "R21", .importe = "0000001000", .motivo = "1"},
            Devolucion{.referencia = "R22", .importe = "          ", .motivo = "4"},
            Devolucion{.referencia = "R23", .importe = "0000000005", .motivo = "a"},
            otro("59")};
}

// One ordering party of `items` returned items, every field as long as its
// layout lets it be (norm 58, so column I too): the widest sheet a file of
// that many items gives. The amounts add up to 371.269,35 for 30 items.
std::vector<std::string> widestParty(int items)
{
    std::vector<std::string> lines{presentador("58"), ordenante("COMERCIAL HORTOFRUTICOLA DEL SUR Y ESTE")};
    for (int i = 0; i < items; ++i) {
        // Each text fits its 16 bytes with the closing zero: the reference takes 3 + 9 characters,
        // the amount 10 and the internal reference 3 + 7. A longer format would be cut by snprintf
        // without any error.
        char referencia[16];
        char importe[16];
        char interna[16];
        std::snprintf(referencia, sizeof referencia, "REF%09d", i);
        // Every item differs by one cent, so a lost or doubled row changes the total. For 30 items
        // the cents are 30 x 1237550 + (0 + 1 + ... + 29) = 37126500 + 435 = 37126935.
        std::snprintf(importe, sizeof importe, "%010d", 1237550 + i);
        std::snprintf(interna, sizeof interna, "INT%07d", i);
        lines.push_back(Devolucion{.referencia = referencia,
                                   .titular = "GARCIA LOPEZ DE LA FUENTE, JUAN FRANCISC",
                                   .importe = importe,
                                   .codigoDevolucion = "AM04  ",
                                   .referenciaInterna = interna,
                                   .concepto = "CUOTA MENSUAL DE MANTENIMIENTO ENERO 200",
                                   .motivo = "3"});
    }
    lines.push_back(otro("59"));
    return lines;
}

// Gives each test a temporary folder, a registry that starts the embedded application, and
// recorders for the messages and the pump calls. A test either calls convert() or convertFile(),
// which read the workbook back, or calls GenerarLibro itself when no readable workbook is expected
// at sLibro.
class EndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, though TearDown still runs.
        ASSERT_TRUE(dir.isValid());
        // The run finds its application through this registry, so this must come before any
        // conversion. A test may register the class again to change how the application starts.
        registerEmbeddedExcel(registry);
        sFileIn = dir.filePath(u"DEVOL.TXT"_s);
        sLibro = dir.filePath(u"DEVOL.xls"_s);
    }
    void TearDown() override
    {
        // The application object, the open files and sNorma are globals that outlive the fixture.
        // This checks that the run let go of its application whatever its outcome; the two lines
        // below clear the rest, so that the next test in the same process does not start from
        // leftovers.
        EXPECT_FALSE(oExcel);
        returns::openfiles::closeAll();
        sNorma.clear();
    }

    SavedWorkbook convert(const std::vector<std::string>& lines)
    {
        // The input is written over at the same path on each call, and the workbook too unless the
        // test moves sLibro first. A second conversion in one test therefore replaces the first
        // one's files.
        writeReturnsFile(sFileIn.toStdString(), lines);
        return convertFile();
    }
    SavedWorkbook convertFile()
    {
        // Nothing from an earlier run may still be open when the next begins. Tests that call
        // GenerarLibro more than once have to do this themselves.
        returns::openfiles::closeAll();
        GenerarLibro(sFileIn, sLibro, messages, pump, registry);
        SavedWorkbook book{spreadsheet::testing::readBack(sLibro)};
        // EXPECT and not ASSERT, because an ASSERT cannot be used in a function that returns a
        // value. After a failure the caller gets a workbook without sheets and stops at its own
        // size check, where it has one.
        EXPECT_TRUE(book.error().isEmpty()) << book.error().toStdString();
        return book;
    }

    // A workbook already at sLibro, which a failed or stopped run must keep.
    static constexpr const char* kOldWorkbook = "the workbook saved last week";
    // The text is no workbook at all, so any save that touched the file shows in a byte
    // comparison. The result is to be asserted: without the old file in place, a later "unchanged"
    // check would fail for the wrong reason.
    bool writeOldWorkbook() const { return writeBytes(sLibro, kOldWorkbook); }

    // The bytes of the file at sLibro as it is now, none when it is missing.
    QByteArray workbookBytes() const { return readBytes(sLibro); }

    // The folder and everything in it is deleted when the fixture is destroyed, so nothing may
    // still be mounted or open inside it by then.
    QTemporaryDir dir;
    automation::ClassRegistry registry;
    // The two paths are not constant: several tests point them at other files between runs, and
    // convertFile(), writeOldWorkbook() and workbookBytes() follow whatever they hold at that
    // moment.
    QString sFileIn;
    QString sLibro;
    // Messages pile up over the runs of one test. A test that makes several runs and expects a
    // message from each clears the list before the next.
    RecordingMessages messages;
    // Counts the calls the run makes to it. Its keepGoing receives that count, and answering false
    // stops the run; tests also use it to change the input file at a known point of the reading.
    CountingPump pump;
};

TEST_F(EndToEndTest, TwoOrderingPartiesInNorma19And58)
{
    const QStringList headings{u"Código de referencia"_s,
                               u"Nombre del titular"_s,
                               u"Importe"_s,
                               u"Motivo devolución"_s,
                               u"Código devolución"_s,
                               u"Cuenta corriente"_s,
                               u"Referencia Interna"_s,
                               u"Concepto"_s};
    for (const std::string norma : {"19", "58"}) {
        SCOPED_TRACE(norma);
        const SavedWorkbook book = convert(twoParties(norma));
        // At least two and not exactly two: the workbook is created with worksheets of its own,
        // and those that no party needs stay behind the party sheets. For the same reason only the
        // first two names are compared.
        ASSERT_GE(book.sheets().size(), 2);
        EXPECT_EQ(book.names().mid(0, 2), (QStringList{u"PRIMERO"_s, u"SEGUNDO"_s}));
        EXPECT_TRUE(messages.shown.empty());

        for (int sheet : {1, 2}) {
            SCOPED_TRACE(sheet);
            // Title: merged, bold, blue (colour index 5 of the default palette).
            EXPECT_EQ(book.value(sheet, u"D1"_s).toString(), sheet == 1 ? u"PRIMERO"_s : u"SEGUNDO"_s);
            EXPECT_TRUE(book.bold(sheet, u"D1"_s));
            // The saved file counts the palette's entries from 8, so entry 5 is index 8 + 4 = 12.
            // The next line checks that this index is pure blue in the file.
            EXPECT_EQ(book.cell(sheet, u"D1"_s).at(5).toInt(), 12); // the palette's entry 5
            EXPECT_EQ(book.json[u"colour_12"].toArray(), (QJsonArray{0, 0, 255}));
            // The range is first row, row end, first column, column end, with both ends excluded:
            // row 0 and columns 3 to 6, that is D1:G1. The title's text is in the top left cell,
            // D1.
            EXPECT_EQ(book.sheet(sheet)[u"merged"].toArray(), (QJsonArray{QJsonValue(QJsonArray{0, 1, 3, 7})}));
            for (int i = 0; i < headings.size(); ++i) {
                const QString address = QChar(u'A' + i) + u"3"_s;
                EXPECT_EQ(book.value(sheet, address).toString(), headings[i]) << address.toStdString();
                EXPECT_TRUE(book.bold(sheet, address)) << address.toStdString();
            }
            // For norm 19 the cell is absent and reads as an empty string, which compares equal to
            // a null QString. The bold check below works the same way, an absent cell reading as
            // not bold.
            EXPECT_EQ(book.value(sheet, u"I3"_s).toString(), norma == "58" ? u"Fecha Vto"_s : QString());
            EXPECT_EQ(book.bold(sheet, u"I3"_s), norma == "58");
            EXPECT_TRUE(book.sheet(sheet)[u"hcenter"].toBool());
            EXPECT_FALSE(book.sheet(sheet)[u"widths"].toObject().isEmpty()) << "columns fitted";
        }
        EXPECT_EQ(book.itemRows(1, 'A'), (std::vector<int>{5, 6}));
        // Row 6 belongs to the item with the blank amount: it has its reference in column A and so
        // keeps its row although its C cell is empty.
        EXPECT_EQ(book.itemRows(2, 'A'), (std::vector<int>{5, 6, 7}));

        // Amounts as text, the totals as bold numbers below one empty row.
        EXPECT_EQ(book.value(1, u"C5"_s).toString(), u"123,45"_s);
        // An amount of ten zeros is a value and is written; the blank one on the other sheet is
        // not.
        EXPECT_EQ(book.value(1, u"C6"_s).toString(), u"0,00"_s);
        // The last item is in row 6, row 7 stays empty and the total goes in row 8: two rows below
        // the last item. The second sheet has three items, down to row 7, so its total is in row
        // 9.
        EXPECT_EQ(book.value(1, u"B8"_s).toString(), u"Total importes"_s);
        EXPECT_EQ(book.kind(1, u"C8"_s), u"number"_s);
        // Compared without a tolerance on purpose. The total has to be the very double that the
        // literal 123.45 gives, so a sum that gathered rounding errors on the way would fail here.
        EXPECT_EQ(book.value(1, u"C8"_s).toDouble(), 123.45);
        EXPECT_TRUE(book.bold(1, u"B8"_s) && book.bold(1, u"C8"_s));
        EXPECT_EQ(book.value(2, u"C5"_s).toString(), u"10,00"_s);
        EXPECT_TRUE(book.cell(2, u"C6"_s).isEmpty()) << "a blank amount leaves the cell empty";
        EXPECT_EQ(book.value(2, u"C7"_s).toString(), u"0,05"_s);
        EXPECT_EQ(book.value(2, u"B9"_s).toString(), u"Total importes"_s);
        EXPECT_EQ(book.value(2, u"C9"_s).toDouble(), 10.05);

        // The item row's other columns.
        EXPECT_EQ(book.value(1, u"A5"_s).toString(), u"R11"_s);
        EXPECT_EQ(book.value(1, u"B5"_s).toString(), u"GARCIA LOPEZ JUAN"_s);
        EXPECT_EQ(book.value(1, u"D5"_s).toString(), u"No Domiciliado"_s);
        EXPECT_EQ(book.value(1, u"E5"_s).toString(), u"000001"_s);
        // The account's twenty digits are shown in groups of 4, 4, 2 and 10.
        EXPECT_EQ(book.value(1, u"F5"_s).toString(), u"0049-1500-05-1234567890"_s);
        EXPECT_EQ(book.value(1, u"G5"_s).toString(), u"INT0000001"_s);
        EXPECT_EQ(book.value(1, u"H5"_s).toString(), u"CUOTA ENERO"_s);
        // The reason column comes from the motivo of each record: "1", "4" and the unknown "a",
        // which has to give a text of its own and neither an empty cell nor a failed run.
        EXPECT_EQ(book.value(2, u"D5"_s).toString(), u"Incorriente"_s);
        EXPECT_EQ(book.value(2, u"D6"_s).toString(), u"Aplicacion R.D.338/90 NIF"_s);
        EXPECT_EQ(book.value(2, u"D7"_s).toString(), u"Desconocido"_s);
        if (norma == "58") {
            EXPECT_EQ(book.value(1, u"I5"_s).toString(), u"15/01/05"_s);
            // The date field " 10105" has a space where the day's first digit would be; the day
            // comes out as a single 1, without a space or a zero before it.
            EXPECT_EQ(book.value(1, u"I6"_s).toString(), u"1/01/05"_s);
            EXPECT_EQ(book.itemRows(2, 'I'), (std::vector<int>{5, 6, 7}));
        } else {
            EXPECT_TRUE(book.itemRows(1, 'I').empty());
            EXPECT_TRUE(book.itemRows(2, 'I').empty());
        }
    }
}

TEST_F(EndToEndTest, PartyWithoutItemsAndItemsOutsideAnyParty)
{
    // This item comes before the presentador record and before any party, so there is no sheet it
    // could go on. It has to be dropped without stopping the conversion of the lines after it.
    const std::string firstItem = RecordBuilder(Devolucion{.referencia = "ANTES"}.str()).at(3, "90");
    const SavedWorkbook book = convert({firstItem, presentador("19"), ordenante("VACIO"), otro("58"),
                                        ordenante("LLENO"), Devolucion{.referencia = "ULTIMO"}});
    ASSERT_GE(book.sheets().size(), 2);
    // With no items the total still stands two rows below where the items would end: row 4 + 2 =
    // 6. One item in row 5 puts it in row 7, as on the second sheet.
    EXPECT_EQ(book.value(1, u"B6"_s).toString(), u"Total importes"_s);
    // The kind is checked first because an absent cell would also read as 0.0 on the next line.
    EXPECT_EQ(book.kind(1, u"C6"_s), u"number"_s);
    EXPECT_EQ(book.value(1, u"C6"_s).toDouble(), 0.0);
    EXPECT_TRUE(book.itemRows(1, 'A').empty());
    // The file's last line is an item: written and counted.
    EXPECT_EQ(book.value(2, u"A5"_s).toString(), u"ULTIMO"_s);
    EXPECT_EQ(book.value(2, u"C7"_s).toDouble(), 123.45);
    for (const auto& s : book.sheets()) {
        // The sheet is searched as serialised text, so the stray item is found wherever it might
        // have landed: a cell in any column, the title or the sheet name.
        EXPECT_FALSE(QJsonDocument(s.toObject()).toJson().contains("ANTES"));
    }
}

TEST_F(EndToEndTest, FirstPartyWithoutANameKeepsItsSheetNameAndGetsItsRows)
{
    // The name field all spaces, and a header record that ends before it.
    for (const std::string& header : {ordenante(""), RecordBuilder("53").at(3, "80").width(20).str()}) {
        SCOPED_TRACE(header);
        // The first header has a name field of spaces and the second, 20 characters wide, has none
        // at all. Both must count as a party with an empty name, and the short line must not be
        // read past its end.
        const SavedWorkbook book = convert({presentador("19"), header, Devolucion{.referencia = "R1"}});
        ASSERT_GE(book.sheets().size(), 1);
        EXPECT_EQ(book.names().first(), u"Hoja1"_s); // the empty name is refused
        EXPECT_EQ(book.value(1, u"A3"_s).toString(), u"Código de referencia"_s);
        EXPECT_EQ(book.value(1, u"A5"_s).toString(), u"R1"_s);
        EXPECT_EQ(book.value(1, u"C7"_s).toDouble(), 123.45);
        // The refused sheet name is no error for the user: no message is shown and the run goes
        // on.
        EXPECT_TRUE(messages.shown.empty());
    }
}

TEST_F(EndToEndTest, ControlCharactersKeepTheSheetNameAndEmptyFieldsLeaveEmptyCells)
{
    // A TAB inside the party's name: refused as a sheet name, shown in the title.
    const SavedWorkbook book = convert({presentador("19"), ordenante("COBROS\tNORTE"),
                                        Devolucion{.referencia = "R1", .referenciaInterna = "", .concepto = ""}});
    ASSERT_GE(book.sheets().size(), 1);
    EXPECT_EQ(book.names().first(), u"Hoja1"_s);
    // The TAB stops the text from being a sheet name, but a cell may hold it, so the title keeps
    // it unchanged.
    EXPECT_EQ(book.value(1, u"D1"_s).toString(), u"COBROS\tNORTE"_s);
    EXPECT_EQ(book.value(1, u"A5"_s).toString(), u"R1"_s);
    // Fields that are all spaces leave their cells empty, not holding an empty text.
    EXPECT_TRUE(book.cell(1, u"G5"_s).isEmpty());
    EXPECT_TRUE(book.cell(1, u"H5"_s).isEmpty());
    // Goes through every cell listed for the sheet, so an empty text in a column not named above
    // is caught as well.
    for (const auto& c : book.sheet(1)[u"cells"_s].toArray()) {
        const QJsonArray cell = c.toArray();
        EXPECT_FALSE(cell.at(2).toString() == u"text"_s && cell.at(3).toString().isEmpty())
            << "empty text at row " << cell.at(0).toInt() << " column " << cell.at(1).toInt();
    }
}

TEST_F(EndToEndTest, OneRecognisedLineSavesTheWorkbookAsCreated)
{
    // The presentador record alone opens no party, so nothing is filled in; yet the file is
    // recognised, and the workbook is saved with its three sheets as the application made them. An
    // input that is not recognised saves nothing, as the broken SEPA reports show.
    const SavedWorkbook book = convert({presentador("58")});
    EXPECT_EQ(book.names(), (QStringList{u"Hoja1"_s, u"Hoja2"_s, u"Hoja3"_s}));
    for (int sheet = 1; sheet <= 3; ++sheet) {
        EXPECT_TRUE(book.empty(sheet)) << sheet;
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(EndToEndTest, ThreePartiesFillTheFirstSheetsAndSpareOnesFollow)
{
    // A new workbook of three worksheets, then one of a single worksheet (the
    // application set so before the run adds its workbook).
    for (const std::int16_t created : {std::int16_t(3), std::int16_t(1)}) {
        SCOPED_TRACE(created);
        // The real embedded application is registered here, and the fixture's entry below only
        // wraps it. The lambdas refer to this registry, so it has to live until convert() has
        // returned; each pass registers new ones against its own.
        automation::ClassRegistry embedded;
        registerEmbeddedExcel(embedded);
        registry.registerClass(u"Excel.Application"_s,
                               {[&embedded] { return embedded.attach(u"Excel.Application"_s); },
                                [&embedded, created] {
                                    // The number of sheets is set between starting the application
                                    // and handing it to the run, because it only counts for
                                    // workbooks added afterwards. A failed start is passed on as
                                    // it is.
                                    automation::Result app = embedded.start(u"Excel.Application"_s);
                                    if (app) {
                                        app.value.object()->set(u"SheetsInNewWorkbook", automation::Variant(created));
                                    }
                                    return app;
                                }});
        const SavedWorkbook book = convert({presentador("19"), ordenante("UNO"), ordenante("DOS"), ordenante("TRES")});
        const QStringList names = book.names();
        // Three created sheets give 6 in all, one gives 4. The parties' sheets come first in the
        // order of the file, and behind them as many untouched sheets as the workbook was created
        // with.
        ASSERT_EQ(names.size(), 3 + created) << names.join(u',').toStdString();
        EXPECT_EQ(names.mid(0, 3), (QStringList{u"UNO"_s, u"DOS"_s, u"TRES"_s}));
        for (int sheet = 1; sheet <= 3; ++sheet) {
            // These parties have no items, so their totals are in row 6. Finding one on each sheet
            // shows that every party's sheet was finished, also those added during the run.
            EXPECT_EQ(book.value(sheet, u"B6"_s).toString(), u"Total importes"_s) << sheet;
        }
        for (int sheet = 4; sheet <= 3 + created; ++sheet) {
            EXPECT_TRUE(book.empty(sheet)) << sheet;
            EXPECT_TRUE(names[sheet - 1].startsWith(u"Hoja"_s)) << names[sheet - 1].toStdString();
        }
    }
}

TEST_F(EndToEndTest, TwoPartiesWithTheSameName)
{
    const SavedWorkbook book = convert(
        {presentador("19"), ordenante("REPETIDO"), Devolucion{}, ordenante("REPETIDO"), Devolucion{}});
    ASSERT_GE(book.sheets().size(), 2);
    EXPECT_EQ(book.names()[0], u"REPETIDO"_s);
    // The application refuses a second sheet of the same name: the sheet
    // keeps the one it had, and its title and rows are written all the same.
    EXPECT_NE(book.names()[1], u"REPETIDO"_s);
    EXPECT_EQ(book.value(2, u"D1"_s).toString(), u"REPETIDO"_s);
    EXPECT_EQ(book.value(2, u"A3"_s).toString(), u"Código de referencia"_s);
    EXPECT_EQ(book.value(2, u"C7"_s).toDouble(), 123.45);
}

TEST_F(EndToEndTest, EachPartySheetPrintsLandscapeOnePageWideWithItsHeadingsOnEveryPage)
{
    const SavedWorkbook book = convert(twoParties("19"));
    ASSERT_GE(book.sheets().size(), 3);
    for (int sheet : {1, 2}) {
        SCOPED_TRACE(sheet);
        // Rows 0 to 2 and columns 0 to 255, here with both ends included: the title and headings
        // in rows 1 to 3, over the full width of an .xls sheet.
        EXPECT_EQ(book.sheet(sheet)[u"print_titles"_s].toArray(), (QJsonArray{0, 2, 0, 255}));
        const QJsonObject page = book.sheet(sheet)[u"page"_s].toObject();
        EXPECT_TRUE(page[u"landscape"_s].toBool());
        EXPECT_TRUE(page[u"valid"_s].toBool());
        EXPECT_TRUE(page[u"fit_to_pages"_s].toBool());
        EXPECT_EQ(page[u"fit_wide"_s].toInt(), 1);
        // One page wide, and 0 for the height, which sets no limit: a long list runs on over more
        // pages and is not shrunk to fit on one.
        EXPECT_EQ(page[u"fit_tall"_s].toInt(), 0);
        EXPECT_TRUE(book.sheet(sheet)[u"hcenter"_s].toBool());
    }
    // The totals show two decimals; their values are the exact doubles.
    EXPECT_EQ(book.sheet(1)[u"number_formats"_s].toObject(), (QJsonObject{{u"7,2"_s, u"#,##0.00"_s}}));
    EXPECT_EQ(book.sheet(2)[u"number_formats"_s].toObject(), (QJsonObject{{u"8,2"_s, u"#,##0.00"_s}}));
    EXPECT_EQ(book.value(1, u"C8"_s).toDouble(), 123.45);
    EXPECT_EQ(book.value(2, u"C9"_s).toDouble(), 10.05);
    // The spare worksheet is left as the application made it.
    EXPECT_TRUE(book.sheet(3)[u"print_titles"_s].isNull());
    EXPECT_FALSE(book.sheet(3)[u"page"_s].toObject()[u"landscape"_s].toBool());
}

TEST_F(EndToEndTest, ALongPartyNameNamesItsSheetWithItsFirst31Characters)
{
    // Two names alike in their first 31 characters: the second sheet's cut
    // name is taken, so it keeps its own; a cut that ends on an apostrophe
    // drops it. Every title keeps the whole name.
    const std::string first = "COMERCIAL HORTOFRUTICOLA DEL SUR Y ESTE";
    const std::string second = "COMERCIAL HORTOFRUTICOLA DEL SUR Y OESTE";
    const std::string third = "ASOCIACION DE VECINOS DE L'HOS'PITALET";
    const SavedWorkbook book = convert({presentador("19"), ordenante(first), Devolucion{}, ordenante(second),
                                        Devolucion{}, ordenante(third), Devolucion{}});
    ASSERT_GE(book.sheets().size(), 3);
    EXPECT_EQ(book.names().mid(0, 3),
              (QStringList{u"COMERCIAL HORTOFRUTICOLA DEL SU"_s, u"Hoja2"_s, u"ASOCIACION DE VECINOS DE L'HOS"_s}));
    EXPECT_EQ(book.value(1, u"D1"_s).toString(), QString::fromStdString(first));
    EXPECT_EQ(book.value(2, u"D1"_s).toString(), QString::fromStdString(second));
    EXPECT_EQ(book.value(3, u"D1"_s).toString(), QString::fromStdString(third));
    EXPECT_EQ(book.value(2, u"C7"_s).toDouble(), 123.45);
}

TEST_F(EndToEndTest, AnExistingWorkbookIsReplaced)
{
    // What stands there is not readable as a workbook, so replacing it must not depend on opening
    // it first.
    ASSERT_TRUE(writeBytes(sLibro, "not a workbook at all"));
    const SavedWorkbook book = convert(twoParties("19"));
    EXPECT_EQ(book.names().mid(0, 2), (QStringList{u"PRIMERO"_s, u"SEGUNDO"_s}));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(EndToEndTest, AFailedSaveIsToldAndLeavesTheOldFileAsItWas)
{
    const QByteArray oldBytes = kOldWorkbook;
    ASSERT_TRUE(writeOldWorkbook());
    // convert() is not used here: it reads back sLibro, which after a failed save still holds the
    // old plain text. The input is also written before the limit is set, because it is itself
    // longer than 256 bytes.
    writeReturnsFile(sFileIn.toStdString(), twoParties("58"));
    // Writing more than a few bytes fails, as on a full disk.
    {
        // The limit holds for this block only; the checks below run without it.
        const FileSizeLimit limit(256);
        GenerarLibro(sFileIn, sLibro, messages, pump, registry);
    }

    // Exactly one message: a failed save must not be reported a second time while the run is wound
    // up.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, u"No se puede guardar el libro de salida\nEl fichero es demasiado grande."_s);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Critical);
    EXPECT_EQ(workbookBytes(), oldBytes);
    // Nor is the half-written temporary file left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{u"DEVOL.TXT"_s, u"DEVOL.xls"_s}));

    // A folder that does not exist: told too, nothing written.
    messages.shown.clear();
    // From here on workbookBytes() would look at this new path, so the old workbook had to be
    // compared before.
    sLibro = dir.filePath(u"no-such-folder/DEVOL.xls"_s);
    returns::openfiles::closeAll();
    GenerarLibro(sFileIn, sLibro, messages, pump, registry);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, u"No se puede guardar el libro de salida\nNo existe la carpeta."_s);
    EXPECT_FALSE(QFile::exists(sLibro));
}

// A user who, asked to save elsewhere, gives the paths in `answers` in turn
// (an empty one is No or a cancel), and whose plain messages are noted.
class AnsweringMessages final : public UserMessages
{
public:
    // One question as the run asked it: the text shown and the file name proposed.
    struct Asked
    {
        QString text;
        QString nombre;
    };
    // The icon is not kept; the tests that use this class compare the texts only.
    void showMessage(const QString& text, MessageIcon) override { shown << text; }
    // Notes the question and then takes the next answer from the front of the list. Once the list
    // is used up the answer is an empty path, the same as No, so an object without answers refuses
    // at once and a run that keeps asking comes to an end.
    QString askOtherFolder(const QString& text, const QString& nombre) override
    {
        asked.push_back({text, nombre});
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
    // Called once the workbook is saved at the path the user gave, which is how the tests tell a
    // completed save from one that was only asked for.
    void savedElsewhere(const QString& path) override { savedAt << path; }

    // Used up in order as the questions come, so the list has to be filled before the run starts.
    QStringList answers;
    std::vector<Asked> asked;
    QStringList shown;
    QStringList savedAt;
};

// A folder that refuses the workbook (read-only, full, or a file too large
// for it) gets the question; the path then chosen gets the same save, the
// old workbook staying as it was. Other failures are told as before.
TEST_F(EndToEndTest, AWorkbookTheFolderRefusesCanBeSavedElsewhere)
{
    const QByteArray oldBytes = kOldWorkbook;
    // The old workbook and the input have to be in place before the folder turns read-only below.
    ASSERT_TRUE(writeOldWorkbook());
    writeReturnsFile(sFileIn.toStdString(), twoParties("58"));
    // Another folder, outside the refusing one.
    QTemporaryDir otraCarpeta;
    ASSERT_TRUE(otraCarpeta.isValid());
    const QString otra = otraCarpeta.path();
    const QString elegido = otra + u"/DEVOL-copia.xls"_s;
    const QStringList expectedEntries{u"DEVOL.TXT"_s, u"DEVOL.xls"_s};
    // Folders and hidden files are listed too, so that a temporary file left behind under any name
    // would show.
    const auto entries = [this] {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    };

    {
        // The folder refuses new files only while this object lives. It covers the two runs of
        // this block and ends before the folder is listed and the size limit is tried.
        const ReadOnlyFolder readOnly(dir.path());
        if (!readOnly.made()) {
            GTEST_SKIP() << "no read-only folder can be made here";
        }
        // No: nothing saved anywhere, nothing more said.
        AnsweringMessages no;
        // First of the four runs of this test. Each has a message object of its own, so that the
        // questions of one are not counted for another.
        returns::openfiles::closeAll();
        GenerarLibro(sFileIn, sLibro, no, pump, registry);
        ASSERT_EQ(no.asked.size(), 1u);
        EXPECT_TRUE(no.asked[0].text.startsWith(u"No se puede guardar el libro de salida\n"_s))
            << no.asked[0].text.toStdString();
        EXPECT_EQ(no.asked[0].text.count(u'\n'), 1) << "the failure keeps its two lines";
        // The question proposes the bare file name, without the folder that has just refused it.
        EXPECT_EQ(no.asked[0].nombre, u"DEVOL.xls"_s);
        EXPECT_TRUE(no.shown.isEmpty()) << no.shown.join(u" | "_s).toStdString();
        EXPECT_TRUE(no.savedAt.isEmpty());
        EXPECT_EQ(workbookBytes(), oldBytes);
        EXPECT_TRUE(QDir(otra).isEmpty());

        // Sí, and a path: the workbook is saved there, whole, and said so.
        AnsweringMessages yes;
        yes.answers = {elegido};
        returns::openfiles::closeAll();
        GenerarLibro(sFileIn, sLibro, yes, pump, registry);
        // One question only: the path given is accepted at the first try and nothing more is
        // asked.
        EXPECT_EQ(yes.asked.size(), 1u);
        EXPECT_TRUE(yes.shown.isEmpty()) << yes.shown.join(u" | "_s).toStdString();
        EXPECT_EQ(yes.savedAt, QStringList{elegido});
        // Saving elsewhere must not remove or empty the workbook in the first folder, even though
        // the run as a whole has succeeded.
        EXPECT_EQ(workbookBytes(), oldBytes);
    }
    EXPECT_EQ(entries(), expectedEntries);
    // Read back directly and not through convertFile(), which would make a new run and look at
    // sLibro. First and last items and a total are checked, as a sign that the second save wrote
    // the same complete workbook.
    const SavedWorkbook saved{spreadsheet::testing::readBack(elegido)};
    ASSERT_TRUE(saved.error().isEmpty()) << saved.error().toStdString();
    EXPECT_EQ(saved.names().mid(0, 2), (QStringList{u"PRIMERO"_s, u"SEGUNDO"_s}));
    EXPECT_EQ(saved.value(1, u"A5"_s).toString(), u"R11"_s);
    EXPECT_EQ(saved.value(2, u"A7"_s).toString(), u"R23"_s);
    EXPECT_EQ(saved.value(2, u"B9"_s).toString(), u"Total importes"_s);

    // A file too large for the disk, wherever it goes: asked again after the
    // second place failed too, and a cancel then ends the run.
    {
        const FileSizeLimit limit(256);
        AnsweringMessages twice;
        // The first answer is a usable path, but the limit makes that save fail as well; the empty
        // second answer is the cancel. Two questions are therefore expected, both with the same
        // text, and no plain message after the cancel.
        twice.answers = {otra + u"/OTRO.xls"_s, QString()};
        returns::openfiles::closeAll();
        GenerarLibro(sFileIn, sLibro, twice, pump, registry);
        ASSERT_EQ(twice.asked.size(), 2u);
        for (const auto& a : twice.asked) {
            EXPECT_EQ(a.text, u"No se puede guardar el libro de salida\nEl fichero es demasiado grande."_s);
        }
        EXPECT_TRUE(twice.shown.isEmpty());
        EXPECT_TRUE(twice.savedAt.isEmpty());
    }
    EXPECT_EQ(workbookBytes(), oldBytes);
    // OTRO.xls must not be there, not even as a partial file. The copy is the one saved by the
    // earlier run with the answer yes.
    EXPECT_EQ(QDir(otra).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{u"DEVOL-copia.xls"_s});

    // A folder that is not there is no matter of space or permission: told,
    // not asked.
    AnsweringMessages missing;
    // A valid answer is ready, so if the run did ask, it would save there and the checks on asked
    // and shown would both fail.
    missing.answers = {elegido};
    sLibro = dir.filePath(u"no-such-folder/DEVOL.xls"_s);
    returns::openfiles::closeAll();
    GenerarLibro(sFileIn, sLibro, missing, pump, registry);
    EXPECT_TRUE(missing.asked.empty());
    EXPECT_EQ(missing.shown, QStringList{u"No se puede guardar el libro de salida\nNo existe la carpeta."_s});
}

TEST_F(EndToEndTest, AFileCutWhileItIsReadKeepsTheOldWorkbook)
{
    const QByteArray oldBytes = kOldWorkbook;
    ASSERT_TRUE(writeOldWorkbook());
    std::vector<std::string> lines{presentador("19"), ordenante("ACME")};
    // Enough items for the file to be longer than the 100000 bytes it is cut to. On a shorter file
    // truncate would add bytes instead of removing them.
    for (int i = 0; i < 3000; ++i) {
        lines.push_back(Devolucion{.referencia = "R" + std::to_string(i)});
    }
    writeReturnsFile(sFileIn.toStdString(), lines);
    const std::string path = sFileIn.toStdString();
    // The cut is made at the fifth call, when the run has begun but is not yet through the file.
    // If truncate fails the lambda answers false, which stops the run without a message, so the
    // check on the number of messages below fails and the test cannot pass unnoticed.
    pump.keepGoing = [&path](int count) { return count != 5 || ::truncate(path.c_str(), 100000) == 0; };
    GenerarLibro(sFileIn, sLibro, messages, pump, registry);
    ASSERT_EQ(messages.shown.size(), 1u);
    // The cut has to be recognised as a failed read. Taken for a normal end of file, it would give
    // a workbook with part of the items and a total that is too low.
    EXPECT_EQ(messages.shown[0].text, u"No se puede leer el fichero de entrada"_s);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Critical);
    EXPECT_EQ(workbookBytes(), oldBytes);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{u"DEVOL.TXT"_s, u"DEVOL.xls"_s}));
}

#ifdef TOLVAN_FAILING_FS
// A file system of the test's own (tests/export/failing_fs.cpp) serving the
// returns file with its reads failing from a chosen byte on; unmounted when
// the object goes.
class FailingFileSystem
{
public:
    // Empty when the file is there; else why it cannot be.
    QString mount(const QString& backing, qint64 failAt, const QString& at)
    {
        // Kept for the destructor, which needs the mount point if the process does not end by
        // itself.
        m_at = at;
        // Both output streams are joined, so that the reason returned below holds whatever the
        // process printed before it ended.
        m_fs.setProcessChannelMode(QProcess::MergedChannels);
        m_fs.start(QStringLiteral(TOLVAN_FAILING_FS), {backing, QString::number(failAt), at});
        if (!m_fs.waitForStarted(10000)) {
            return m_fs.errorString();
        }
        const QString file = at + QStringLiteral("/DEVOL.TXT");
        // Up to 200 waits of 50 ms, so about 10 seconds for the file to appear.
        for (int i = 0; i < 200; ++i) {
            // Until the mount is up the file does not exist and its size reads as 0, so equal
            // sizes mean that the backing file is being served. This needs a backing file that is
            // not empty. A new QFileInfo is made on each pass, as one object would keep the size
            // it read first.
            if (QFileInfo(file).size() == QFileInfo(backing).size()) {
                return {};
            }
            // The wait is also the pause between two looks. It ends early if the process does, and
            // then there is no point in waiting any longer.
            if (m_fs.waitForFinished(50)) {
                return QStringLiteral("the file system ended: ") + QString::fromLocal8Bit(m_fs.readAll());
            }
        }
        // The process may still be running at this point; the destructor ends it.
        return QStringLiteral("the file system did not come up");
    }
    ~FailingFileSystem()
    {
        if (m_fs.state() != QProcess::NotRunning) {
            m_fs.terminate();
            // The process is asked to end and has 10 seconds to do so. If it does not, the mount
            // is detached before the process is killed: a mount whose server is gone would stay in
            // the temporary folder and get in the way of deleting it.
            if (!m_fs.waitForFinished(10000)) {
                ::umount2(QFile::encodeName(m_at).constData(), MNT_DETACH);
                m_fs.kill();
                m_fs.waitForFinished(5000);
            }
        }
    }

private:
    QString m_at;
    QProcess m_fs;
};
#endif

TEST_F(EndToEndTest, AFileWhoseReadsFailKeepsTheOldWorkbook)
{
#ifndef TOLVAN_FAILING_FS
    GTEST_SKIP() << "built without libfuse3 (Debian libfuse3-dev): no file can be made to fail";
#else
    // Support compiled in is not enough, as the machine that runs the test may lack the device.
    // mount() below can still fail even where it exists, and that ends in a skip too.
    if (!QFileInfo::exists(u"/dev/fuse"_s)) {
        GTEST_SKIP() << "/dev/fuse is missing: no failing file system can be mounted here";
    }
    const QByteArray oldBytes = kOldWorkbook;
    ASSERT_TRUE(writeOldWorkbook());
    // Two parties of 2,500 items each, as a month's returns of a large office.
    std::vector<std::string> lines{presentador("19")};
    for (const char* party : {"PRIMERO", "SEGUNDO"}) {
        lines.push_back(ordenante(party));
        for (int i = 0; i < 2500; ++i) {
            lines.push_back(Devolucion{.referencia = "R" + std::to_string(i)});
        }
    }
    // The real file lies beside the mount point under another name; the run sees it only as
    // mnt/DEVOL.TXT, through the failing file system.
    const QString backing = dir.filePath(u"backing.txt"_s);
    writeReturnsFile(backing.toStdString(), lines);
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"mnt"_s));
    // Reads failing in the middle of the file, near its start and at once.
    for (const qint64 failAt : {500000, 100, 0}) {
        SCOPED_TRACE(failAt);
        // One object for each pass: it is destroyed at the end of the pass, which frees the mount
        // point for the next one.
        FailingFileSystem fs;
        const QString whyNot = fs.mount(backing, failAt, dir.filePath(u"mnt"_s));
        if (!whyNot.isEmpty()) {
            GTEST_SKIP() << "no failing file system here: " << whyNot.toStdString();
        }
        returns::openfiles::closeAll();
        messages.shown.clear();
        GenerarLibro(dir.filePath(u"mnt/DEVOL.TXT"_s), sLibro, messages, pump, registry);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, u"No se puede leer el fichero de entrada"_s);
        EXPECT_EQ(messages.shown[0].icon, MessageIcon::Critical);
        EXPECT_EQ(workbookBytes(), oldBytes);
        // Folders are not listed, so mnt does not appear. There is no DEVOL.TXT here, since this
        // test's input comes from the mount.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  (QStringList{u"DEVOL.xls"_s, u"backing.txt"_s}));
        // The returns file has to be closed before fs goes out of scope, as a file still open on
        // it would keep the file system busy and hinder the unmounting.
        returns::openfiles::closeAll();
    }
#endif
}

TEST_F(EndToEndTest, ClosingTheProgramMidRunKeepsTheOldWorkbook)
{
    const QByteArray oldBytes = kOldWorkbook;
    ASSERT_TRUE(writeOldWorkbook());
    writeReturnsFile(sFileIn.toStdString(), twoParties("19"));
    // Calls 1 to 3 answer true and the fourth answers false, as when the user closes the program
    // while the run is going.
    pump.keepGoing = [](int count) { return count < 4; };
    GenerarLibro(sFileIn, sLibro, messages, pump, registry);
    // Exactly four calls: after the refusal the run asks no more. The stop is the user's own
    // choice, so no message follows.
    EXPECT_EQ(pump.count, 4);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(workbookBytes(), oldBytes);
}

// The sample returns files in examples/, one of each kind the program
// reads, convert whole: a few cells of each workbook and its totals.
TEST_F(EndToEndTest, TheSampleReturnsFilesConvert)
{
    // One expected text, at a sheet position counted from 1 and an address that
    // SavedWorkbook::cell() can read.
    struct Cell
    {
        int sheet;
        const char* address;
        const char* text;
    };
    struct Example
    {
        const char* file;
        // The party sheets in order. Their number also decides how many of the totals below are
        // checked, so it must not be larger than 2.
        QStringList sheets;
        std::vector<Cell> cells;
        // One total for each party sheet; for an example with a single party the second number is
        // not looked at.
        double totals[2];
    };
    const Example examples[] = {
        {"DEVOL-NORMA19.TXT",
         {u"ASOCIACION CULTURAL EL OLIVO"_s, u"GIMNASIO RIBERA SL"_s},
         {{1, "A5", "SOC00000001"},
          {1, "B7", "NAVARRO PUIG LUCIA"},
          {1, "C7", "120,00"},
          {1, "F5", "0049-1500-01-0512345678"},
          {2, "H6", "MENSUALIDAD ENERO"},
          {1, "B9", "Total importes"}},
         {190.0, 91.8}},
        {"DEVOL-NORMA58.TXT",
         {u"ASOCIACION CULTURAL EL OLIVO"_s, u"GIMNASIO RIBERA SL"_s},
         {{1, "A6", "SOC00000002"}, {1, "I5", "15/01/26"}, {2, "B5", "TORRES VIDAL MARCOS"}, {2, "I6", "15/01/26"}},
         {190.0, 91.8}},
        {"DEVOL-SEPA-PAIN002.xml",
         {u"Asociación Cultural El Olivo"_s},
         {{1, "A5", "OLIVO-2026-01-0001"},
          {1, "B7", "Lucía Navarro Puig"},
          {1, "E6", "MD01"},
          {1, "F5", "ES7000491500010512345678"},
          {1, "H7", "Curso de cerámica"},
          {1, "I5", "07/01/26"}},
         {190.0, 0.0}},
        {"DEVOL-SEPA-19143.TXT",
         {u"ASOCIACION CULTURAL EL OLIVO"_s, u"GIMNASIO RIBERA SL"_s},
         {{1, "A7", "OLIVO-2026-01-0003"},
          {1, "B6", "ROMERO GIL PABLO"},
          {1, "D6", "Sin mandato válido"},
          {1, "F5", "ES7000491500010512345678"},
          {2, "H5", "MENSUALIDAD ENERO"},
          {2, "I6", "07/01/26"}},
         {190.0, 91.8}},
    };
    for (const Example& example : examples) {
        SCOPED_TRACE(example.file);
        // The example is read where it lies in the source tree; only the workbook goes to the
        // temporary folder, under the example's full name with .xls added, so that no two runs
        // share a file.
        sFileIn = QString::fromLatin1(TOLVAN_SOURCE_DIR "/examples/") + QString::fromLatin1(example.file);
        sLibro = dir.filePath(QString::fromLatin1(example.file) + u".xls"_s);
        messages.shown.clear();
        const SavedWorkbook book = convertFile();
        // The text after << is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text.toStdString();
        EXPECT_EQ(book.names().mid(0, example.sheets.size()), example.sheets);
        for (const Cell& cell : example.cells) {
            EXPECT_EQ(book.value(cell.sheet, QString::fromLatin1(cell.address)).toString(),
                      QString::fromUtf8(cell.text))
                << cell.sheet << "!" << cell.address;
        }
        for (int sheet = 1; sheet <= example.sheets.size(); ++sheet) {
            // The total line is the row after the last item row.
            const std::vector<int> rows = book.itemRows(sheet, 'C');
            ASSERT_FALSE(rows.empty());
            // The list for column C ends with the total's own row. With three items in rows 5 to 7
            // it is {5, 6, 7, 9}, so C9 is read. This works for any number of items without the
            // row being written into the table.
            EXPECT_DOUBLE_EQ(book.value(sheet, u"C%1"_s.arg(rows.back())).toDouble(), example.totals[sheet - 1]);
        }
    }
}

TEST_F(EndToEndTest, SepaReportGivesANorma58WorkbookPerOrderingParty)
{
    // QFile::copy does not overwrite, which is fine here because nothing has been written to
    // sFileIn yet.
    ASSERT_TRUE(QFile::copy(sepaFixture("devoluciones.xml"), sFileIn));
    const SavedWorkbook book = convertFile();
    // Set by the run when it recognises the format of its input, and still readable afterwards
    // because only TearDown clears it.
    EXPECT_EQ(sNorma, "SEPA");
    EXPECT_TRUE(messages.shown.empty());
    ASSERT_GE(book.sheets().size(), 2);
    // One worksheet per creditor in order of first appearance; the third
    // payment block of the first creditor goes on its worksheet.
    EXPECT_EQ(book.names().mid(0, 2), (QStringList{u"Cerámicas Ñandú S.L."_s, u"Gimnasio Águila"_s}));
    for (int sheet : {1, 2}) {
        SCOPED_TRACE(sheet);
        EXPECT_EQ(book.value(sheet, u"D1"_s).toString(), book.names()[sheet - 1]);
        EXPECT_TRUE(book.bold(sheet, u"D1"_s));
        EXPECT_EQ(book.value(sheet, u"A3"_s).toString(), u"Código de referencia"_s);
        EXPECT_EQ(book.value(sheet, u"I3"_s).toString(), u"Fecha Vto"_s);
        EXPECT_TRUE(book.bold(sheet, u"I3"_s));
        EXPECT_TRUE(book.sheet(sheet)[u"hcenter"].toBool());
        EXPECT_FALSE(book.sheet(sheet)[u"widths"].toObject().isEmpty()) << "columns fitted";
    }
    EXPECT_EQ(book.itemRows(1, 'A'), (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(book.itemRows(2, 'A'), (std::vector<int>{5, 6}));

    // One expected item row. The list must have nine entries, as the loop below indexes it by
    // column, and an empty entry stands for a field that the report does not give.
    struct Row
    {
        int sheet;
        int row;
        QStringList values; // columns A to I
    };
    // Amounts are expected as text with a comma and without a thousands separator, as in 1000,00.
    // Row 6 of the first sheet has a code without a known text: the reason reads "Desconocido" and
    // the code itself is still shown in column E.
    const Row rows[] = {
        {1,
         5,
         {u"E2E-CERAMICAS-2026-03-000000000001"_s, u"José Muñoz Peña"_s, u"123,45"_s, u"Saldo insuficiente"_s,
          u"AM04"_s, u"ES9121000418450200051332"_s, u"MND-0001"_s, u"Cuota marzo Recibo 3/12 de 10 €"_s,
          u"02/03/26"_s}},
        {1,
         6,
         {u"E2E-0003"_s, u"Jürgen Groß"_s, u"50,00"_s, u"Desconocido"_s, u"X123"_s, u"DE89370400440532013000"_s,
          QString(), u"Pedido 77"_s, u"02/03/26"_s}},
        {1,
         7,
         {u"E2E-0006"_s, u"María Lorca"_s, u"0,05"_s, u"Rechazado por el deudor"_s, u"MS02"_s,
          u"ES9121000418450200051332"_s, u"MND-0006"_s, QString(), u"02/03/26"_s}},
        {2,
         5,
         {u"E2E-GIM-0004"_s, u"Ana Ibáñez"_s, u"1000,00"_s, u"Sin mandato válido"_s, u"MD01"_s,
          u"ES6000491500051234567892"_s, u"GIM-SOCIO-0042"_s, u"Matrícula anual"_s, u"27/02/26"_s}},
        {2,
         6,
         {u"E2E-GIM-0005"_s, u"Luis Núñez"_s, u"75,50"_s, u"Cuenta cancelada"_s, u"AC04"_s,
          u"ES0700120345030000067890"_s, u"GIM-SOCIO-0043"_s, QString(), u"27/02/26"_s}},
    };
    for (const Row& r : rows) {
        for (int column = 0; column < 9; ++column) {
            const QString address = QChar(u'A' + column) + QString::number(r.row);
            SCOPED_TRACE(address.toStdString());
            if (r.values[column].isEmpty()) {
                // Either form passes here: no cell at all, or a cell without text.
                EXPECT_TRUE(book.cell(r.sheet, address).isEmpty() || book.value(r.sheet, address).toString().isEmpty());
            } else {
                EXPECT_EQ(book.kind(r.sheet, address), u"text"_s);
                EXPECT_EQ(book.value(r.sheet, address).toString(), r.values[column]);
            }
        }
    }
    // Totals below one empty row, in exact cents.
    EXPECT_EQ(book.value(1, u"B9"_s).toString(), u"Total importes"_s);
    EXPECT_EQ(book.kind(1, u"C9"_s), u"number"_s);
    // 123.45 + 50.00 + 0.05 = 173.50, three items and so the total in row 9. The second sheet has
    // two: 1000.00 + 75.50 = 1075.50, in row 8.
    EXPECT_DOUBLE_EQ(book.value(1, u"C9"_s).toDouble(), 173.50);
    EXPECT_TRUE(book.bold(1, u"B9"_s) && book.bold(1, u"C9"_s));
    EXPECT_EQ(book.value(2, u"B8"_s).toString(), u"Total importes"_s);
    EXPECT_DOUBLE_EQ(book.value(2, u"C8"_s).toDouble(), 1075.50);
    // The accepted transaction is nowhere.
    EXPECT_FALSE(QJsonDocument(book.json).toJson().contains("E2E-ACEPTADO"));
}

TEST_F(EndToEndTest, ASepaReportCutWhileBeingReadWritesNoWorkbook)
{
    // 2000 transactions make the file much longer than the 100 KB left after the cut, so the cut
    // falls inside the list of transactions.
    ASSERT_TRUE(writeBytes(sFileIn, sepaReport(2000, "<Amt><InstdAmt Ccy=\"EUR\">1.00</InstdAmt></Amt>"
                                                     "<Cdtr><Nm>Acreedor</Nm></Cdtr>")));
    const QByteArray oldBytes = kOldWorkbook;
    ASSERT_TRUE(writeOldWorkbook());
    // The file is cut after the first item, while the run reads it.
    const QString path = sFileIn;
    // The lambda keeps its own copy of the path. It always answers true, so the run ends because
    // of the damaged input and not because it was told to stop. Should the resize fail, the run
    // would succeed and the message check below would report it.
    pump.keepGoing = [path](int count) {
        if (count == 1) {
            QFile::resize(path, 100 * 1024);
        }
        return true;
    };
    GenerarLibro(sFileIn, sLibro, messages, pump, registry);
    // The whole list is compared, so the text, the icon and the number of messages are all fixed
    // by this one check.
    EXPECT_EQ(messages.shown, (std::vector<RecordingMessages::Shown>{
                                  {u"No se puede leer el fichero de entrada"_s, MessageIcon::Critical}}));
    EXPECT_EQ(workbookBytes(), oldBytes);
}

TEST_F(EndToEndTest, ABrokenOrEmptySepaReportWritesNoWorkbook)
{
    const QByteArray oldBytes = kOldWorkbook;
    // Different inputs, one outcome: each of these reports is refused as a whole, with an
    // information message and no workbook, instead of being converted as far as it could be read.
    for (const char* name :
         {"roto_en_medio.xml", "malformado.xml", "sin_devoluciones.xml", "otro_mensaje.xml", "entidad_externa.xml"}) {
        SCOPED_TRACE(name);
        returns::openfiles::closeAll();
        messages.shown.clear();
        // The report of the pass before has to go first, because QFile::copy fails when the target
        // exists.
        QFile::remove(sFileIn);
        ASSERT_TRUE(QFile::copy(sepaFixture(name), sFileIn));
        ASSERT_TRUE(writeOldWorkbook());
        GenerarLibro(sFileIn, sLibro, messages, pump, registry);
        EXPECT_EQ(messages.shown, (std::vector<RecordingMessages::Shown>{
                                      {u"El fichero no tiene el formato correcto"_s, MessageIcon::Information}}));
        EXPECT_EQ(workbookBytes(), oldBytes);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  (QStringList{u"DEVOL.TXT"_s, u"DEVOL.xls"_s}));
        // Checked after each pass and not only in TearDown, so that the report which left the
        // application behind can be told from the others.
        EXPECT_FALSE(oExcel);
    }
}

TEST_F(EndToEndTest, APrettyPrintedLaterVersionReportGivesTheSameRows)
{
    ASSERT_TRUE(QFile::copy(sepaFixture("devoluciones_v10.xml"), sFileIn));
    const SavedWorkbook book = convertFile();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(book.names().mid(0, 2), (QStringList{u"Cerámicas Ñandú S.L."_s, u"Banco Emisor de Prueba"_s}));
    EXPECT_EQ(book.value(1, u"D1"_s).toString(), u"Cerámicas Ñandú S.L."_s);
    // Row 5, from column A to I. The same kinds of text, date and amount are expected as from the
    // other version of the message, so the indentation between the elements must leave no trace in
    // the cells.
    const QStringList first = {u"E2E-V10-0001"_s, u"José Muñoz Peña"_s,
                               u"123,45"_s,       u"El titular de la cuenta no coincide con el deudor"_s,
                               u"BE01"_s,         u"ES9121000418450200051332"_s,
                               u"MND-V10-0001"_s, u"Cuota marzo Recibo 3/12"_s,
                               u"02/03/26"_s};
    for (int column = 0; column < 9; ++column) {
        const QString address = QChar(u'A' + column) + u"5"_s;
        SCOPED_TRACE(address.toStdString());
        EXPECT_EQ(book.value(1, address).toString(), first[column]);
    }
    EXPECT_EQ(book.value(2, u"A5"_s).toString(), u"E2E-V10-0002"_s);
    EXPECT_EQ(book.value(2, u"C5"_s).toString(), u"30,00"_s);
    EXPECT_EQ(book.value(2, u"I5"_s).toString(), u"09/03/26"_s);
    // The party has one item, in row 5, so its total is in row 7.
    EXPECT_DOUBLE_EQ(book.value(1, u"C7"_s).toDouble(), 123.45);
}

TEST_F(EndToEndTest, SepaBatchesRejectedWholeAndAmountsNotPlainInTheWorkbook)
{
    // One rejected transaction whose amount element is given by the caller; an empty string leaves
    // that element without an amount. Everything else is alike, so the rows differ only in columns
    // A and C.
    const auto tx = [](const char* reference, const char* amt) {
        return std::string("<TxInfAndSts><OrgnlEndToEndId>") + reference + "</OrgnlEndToEndId><TxSts>RJCT</TxSts>"
               + "<StsRsnInf><Rsn><Cd>AM04</Cd></Rsn></StsRsnInf><OrgnlTxRef><Amt>" + amt
               + "</Amt><ReqdColltnDt>2026-03-02</ReqdColltnDt><Dbtr><Nm>Deudor</Nm></Dbtr>"
                 "<Cdtr><Nm>Acreedor Uno</Nm></Cdtr></OrgnlTxRef></TxInfAndSts>";
    };
    const std::string report =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.002.001.03\"><CstmrPmtStsRpt>"
        "<GrpHdr><CreDtTm>2026-03-05T10:00:00</CreDtTm><InitgPty><Nm>Banco Emisor</Nm></InitgPty></GrpHdr>"
        "<OrgnlGrpInfAndSts><OrgnlMsgId>MSG-1</OrgnlMsgId><GrpSts>PART</GrpSts></OrgnlGrpInfAndSts>"
        "<OrgnlPmtInfAndSts><OrgnlPmtInfId>REM-1</OrgnlPmtInfId>"
        + tx("T1", "<InstdAmt Ccy=\"EUR\">10.00</InstdAmt>") + tx("T2", "<InstdAmt Ccy=\"EUR\">12.345</InstdAmt>")
        + tx("T3", "<InstdAmt Ccy=\"USD\">8.00</InstdAmt>") + tx("T4", "")
        + tx("T5", "<InstdAmt Ccy=\"EUR\">1.5E2</InstdAmt>") + tx("T6", "<InstdAmt Ccy=\"EUR\">-5.00</InstdAmt>")
        + "</OrgnlPmtInfAndSts>"
          "<OrgnlPmtInfAndSts><OrgnlPmtInfId>REM-2</OrgnlPmtInfId><OrgnlNbOfTxs>12</OrgnlNbOfTxs>"
          "<OrgnlCtrlSum>1500.5</OrgnlCtrlSum><PmtInfSts>RJCT</PmtInfSts>"
          "<StsRsnInf><Rsn><Cd>FF05</Cd></Rsn></StsRsnInf></OrgnlPmtInfAndSts>"
          "<OrgnlPmtInfAndSts><PmtInfSts>RJCT</PmtInfSts><StsRsnInf><Rsn><Cd>ED05</Cd></Rsn></StsRsnInf>"
          "</OrgnlPmtInfAndSts>"
          "<OrgnlPmtInfAndSts><OrgnlPmtInfId>REM-4</OrgnlPmtInfId><OrgnlNbOfTxs>1</OrgnlNbOfTxs>"
          "<OrgnlCtrlSum>2.25</OrgnlCtrlSum><PmtInfSts>RJCT</PmtInfSts>"
          "<StsRsnInf><Rsn><Cd>BE01</Cd></Rsn></StsRsnInf></OrgnlPmtInfAndSts>"
          "</CstmrPmtStsRpt></Document>\n";
    ASSERT_TRUE(writeBytes(sFileIn, QByteArray::fromStdString(report)));
    const SavedWorkbook book = convertFile();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(book.names().mid(0, 2), (QStringList{u"Acreedor Uno"_s, u"Banco Emisor"_s}));

    // Column C as sent where the amount is not plain, with its code in
    // another currency; only the plain euro amount reaches the total.
    const QString amounts[] = {u"10,00"_s, u"12.345"_s, u"8,00 USD"_s, QString(), u"1.5E2"_s, u"-5.00"_s};
    // T1 is plain and gets a comma. T2 has three decimals, T5 an exponent and T6 a minus sign, so
    // they stay as sent, with the point. T3 is in another currency and carries its code, and T4
    // has no amount, so its cell is empty.
    for (int i = 0; i < 6; ++i) {
        const QString c = u"C"_s + QString::number(5 + i);
        SCOPED_TRACE(c.toStdString());
        EXPECT_EQ(book.value(1, u"A"_s + QString::number(5 + i)).toString(), u"T"_s + QString::number(i + 1));
        if (amounts[i].isEmpty()) {
            EXPECT_TRUE(book.cell(1, c).isEmpty() || book.kind(1, c) == u"blank"_s);
        } else {
            EXPECT_EQ(book.kind(1, c), u"text"_s);
            EXPECT_EQ(book.value(1, c).toString(), amounts[i]);
        }
    }
    // Six items fill rows 5 to 10, so the total is in row 12. Of the six only T1 counts: 10.0.
    EXPECT_EQ(book.value(1, u"B12"_s).toString(), u"Total importes"_s);
    EXPECT_DOUBLE_EQ(book.value(1, u"C12"_s).toDouble(), 10.0);

    // One row per batch rejected whole, on the worksheet of the report's
    // initiating party; their sums are added, a missing one as nothing.
    struct Row
    {
        // The row on the second sheet; unlike the SEPA rows tested above, these are all on one
        // worksheet.
        int row;
        QStringList values; // columns A to I
    };
    // The second batch has no reference, number or sum of its own: it takes the message's
    // reference MSG-1, leaves the number out of its text and shows 0,00. The third reads "1
    // adeudo", in the singular. A sum sent as 1500.5 is shown with two decimals.
    const Row rows[] = {
        {5,
         {u"REM-2"_s, u"Remesa completa: 12 adeudos"_s, u"1500,50"_s, u"Tipo de adeudo incorrecto"_s, u"FF05"_s,
          QString(), QString(), QString(), QString()}},
        {6,
         {u"MSG-1"_s, u"Remesa completa"_s, u"0,00"_s, u"Liquidación fallida"_s, u"ED05"_s, QString(), QString(),
          QString(), QString()}},
        {7,
         {u"REM-4"_s, u"Remesa completa: 1 adeudo"_s, u"2,25"_s, u"El titular de la cuenta no coincide con el deudor"_s,
          u"BE01"_s, QString(), QString(), QString(), QString()}},
    };
    for (const Row& r : rows) {
        for (int column = 0; column < 9; ++column) {
            const QString address = QChar(u'A' + column) + QString::number(r.row);
            SCOPED_TRACE(address.toStdString());
            if (r.values[column].isEmpty()) {
                EXPECT_TRUE(book.cell(2, address).isEmpty() || book.kind(2, address) == u"blank"_s);
            } else {
                EXPECT_EQ(book.kind(2, address), u"text"_s);
                EXPECT_EQ(book.value(2, address).toString(), r.values[column]);
            }
        }
    }
    EXPECT_EQ(book.value(2, u"B9"_s).toString(), u"Total importes"_s);
    // 1500.50 + 0 + 2.25 = 1502.75, two rows below the last batch in row 7.
    EXPECT_DOUBLE_EQ(book.value(2, u"C9"_s).toDouble(), 1502.75);
}

TEST_F(EndToEndTest, ATextLongerThanACellHoldsGoesInCutToWhatItHolds)
{
    // A cell holds 32,767 characters: a longer text is cut there, never left
    // out, and never cut between the two halves of one character.
    const QByteArray longName(40000, 'n');
    // Four bytes in UTF-8, but two units in a QString, and it is in those units that the cell's
    // limit is counted here.
    const QByteArray emoji = "\xF0\x9F\x98\x80"; // one character written as two
    // 32766 letters and the two halves make 32768 units, one too many. Cutting at 32767 would keep
    // half a character, so the text has to end one unit earlier and "tail" is lost with it.
    const QByteArray splitName = QByteArray(32766, 's') + emoji + "tail";
    const QByteArray longConcept = QByteArray(70000, 'c');
    // Each of the two transactions holds an @ as a placeholder. The replacements below take the
    // first one left, so the first call fills transaction 1 and the second call transaction 2. The
    // texts put in must contain no @ themselves.
    QByteArray report = sepaReport(2, "@");
    report.replace(report.indexOf('@'), 1,
                   "<Amt><InstdAmt Ccy=\"EUR\">1.00</InstdAmt></Amt><Dbtr><Nm>" + longName
                       + "</Nm></Dbtr><RmtInf><Ustrd>" + longConcept + "</Ustrd></RmtInf>");
    report.replace(report.indexOf('@'), 1,
                   "<Amt><InstdAmt Ccy=\"EUR\">2.00</InstdAmt></Amt><Dbtr><Nm>" + splitName + "</Nm></Dbtr>");
    ASSERT_TRUE(writeBytes(sFileIn, report));
    const SavedWorkbook book = convertFile();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(book.value(1, u"B5"_s).toString(), QString(32767, u'n'));
    EXPECT_EQ(book.value(1, u"H5"_s).toString(), QString(32767, u'c'));
    EXPECT_EQ(book.value(1, u"B6"_s).toString(), QString(32766, u's'));
    // 1.00 + 2.00, in row 8 below two items.
    EXPECT_DOUBLE_EQ(book.value(1, u"C8"_s).toDouble(), 3.0) << "both rows written whole";
}

// What LibreOffice Calc makes of a run's workbook: `soffice` converts each
// to .xlsx (read by read_xlsx.py) and to PDF (its text by pdftotext).
class LibreOfficeReadBack : public EndToEndTest
{
protected:
    // Runs soffice with a profile of its own (so that it neither meets a
    // running instance nor leaves settings behind) to convert `files` to `format`.
    void convertWithLibreOffice(const QString& soffice, const QStringList& files, const QString& format,
                                const QString& locale = QString())
    {
        QProcess lo;
        if (!locale.isEmpty()) {
            // LibreOffice takes its locale, and so its separators, from these.
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            // Both are set because LC_ALL wins over LANG where the machine already defines it.
            // Without a locale argument the process keeps the environment of the test run.
            environment.insert(u"LANG"_s, locale);
            environment.insert(u"LC_ALL"_s, locale);
            lo.setProcessEnvironment(environment);
        }
        // The results go to a folder named after the format, so report.xls would become
        // pdf/report.pdf under the temporary folder. The callers build their paths on this rule.
        QStringList args{
            u"--headless"_s,     u"--norestore"_s, u"-env:UserInstallation=file://"_s + dir.filePath(u"lo-profile"_s),
            u"--convert-to"_s,   format,           u"--outdir"_s,
            dir.filePath(format)};
        lo.start(soffice, args + files);
        // A failure here leaves this function only, not the test that called it; the test then
        // goes on and fails on the files it cannot find. A program that did not start at all is
        // reported here as well.
        ASSERT_TRUE(lo.waitForFinished(90000)) << "soffice did not finish in 90 s";
        ASSERT_EQ(lo.exitCode(), 0) << lo.readAllStandardError().toStdString();
    }
    static QString output(const QString& program, const QStringList& args)
    {
        QProcess p;
        p.start(program, args);
        // Returns the standard output as text. A program that cannot start, runs longer than 60
        // seconds or ends with an error gives an empty string, so callers treat empty as failure.
        return p.waitForFinished(60000) && p.exitCode() == 0 ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
    }
};

TEST_F(LibreOfficeReadBack, ShowsEveryWorkbookWholeAndCentred)
{
    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    if (soffice.isEmpty() || pdftotext.isEmpty()) {
        GTEST_SKIP() << "LibreOffice (soffice) or pdftotext not installed";
    }
    // Totals with cents that a narrow column would round, and accounts that
    // it would cut.
    const std::vector<std::string> amounts{
        presentador("19"),
        ordenante("IMPORTES GRANDES, S.A."),
        Devolucion{.referencia = "G1", .cuenta = "21000418450200051332", .importe = "0100000000"},
        Devolucion{.referencia = "G2", .cuenta = "00491500051234567890", .importe = "0000000004"},
        ordenante("CUENTAS Y CENTIMOS"),
        Devolucion{.referencia = "C1", .cuenta = "30580990272100123456", .importe = "0001059600"},
        Devolucion{.referencia = "C2", .importe = "0000000048"},
        otro("59")};
    struct Fixture
    {
        QString name;
        std::vector<std::string> lines;
        // The commas in the PDF's text are turned into points before the search, so 1.000.000,04
        // and 1,000,000.04 both have to be written here as 1.000.000.04.
        QStringList totals;   // with two decimals, the separators as one sign
        QStringList accounts; // column F
    };
    const Fixture fixtures[] = {
        {u"norma19"_s, twoParties("19"), {u"123.45"_s, u"10.05"_s}, {u"0049-1500-05-1234567890"_s}},
        {u"norma58"_s, twoParties("58"), {u"123.45"_s, u"10.05"_s}, {u"0049-1500-05-1234567890"_s}},
        {u"importes"_s,
         amounts,
         {u"1.000.000.04"_s, u"10.596.48"_s},
         {u"2100-0418-45-0200051332"_s, u"0049-1500-05-1234567890"_s, u"3058-0990-27-2100123456"_s}},
    };
    QStringList files;
    // The sheet names as the Python reader saw them, at the same index as the fixture, to be
    // compared with what LibreOffice makes of the same file.
    std::vector<QStringList> xlrdNames;
    for (const Fixture& f : fixtures) {
        // Each fixture gets a workbook of its own, because all of them must still be there when
        // LibreOffice converts them together after the loop.
        sLibro = dir.filePath(f.name + u".xls"_s);
        const SavedWorkbook book = convert(f.lines);
        ASSERT_TRUE(book.error().isEmpty());
        files << sLibro;
        xlrdNames.push_back(book.names());
    }
    convertWithLibreOffice(soffice, files, u"xlsx"_s);
    convertWithLibreOffice(soffice, files, u"pdf"_s);

    for (std::size_t i = 0; i < std::size(fixtures); ++i) {
        const Fixture& f = fixtures[i];
        SCOPED_TRACE(f.name.toStdString());
        // If the script fails, its empty output parses to an empty object, so there are no names
        // and the comparison below reports it.
        const QJsonObject xlsx = QJsonDocument::fromJson(
                                     output(u"/usr/bin/python3"_s,
                                            {QStringLiteral(TOLVAN_SOURCE_DIR "/tests/export/read_xlsx.py"),
                                             dir.filePath(u"xlsx/"_s + f.name + u".xlsx"_s)})
                                         .toUtf8())
                                     .object();
        QStringList names;
        const QJsonArray sheets = xlsx[u"sheets"_s].toArray();
        for (const QJsonValue& s : sheets) {
            names << s.toObject()[u"name"_s].toString();
        }
        EXPECT_EQ(names, xlrdNames[i]);
        // Only the two party sheets are centred; the spare ones behind them are left alone. The
        // second condition avoids reading past the end when sheets are missing, which the
        // comparison of names has already reported.
        for (int party = 0; party < 2 && party < sheets.size(); ++party) {
            EXPECT_TRUE(sheets[party].toObject()[u"hcenter"_s].toBool()) << "sheet " << party + 1 << " centred";
        }
        // The PDF shows every total with its cents and every account whole
        // (the decimal sign is the one of LibreOffice's own locale).
        QString text = output(pdftotext, {dir.filePath(u"pdf/"_s + f.name + u".pdf"_s), u"-"_s});
        // Which separators appear depends on the locale the machine runs under, so both are made
        // alike before the search.
        text.replace(u',', u'.');
        ASSERT_FALSE(text.isEmpty());
        for (const QString& total : f.totals) {
            EXPECT_TRUE(text.contains(total)) << total.toStdString() << " in\n" << text.toStdString();
        }
        // Each account ends clear of the next column's text on its line.
        const QString boxes = output(pdftotext, {u"-bbox"_s, dir.filePath(u"pdf/"_s + f.name + u".pdf"_s), u"-"_s});
        // Picks the left, top and right edges and the text out of each word element, skipping the
        // attributes after xMax. The raw string needs its own delimiter, since the pattern
        // contains a bracket followed by a quote, which would end a plain one.
        static const QRegularExpression word(uR"re(xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)"[^>]*>([^<]*)<)re"_s);
        struct Box
        {
            int page;
            double xMin, yMin, xMax;
            QString text;
        };
        std::vector<Box> words;
        // The piece before the first page tag is only the document's head, so the first page has
        // index 1. The number serves merely to compare words of the same page.
        const QStringList pages = boxes.split(u"<page "_s);
        for (int page = 0; page < pages.size(); ++page) {
            for (const auto& m : word.globalMatch(pages[page])) {
                words.push_back({page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                                 m.captured(4)});
            }
        }
        for (const QString& account : f.accounts) {
            EXPECT_TRUE(text.contains(account)) << account.toStdString() << " in\n" << text.toStdString();
            for (const Box& a : words) {
                // An account has no spaces, so it comes as a single word and can be compared
                // whole.
                if (a.text != account) {
                    continue;
                }
                const Box* next = nullptr;
                for (const Box& b : words) {
                    // Looks for the nearest word to the right on the same line: same page, tops
                    // less than half a point apart, and the smallest left edge beyond the
                    // account's own.
                    if (b.page == a.page && std::abs(b.yMin - a.yMin) < 0.5 && b.xMin > a.xMin
                        && (!next || b.xMin < next->xMin)) {
                        next = &b;
                    }
                }
                // With no text to the right there is nothing the account could run into. Otherwise
                // more than 3 points must be left between the two, as text that overflows its
                // column would touch or cover its neighbour.
                if (next) {
                    EXPECT_GT(next->xMin - a.xMax, 3.0)
                        << account.toStdString() << " runs into " << next->text.toStdString();
                }
            }
        }
    }
}

// The pages of a PDF, as pdfinfo counts them; -1 when it cannot tell.
int pageCount(const QString& pdf)
{
    const Command info = runCommand(u"pdfinfo"_s, {pdf}, 60000);
    static const QRegularExpression pages(uR"(Pages:\s+(\d+))"_s);
    const auto m = pages.match(info.output);
    // The -1 cannot be mistaken for a page count, so the tests that expect 1 or at least 2 pages
    // fail when the program does.
    return info.exitCode == 0 && m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Whether the first page of a PDF is wider than it is tall.
bool landscape(const QString& pdf)
{
    const Command info = runCommand(u"pdfinfo"_s, {pdf}, 60000);
    static const QRegularExpression size(uR"(Page size:\s+([\d.]+) x ([\d.]+))"_s);
    const auto m = size.match(info.output);
    // Without a size in the output the answer is false, so a PDF that cannot be read fails the
    // landscape check.
    return m.hasMatch() && m.captured(1).toDouble() > m.captured(2).toDouble();
}

// The text of page `page` of a PDF.
QString pageText(const QString& pdf, int page)
{
    const QString n = QString::number(page);
    // The same number as first and last page limits the output to that page, and the dash sends it
    // to standard output, from where it is returned.
    return runCommand(u"pdftotext"_s, {u"-f"_s, n, u"-l"_s, n, pdf, u"-"_s}, 60000).output;
}

TEST_F(LibreOfficeReadBack, ThirtyItemsPrintOnOneLandscapePageAndMoreRepeatTheHeadings)
{
    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    if (soffice.isEmpty() || QStandardPaths::findExecutable(u"pdfinfo"_s).isEmpty()) {
        GTEST_SKIP() << "LibreOffice (soffice) or poppler-utils not installed";
    }
    // The input file is written over by the second conversion, but each workbook has its own name,
    // so both are there for the single LibreOffice run below.
    sLibro = dir.filePath(u"treinta.xls"_s);
    ASSERT_TRUE(convert(widestParty(30)).error().isEmpty());
    sLibro = dir.filePath(u"setenta.xls"_s);
    ASSERT_TRUE(convert(widestParty(70)).error().isEmpty());
    // Under Spanish settings, as the office's desktop has them.
    convertWithLibreOffice(soffice, {dir.filePath(u"treinta.xls"_s), dir.filePath(u"setenta.xls"_s)}, u"pdf"_s,
                           u"es_ES.UTF-8"_s);

    const QString thirty = dir.filePath(u"pdf/treinta.pdf"_s);
    EXPECT_EQ(pageCount(thirty), 1);
    EXPECT_TRUE(landscape(thirty));
    const QString text = pageText(thirty, 1);
    // The total of the 30 items in Spanish notation. It appears in full only if the locale was
    // taken over and the column is wide enough when the sheet is shrunk to one page's width.
    EXPECT_TRUE(text.contains(u"371.269,35"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"REF000000029"_s)) << "the last item on the page";
    EXPECT_TRUE(text.contains(u"Fecha Vto"_s)) << "the last column on the page";

    // More items than a page holds: every page starts with the title and
    // the headings.
    const QString seventy = dir.filePath(u"pdf/setenta.pdf"_s);
    // If the PDF is missing this is -1: the check fails and the loop over the pages does not run
    // at all.
    const int pages = pageCount(seventy);
    EXPECT_GE(pages, 2);
    for (int page = 1; page <= pages; ++page) {
        const QString onPage = pageText(seventy, page);
        EXPECT_TRUE(onPage.contains(u"COMERCIAL HORTOFRUTICOLA DEL SUR Y ESTE"_s)) << "page " << page;
        EXPECT_TRUE(onPage.contains(u"Código de referencia"_s)) << "page " << page;
        EXPECT_TRUE(onPage.contains(u"Fecha Vto"_s)) << "page " << page << " is one page wide";
    }
    // The 70 items are numbered from 0, so this is the last one; it shows that the list did not
    // stop short at the end of a page.
    EXPECT_TRUE(pageText(seventy, pages).contains(u"REF000000069"_s));
}

TEST_F(EndToEndTest, GnumericPrintsThirtyItemsOnOneLandscapePage)
{
    // A second spreadsheet program reads the same kind of file, so the page setup is not proved by
    // LibreOffice's reading alone.
    const QString ssconvert = QStandardPaths::findExecutable(u"ssconvert"_s);
    if (ssconvert.isEmpty() || QStandardPaths::findExecutable(u"pdfinfo"_s).isEmpty()) {
        GTEST_SKIP() << "ssconvert (gnumeric) or poppler-utils not installed";
    }
    ASSERT_TRUE(convert(widestParty(30)).error().isEmpty());
    // One PDF per worksheet; the party's is the first.
    const Command pdf = runCommand(ssconvert, {u"-S"_s, sLibro, dir.filePath(u"hoja_%n.pdf"_s)}, 120000);
    // The -1 stands for a command that did not end in time. Other exit codes are let through here,
    // and the program's output is shown if the page count is wrong.
    ASSERT_NE(pdf.exitCode, -1) << "ssconvert did not end within two minutes";
    // The files are numbered from 0 in the order of the sheets, so the spare worksheets have
    // higher numbers and are not looked at.
    const QString party = dir.filePath(u"hoja_0.pdf"_s);
    EXPECT_EQ(pageCount(party), 1) << pdf.output.toStdString();
    EXPECT_TRUE(landscape(party));
    const QString text = pageText(party, 1);
    EXPECT_TRUE(text.contains(u"REF000000029"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Fecha Vto"_s)) << text.toStdString();
}

} // namespace
