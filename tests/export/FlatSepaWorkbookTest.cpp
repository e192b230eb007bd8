// The conversion of the flat SEPA returns and rejections files with the
// embedded spreadsheet application, the saved workbook read back with
// python3-xlrd (tests/spreadsheet/read_xls.py).
#include "tests/support/FlatSepaFile.h"
#include "tests/support/RecordingMessages.h"

#include "automation/ClassRegistry.h"
#include "export/Excel.h"
#include "export/modMain.h"
#include "returns/Norma.h"
#include "returns/OpenFiles.h"
#include "spreadsheet/EmbeddedExcel.h"
#include "SpreadsheetTestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Runs the conversion from end to end: convert() writes the returns file and calls GenerarLibro
// with the embedded application registered, and sheets() reads the saved workbook from disk. The
// checks therefore see what was stored, not which calls were made.
class FlatSepaWorkbookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        registerEmbeddedExcel(registry);
        sFileIn = dir.filePath(u"DEVOL.TXT"_s);
        sLibro = dir.filePath(u"DEVOL.xls"_s);
    }
    void TearDown() override
    {
        // oExcel, the open files and sNorma outlive a test, so a run must have emptied the first,
        // and the other two are reset here lest the next test start with them filled.
        EXPECT_FALSE(oExcel);
        returns::openfiles::closeAll();
        sNorma.clear();
    }

    void convert(const std::vector<std::string>& lines, std::string_view lineEnd = "\r\n")
    {
        // A run leaves the returns file open, so it is closed before the same path is written
        // again. Clearing the messages lets a looping test check each conversion by itself.
        returns::openfiles::closeAll();
        messages.shown.clear();
        ASSERT_TRUE(writeReturnsFile(sFileIn.toStdString(), lines, lineEnd));
        GenerarLibro(sFileIn, sLibro, messages, pump, registry);
    }

    // The sheets of the saved workbook, and the text of a cell ("" when empty).
    QJsonArray sheets() const
    {
        const QJsonObject json = spreadsheet::testing::readBack(sLibro);
        EXPECT_TRUE(json[u"error"].toString().isEmpty()) << json[u"error"].toString().toStdString();
        return json[u"sheets"].toArray();
    }
    static QJsonValue value(const QJsonArray& sheets, int sheet, const QString& address)
    {
        // Sheets count from 1 here and from 0 in the JSON, like rows and columns: "C9" becomes row
        // 8, column 2. The column is taken from one letter, so addresses past Z do not work.
        const QJsonArray cell = spreadsheet::testing::cellAt(
            sheets.at(sheet - 1).toObject(), address.mid(1).toInt() - 1, address.at(0).unicode() - u'A');
        // The value is the fourth element of a cell. A cell absent from the workbook reads as "",
        // which is what the checks for blank cells compare with.
        return cell.isEmpty() ? QJsonValue(u""_s) : cell.at(3);
    }
    // Columns A to I of one item row.
    static QStringList row(const QJsonArray& sheets, int sheet, int row)
    {
        QStringList out;
        for (char column = 'A'; column <= 'I'; ++column) {
            out << value(sheets, sheet, QChar(column) + QString::number(row)).toString();
        }
        return out;
    }

    QTemporaryDir dir;
    automation::ClassRegistry registry;
    QString sFileIn;
    QString sLibro;
    RecordingMessages messages;
    CountingPump pump;
};

const QStringList kFila1 = {u"E2E-2026-000001"_s,
                            u"GARCÍA LÓPEZ, MARÍA"_s,
                            u"123,45"_s,
                            u"Saldo insuficiente"_s,
                            u"AM04"_s,
                            u"ES9121000418450200051332"_s,
                            u"MANDATO-000001"_s,
                            u"CUOTA SOCIO MARZO 2026"_s,
                            u"02/03/26"_s};

TEST_F(FlatSepaWorkbookTest, ReturnsFileGivesAWorksheetPerCreditorAsAPain002ReportDoes)
{
    convert(dosAcreedores().lines());
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(sNorma, "SEPA PLANO");
    const QJsonArray book = sheets();
    // At least two, since the workbook may hold further sheets besides those of the two creditors.
    ASSERT_GE(book.size(), 2);
    EXPECT_EQ(book.at(0).toObject()[u"name"].toString(), u"CERÁMICAS ÑANDÚ S.L."_s);
    EXPECT_EQ(book.at(1).toObject()[u"name"].toString(), u"GIMNASIO ÁGUILA"_s);
    EXPECT_EQ(value(book, 1, u"D1"_s).toString(), u"CERÁMICAS ÑANDÚ S.L."_s);
    EXPECT_EQ(value(book, 1, u"I3"_s).toString(), u"Fecha Vto"_s);
    // The creditor's second date goes on its worksheet, under the first.
    EXPECT_EQ(row(book, 1, 5), kFila1);
    // ZZ99 has no text of its own and gives "Desconocido", while the code itself is still shown in
    // column E.
    EXPECT_EQ(row(book, 1, 6), (QStringList{u"E2E-2026-000002"_s, u"GARCÍA LÓPEZ, MARÍA"_s, u"0,05"_s, u"Desconocido"_s,
                                            u"ZZ99"_s, u"DE89370400440532013000"_s, u"MANDATO-000001"_s,
                                            u"CUOTA SOCIO MARZO 2026"_s, u"15/02/26"_s}));
    EXPECT_EQ(row(book, 1, 7)[0], u"E2E-2026-000003"_s);
    EXPECT_EQ(row(book, 1, 7)[3], u"Cuenta cancelada"_s);
    EXPECT_EQ(value(book, 1, u"A8"_s).toString(), u""_s);
    EXPECT_EQ(value(book, 1, u"B9"_s).toString(), u"Total importes"_s);
    // Three items fill rows 5 to 7, row 8 stays blank and the total goes in row 9. The first two
    // add up to 123.50, which leaves 7.00 for the third.
    EXPECT_DOUBLE_EQ(value(book, 1, u"C9"_s).toDouble(), 130.50);
    EXPECT_EQ(row(book, 2, 5)[2], u"1000000,00"_s);
    EXPECT_DOUBLE_EQ(value(book, 2, u"C7"_s).toDouble(), 1000000.00);
}

TEST_F(FlatSepaWorkbookTest, EveryNormAndKindWithAnyLineEndGivesTheSameRows)
{
    struct Case
    {
        const char* name;
        char tipo;
        const char* version;
        std::string_view lineEnd;
        bool stripped;
    };
    const Case cases[] = {
        {"B2B, LF", '2', "19445", "\n", false},
        {"COR1, CR", '2', "19154", "\r", false},
        {"core, trailing blanks stripped", '2', "19143", "\r\n", true},
        {"rejections, core", '1', "19143", "\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> lines = dosAcreedores(c.tipo, c.version).lines();
        // The stripped case shortens the records, so fields at the end of a line have to be read
        // as blank where the line stops early.
        convert(c.stripped ? sinBlancosFinales(lines) : lines, c.lineEnd);
        EXPECT_TRUE(messages.shown.empty());
        const QJsonArray book = sheets();
        QStringList expected = kFila1;
        // A rejected debit's due date is its block's collection date.
        if (c.tipo == '1') {
            expected[8] = u"05/03/26"_s;
        }
        EXPECT_EQ(row(book, 1, 5), expected);
        EXPECT_EQ(row(book, 2, 5)[0], u"E2E-B-1"_s);
        EXPECT_DOUBLE_EQ(value(book, 1, u"C9"_s).toDouble(), 130.50);
    }
}

TEST_F(FlatSepaWorkbookTest, ALaterBlockOfACreditorGoesOnItsWorksheet)
{
    // The third block repeats the first creditor with another date after a different creditor has
    // come between, so the run has to go back to a worksheet it had already left.
    FicheroPlano f;
    f.acreedor("ES26000S0793481C", "PRIMERO", "ES7921000418450200051332").adeudo({.referencia = "P1"});
    f.acreedor("ES12000B12345678", "SEGUNDO", "ES7921000418450200051332").adeudo({.referencia = "S1"});
    f.acreedor("ES26000S0793481C", "PRIMERO", "ES7921000418450200051332", "20260307").adeudo({.referencia = "P2"});
    convert(f.lines());
    EXPECT_TRUE(messages.shown.empty());
    const QJsonArray book = sheets();
    EXPECT_EQ(value(book, 1, u"A5"_s).toString(), u"P1"_s);
    EXPECT_EQ(value(book, 1, u"A6"_s).toString(), u"P2"_s);
    EXPECT_EQ(value(book, 2, u"A5"_s).toString(), u"S1"_s);
    // Two debits of 123.45 in rows 5 and 6 put 246.90 in row 8; the single debit of the other
    // creditor puts its total in row 7.
    EXPECT_DOUBLE_EQ(value(book, 1, u"C8"_s).toDouble(), 246.90);
    EXPECT_DOUBLE_EQ(value(book, 2, u"C7"_s).toDouble(), 123.45);
}

// A file whose general total is missing or disagrees is refused once it has
// been read: nothing is saved, a workbook already there stays as it was.
TEST_F(FlatSepaWorkbookTest, AFileNotClosedByItsGeneralTotalWritesNoWorkbook)
{
    // Bytes that are no workbook at all: if the run saved over the file, the comparison below
    // would show it.
    const QByteArray old = "the workbook saved last week";
    struct Case
    {
        const char* name;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"without its general total", dosAcreedores().lines(true)},
        {"a general total counting one debit more", dosAcreedores().lines(false, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool existing : {true, false}) {
            QFile::remove(sLibro);
            if (existing) {
                ASSERT_TRUE(writeBytes(sLibro, old));
            }
            convert(c.lines);
            EXPECT_EQ(messages.shown, (std::vector<RecordingMessages::Shown>{
                                          {u"El fichero no tiene el formato correcto"_s, MessageIcon::Information}}));
            QFile file(sLibro);
            EXPECT_EQ(file.exists(), existing);
            if (existing) {
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                EXPECT_EQ(file.readAll(), old);
            }
            // With the old workbook there are two files, otherwise just the returns file. Hidden
            // files are counted too, so a temporary file left behind by the refused run would fail
            // the check.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), existing ? 2 : 1);
        }
    }
}

} // namespace
