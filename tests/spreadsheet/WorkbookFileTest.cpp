/*
 * Builds workbooks through the by-name automation calls, saves them as .xls files and checks what
 * other programs find in the result, so a mistake shared by the writer and the model would still
 * show. The usual path is startWithWorkbook, then edits, then saveAs, then readBack, whose JSON is
 * compared with the values written. Calls count worksheets, rows and columns from one, while the
 * JSON counts them from zero, so worksheets(2) is sheetOf(book, 1). Tests on the fixture work in a
 * temporary folder of their own. The check of folder rights stands apart from the fixture, because
 * it may have to run again in a child process under another user.
 */
#include "SpreadsheetTestSupport.h"
#include "tests/support/Command.h"
#include "tests/support/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace automation;
using namespace spreadsheet::testing;

namespace {

// The index must exist in the array: toArray() yields a non-const temporary, so operator[] here
// has no fallback for an index out of range.
QJsonObject sheetOf(const QJsonObject& book, int index)
{
    return book[QStringLiteral("sheets")].toArray()[index].toObject();
}

// Keeps the order of the read-back array, so comparing the list checks the order of the tabs as
// well as their names.
QStringList sheetNames(const QJsonObject& book)
{
    QStringList out;
    for (const QJsonValue& s : book[QStringLiteral("sheets")].toArray()) {
        out << s.toObject()[QStringLiteral("name")].toString();
    }
    return out;
}

// A read-back cell as compact JSON, for readable comparisons.
std::string json(const QJsonArray& cell)
{
    return QJsonDocument(cell).toJson(QJsonDocument::Compact).toStdString();
}

// Every entry of a folder but the ones named.
QStringList entriesOf(const QString& folder)
{
    // Hidden and system entries are listed too, so a leftover temporary file whose name starts
    // with a dot would also be noticed.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// Finds the range by walking worksheets(n).range(address) and calls the named member on it. When
// the walk fails, its own result is returned, so object() is not used on a failed lookup and the
// caller's assertion sees the error.
Result rangeCall(const ObjectRef& app, int sheet, const char* address, const char16_t* member)
{
    const Result r = getPath(app, {{QLatin1StringView("worksheets"), {Variant(std::int16_t(sheet))}},
                                   {QLatin1StringView("range"), {Variant(address)}}});
    return r ? r.value.object()->call(QStringView(member)) : r;
}

// The sheet of one ordering party as the conversion leaves it: title, headings,
// two items and the total line, fitted and centred.
void prepareOrderingParty(const ObjectRef& app, int n, const QString& name)
{
    // The new sheet goes to the end, so a spare one stays behind sheet n. Starting from three
    // sheets, two calls of this function leave five: two filled, then Hoja3 and the appended Hoja4
    // and Hoja5.
    ASSERT_TRUE(appendSheet(app));
    setName(app, n, name);
    ASSERT_TRUE(setValue(app, n, "D1", Variant(name)));
    // Merged after the title is written: the value sits in D1, the top left cell, which is the one
    // a merge keeps.
    ASSERT_TRUE(rangeCall(app, n, "D1:G1", u"merge"));
    const Result font = getPath(app, {{QLatin1StringView("worksheets"), {Variant(std::int16_t(n))}},
                                      {QLatin1StringView("range"), {Variant("D1")}},
                                      {QLatin1StringView("Font")}});
    ASSERT_TRUE(font.value.object()->set(u"Bold", Variant(true)));
    // Colour index 5 is the palette position; the file holds it as colour number 12, which is what
    // the read-back reports.
    ASSERT_TRUE(font.value.object()->set(u"colorindex", Variant(std::int16_t(5))));
    const char* headings[][2] = {{"A3", "Código de referencia"},
                                 {"B3", "Nombre del titular"},
                                 {"C3", "Importe"},
                                 {"D3", "Motivo devolución"},
                                 {"E3", "Código devolución"},
                                 {"F3", "Cuenta corriente"},
                                 {"G3", "Referencia Interna"},
                                 {"H3", "Concepto"}};
    for (const auto& h : headings) {
        // Bold is set while the cell is still empty, so the value written next must keep the
        // format already there.
        ASSERT_TRUE(setBold(app, n, h[0]));
        ASSERT_TRUE(setValue(app, n, h[0], Variant(QString::fromUtf8(h[1]))));
    }
    // Codes and amounts of the items are passed as strings and must stay text: "000123" would lose
    // its zeros as a number, and "123,45" keeps its decimal comma. Rows 4 and 7 are left empty.
    ASSERT_TRUE(setValue(app, n, "A5", Variant("000123")));
    ASSERT_TRUE(setValue(app, n, "B5", Variant("Muñoz Pérez, José")));
    ASSERT_TRUE(setValue(app, n, "C5", Variant("123,45")));
    ASSERT_TRUE(setValue(app, n, "A6", Variant("000124")));
    ASSERT_TRUE(setValue(app, n, "C6", Variant("0,05")));
    ASSERT_TRUE(setBold(app, n, "B8"));
    ASSERT_TRUE(setValue(app, n, "B8", Variant("Total importes")));
    ASSERT_TRUE(setBold(app, n, "C8"));
    // The total is a real number, unlike the amounts above it: 123,45 + 0,05 = 123.5.
    ASSERT_TRUE(setValue(app, n, "C8", Variant(123.5)));
    // Fitting comes after the values and bold formats, since the widths are measured from what the
    // cells hold at that moment.
    const Result columns = getPath(app, {{QLatin1StringView("worksheets"), {Variant(std::int16_t(n))}},
                                         {QLatin1StringView("cells")},
                                         {QLatin1StringView("entirecolumn")}});
    ASSERT_TRUE(columns.value.object()->call(u"autofit"));
    const Result page = getPath(
        app, {{QLatin1StringView("worksheets"), {Variant(std::int16_t(n))}}, {QLatin1StringView("pagesetup")}});
    ASSERT_TRUE(page.value.object()->set(u"CenterHorizontally", Variant(true)));
}

// GoogleTest makes a new fixture object for each test, so file names can repeat between tests
// without meeting, and the folder is removed when the object goes.
class WorkbookFile : public ::testing::Test
{
protected:
    // Only composes the path. Nothing is created, which lets a test name a file in a folder that
    // does not exist.
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(WorkbookFile, ConversionLayoutReadsBackWithNamesFormatsMergesWidthsAndCentring)
{
    const ObjectRef app = startWithWorkbook(false, 3);
    prepareOrderingParty(app, 1, QStringLiteral("ACME Cobros, S.A."));
    // The euro sign lies outside Latin-1, so this name and title cannot be stored with one byte a
    // character, while the first party's can.
    prepareOrderingParty(app, 2, QStringLiteral("Peñas & Cía €"));
    const QString file = path("DEVOL.xls");
    ASSERT_TRUE(saveAs(app, file));
    // The application has ended before the file is read, so the file must be complete without it.
    ASSERT_TRUE(app->call(u"quit"));

    const QJsonObject book = readBack(file);
    ASSERT_FALSE(book.contains("error")) << qPrintable(book["error"].toString());
    // The first two of the three original sheets were renamed. Hoja3 is the untouched one, and the
    // two appended sheets follow it.
    EXPECT_EQ(sheetNames(book), (QStringList{"ACME Cobros, S.A.", "Peñas & Cía €", "Hoja3", "Hoja4", "Hoja5"}));
    EXPECT_EQ(book["active_tab"].toInt(), 0);
    // A BIFF8 record holds at most 8224 bytes of data; longer content has to go on in CONTINUE
    // records.
    EXPECT_LE(book["longest_record"].toInt(), 8224);
    EXPECT_TRUE(book["extsst_ok"].toBool());

    for (int s = 0; s < 2; ++s) {
        const QJsonObject sheet = sheetOf(book, s);
        EXPECT_TRUE(sheet["bof"].toBool());
        // Title: text, bold, palette colour 5 (colour number 12, blue), merged D1:G1.
        const QJsonArray title = cellAt(sheet, 0, 3);
        EXPECT_EQ(title[2].toString(), "text");
        // prepareOrderingParty writes the same string as sheet name and as title, so each can be
        // checked against the other.
        EXPECT_EQ(title[3].toString(), sheet["name"].toString());
        EXPECT_TRUE(title[4].toBool());
        EXPECT_EQ(title[5].toInt(), 12);
        // The upper bounds are exclusive: row 0 up to but not including 1, and columns 3 up to but
        // not including 7, which is D to G.
        EXPECT_EQ(sheet["merged"].toArray(), (QJsonArray{QJsonValue(QJsonArray{0, 1, 3, 7})}));
        // Headings bold, items plain text as given, total bold and a number.
        for (int c = 0; c < 8; ++c) {
            EXPECT_TRUE(cellAt(sheet, 2, c)[4].toBool()) << c;
            // 0x7FFF is what cells without a colour of their own read back as; the blue of the
            // title must not have spread to the headings.
            EXPECT_EQ(cellAt(sheet, 2, c)[5].toInt(), 0x7FFF) << c;
        }
        EXPECT_EQ(cellAt(sheet, 2, 3)[3].toString(), QStringLiteral("Motivo devolución"));
        // Comparing the whole cell covers position, kind, value, bold and colour at once. Row 4,
        // column 0 is A5.
        EXPECT_EQ(json(cellAt(sheet, 4, 0)), json(QJsonArray{4, 0, "text", "000123", false, 0x7FFF}));
        EXPECT_EQ(cellAt(sheet, 4, 1)[3].toString(), QStringLiteral("Muñoz Pérez, José"));
        EXPECT_EQ(cellAt(sheet, 4, 2)[3].toString(), "123,45");
        EXPECT_EQ(json(cellAt(sheet, 7, 1)), json(QJsonArray{7, 1, "text", "Total importes", true, 0x7FFF}));
        EXPECT_EQ(json(cellAt(sheet, 7, 2)), json(QJsonArray{7, 2, "number", 123.5, true, 0x7FFF}));
        // A4 was not written, so fitting and centring the sheet must not have created a cell
        // there.
        EXPECT_TRUE(cellAt(sheet, 3, 0).isEmpty());
        EXPECT_TRUE(sheet["hcenter"].toBool());
        // Widths: each column as wide as its widest content, merged title not counted.
        const QJsonObject widths = sheet["widths"].toObject();
        for (int c = 0; c < 8; ++c) {
            // The keys are zero-based column numbers as strings, "0" to "7" for A to H. Column I,
            // key "8", has no content and so must have no width.
            EXPECT_TRUE(widths.contains(QString::number(c))) << c;
        }
        const int a = widths["0"].toInt();
        const int c = widths["2"].toInt();
        EXPECT_GT(a, widths["7"].toInt()); // "Código de referencia" is wider than "Concepto"
        // The bounds are deliberately loose: widths are in 1/256 of a digit, so column C has to
        // lie between 4 and 12 digits, 1024 and 3072.
        EXPECT_GT(c, 256 * 4);             // "Importe" in bold
        EXPECT_LT(c, 256 * 12);
        EXPECT_FALSE(widths.contains("8"));
    }
    EXPECT_EQ(book["colour_12"].toArray(), (QJsonArray{0, 0, 255}));
    // Only the first sheet is selected and shown when the workbook opens.
    EXPECT_TRUE(sheetOf(book, 0)["selected"].toBool());
    EXPECT_TRUE(sheetOf(book, 0)["shown"].toBool());
    // Sheets selected together open as a group in which an edit goes to all of them, so the rest
    // must be unselected.
    for (int s = 1; s < 5; ++s) {
        EXPECT_FALSE(sheetOf(book, s)["selected"].toBool()) << s;
        EXPECT_FALSE(sheetOf(book, s)["shown"].toBool()) << s;
    }
    // The three sheets that were not prepared show that page settings and cells stay with the
    // sheet they were set on.
    for (int s = 2; s < 5; ++s) {
        EXPECT_FALSE(sheetOf(book, s)["hcenter"].toBool()) << s;
        EXPECT_TRUE(sheetOf(book, s)["cells"].toArray().isEmpty()) << s;
    }
}

TEST_F(WorkbookFile, PrintedPageAndTotalFormatReadBack)
{
    // The calls of a macro that prints a sheet landscape, one page wide,
    // rows 1-3 on every page, and shows its total with two decimals.
    const ObjectRef app = startWithWorkbook(false, 3);
    ASSERT_TRUE(setValue(app, 2, "C7", Variant(12375.5)));
    const Result total = getPath(app, {{QLatin1StringView("worksheets"), {Variant(std::int16_t(2))}},
                                       {QLatin1StringView("range"), {Variant("C7")}}});
    // The format changes how the number is shown, not what is stored: C7 must still read back as
    // 12375.5.
    ASSERT_TRUE(total.value.object()->set(u"NumberFormat", Variant("#,##0.00")));
    // C8 lies right below the formatted cell and gets no format, so a format spreading to its
    // neighbour would appear in number_formats.
    ASSERT_TRUE(setValue(app, 2, "C8", Variant(0.1)));
    const ObjectRef page = getPath(app, {{QLatin1StringView("worksheets"), {Variant(std::int16_t(2))}},
                                         {QLatin1StringView("pagesetup")}})
                               .value.object();
    ASSERT_TRUE(page->set(u"Orientation", Variant(std::int16_t(2))));
    // Zoom set to False gives up the fixed scale in favour of fitting to pages. FitToPagesTall set
    // to False leaves the number of pages down open, which is stored as 0.
    ASSERT_TRUE(page->set(u"Zoom", Variant(false)));
    ASSERT_TRUE(page->set(u"FitToPagesWide", Variant(std::int16_t(1))));
    ASSERT_TRUE(page->set(u"FitToPagesTall", Variant(false)));
    ASSERT_TRUE(page->set(u"PrintTitleRows", Variant("$1:$3")));
    const QString file = path("PAGINA.xls");
    ASSERT_TRUE(saveAs(app, file));

    const QJsonObject book = readBack(file);
    ASSERT_FALSE(book.contains("error")) << qPrintable(book["error"].toString());
    const QJsonObject titled = sheetOf(book, 1);
    EXPECT_EQ(json(cellAt(titled, 6, 2)), R"([6,2,"number",12375.5,false,32767])");
    EXPECT_EQ(json(cellAt(titled, 7, 2)), R"([7,2,"number",0.1,false,32767])");
    // Only the total has a format of its own.
    EXPECT_EQ(QJsonDocument(titled["number_formats"].toObject()).toJson(QJsonDocument::Compact).toStdString(),
              R"({"6,2":"#,##0.00"})");
    // Here the bounds are inclusive, unlike those of merged areas: $1:$3 is rows 0 to 2, across
    // columns 0 to 255.
    EXPECT_EQ(json(titled["print_titles"].toArray()), "[0,2,0,255]");
    const QJsonObject printed = titled["page"].toObject();
    EXPECT_TRUE(printed["landscape"].toBool());
    EXPECT_TRUE(printed["valid"].toBool());
    EXPECT_TRUE(printed["fit_to_pages"].toBool());
    EXPECT_EQ(printed["fit_wide"].toInt(), 1);
    EXPECT_EQ(printed["fit_tall"].toInt(), 0);
    // The other sheets print as the application's defaults have it.
    for (int other : {0, 2}) {
        const QJsonObject sheet = sheetOf(book, other);
        // isNull() is false for a missing key, so the reader must report an explicit null for a
        // sheet without title rows.
        EXPECT_TRUE(sheet["print_titles"].isNull()) << other;
        EXPECT_FALSE(sheet["page"].toObject()["landscape"].toBool()) << other;
        EXPECT_FALSE(sheet["page"].toObject()["fit_to_pages"].toBool()) << other;
        EXPECT_EQ(sheet["page"].toObject()["scale"].toInt(), 100) << other;
    }
}

TEST_F(WorkbookFile, FittedColumnsTakeTheWidestContentInArialTen)
{
    // Digits of Arial 10 are 7.42 pixels wide, the sum rounded up to whole
    // pixels; a cell adds 5 pixels of margin; widths are in 1/256 of a 7 px digit.
    const ObjectRef app = startWithWorkbook();
    ASSERT_TRUE(setValue(app, 1, "A1", Variant("0000000000")));      // 74.2 px
    ASSERT_TRUE(setValue(app, 1, "A2", Variant("00000")));           // narrower, does not count
    ASSERT_TRUE(setValue(app, 1, "B1", Variant(12345.0)));           // shown as 12345: 37.1 px
    ASSERT_TRUE(setValue(app, 1, "C1", Variant("00")));              // 14.8 px
    // If counted, these 60 digits would make 445.2 px, 451 with rounding and margin, and column C
    // would come out at 16493 instead of 731.
    ASSERT_TRUE(setValue(app, 1, "C2", Variant(QString(60, u'0')))); // wide, but merged over C2:E2
    ASSERT_TRUE(rangeCall(app, 1, "C2:E2", u"merge"));
    ASSERT_TRUE(setBold(app, 1, "D1"));
    ASSERT_TRUE(setValue(app, 1, "D1", Variant("Total importes")));
    ASSERT_TRUE(setValue(app, 1, "E1", Variant("Total importes")));
    const Result columns = getPath(app, {{QLatin1StringView("worksheets"), {Variant(std::int16_t(1))}},
                                         {QLatin1StringView("cells")},
                                         {QLatin1StringView("entirecolumn")}});
    ASSERT_TRUE(columns.value.object()->call(u"AutoFit"));
    const QString file = path("widths.xls");
    ASSERT_TRUE(saveAs(app, file));
    const QJsonObject widths = sheetOf(readBack(file), 0)["widths"].toObject();
    // 74.2 px rounds up to 75 and the margin makes 80; 80 * 256 / 7 = 2925.7, cut to 2925. The
    // next two follow the same way from 43 and 20 pixels.
    EXPECT_EQ(widths["0"].toInt(), 2925); // 74.2 px, 80 in all: 11 3/7 digits
    EXPECT_EQ(widths["1"].toInt(), 1572); // 37.1 px, 43 in all: 6 1/7 digits
    EXPECT_EQ(widths["2"].toInt(), 731);  // 14.8 px, 20 in all: 2 6/7 digits
    // The bold text is wider than the same text in the regular weight.
    EXPECT_GT(widths["3"].toInt(), widths["4"].toInt());
    // Column F has no content, so fitting all columns must not store a width for it.
    EXPECT_FALSE(widths.contains("5"));
}

TEST_F(WorkbookFile, AddThenMoveOrderHoldsInTheSavedFile)
{
    // One and three initial sheets are both tried, since the sheets left over at the end depend on
    // that number.
    for (int initial : {1, 3}) {
        const ObjectRef app = startWithWorkbook(false, initial);
        for (int n = 1; n <= 3; ++n) {
            // After this call there are initial + n sheets, so at least one unnamed sheet remains
            // behind sheet n.
            ASSERT_TRUE(appendSheet(app));
            ASSERT_TRUE(setName(app, n, QStringLiteral("Ordenante %1").arg(n)));
        }
        const QString file = path(initial == 1 ? "one.xls" : "three.xls");
        ASSERT_TRUE(saveAs(app, file));
        QStringList expected{"Ordenante 1", "Ordenante 2", "Ordenante 3"};
        for (int k = 0; k < initial; ++k) {
            // The first three sheets carry the new names, so the remaining ones start at Hoja4:
            // just that one for an initial count of 1, Hoja4 to Hoja6 for 3.
            expected << QStringLiteral("Hoja%1").arg(4 + k);
        }
        const QJsonObject book = readBack(file);
        EXPECT_EQ(sheetNames(book), expected) << initial;
        // Even a workbook this small has a Workbook stream of a full 4096 bytes.
        EXPECT_GE(book["stream_size"].toInt(), 4096) << initial;
    }
}

TEST_F(WorkbookFile, TextsRoundTripAsTextInEveryAlphabet)
{
    const ObjectRef app = startWithWorkbook();
    // The first six texts look like formulas or numbers and must not be interpreted: "1E5" must
    // not become 100000. The others mix accents, typographic quotes, Japanese and Greek.
    const QString texts[] = {
        QStringLiteral("=SUMA(A1:A9)"),    QStringLiteral("+34 600"),         QStringLiteral("-5"),
        QStringLiteral("@import"),         QStringLiteral("000123"),          QStringLiteral("1E5"),
        QStringLiteral("ñ á é í ó ú ü Ñ"), QStringLiteral("importe 12,50 €"), QStringLiteral("Zürich – “Grüße”"),
        QStringLiteral("日本語 ελληνικά")};
    std::vector<QByteArray> addresses;
    for (int i = 0; i < int(std::size(texts)); ++i) {
        // constData() points into the byte array, which therefore has to be kept alive during the
        // call that uses it.
        addresses.push_back(QStringLiteral("A%1").arg(i + 1).toLatin1());
        ASSERT_TRUE(setValue(app, 1, addresses.back().constData(), Variant(texts[i])));
    }
    ASSERT_TRUE(setName(app, 1, QStringLiteral("Añoranza €")));
    const QString file = path("texts.xls");
    ASSERT_TRUE(saveAs(app, file));
    const QJsonObject book = readBack(file);
    ASSERT_FALSE(book.contains("error")) << qPrintable(book["error"].toString());
    const QJsonObject sheet = sheetOf(book, 0);
    EXPECT_EQ(sheet["name"].toString(), QStringLiteral("Añoranza €"));
    for (int i = 0; i < int(std::size(texts)); ++i) {
        EXPECT_EQ(cellAt(sheet, i, 0)[2].toString(), "text") << i;
        EXPECT_EQ(cellAt(sheet, i, 0)[3].toString(), texts[i]) << i;
    }
}

TEST_F(WorkbookFile, SharedStringsSpanContinueRecords)
{
    // Enough texts to fill several SST records, repeated ones stored once,
    // and long texts (one byte and two bytes a character) split across records.
    const ObjectRef app = startWithWorkbook();
    std::vector<QString> expected;
    for (int i = 0; i < 3000; ++i) {
        QString text = QStringLiteral("Cliente número %1").arg(i % 1000);
        // True for i = 0, 997, 1994 and 2991, giving lengths from 9000 to 11991. Even i repeats a
        // one-byte character and odd i a two-byte one, so 2991 alone takes 23982 bytes, more than
        // two records can hold.
        if (i % 997 == 0) {
            text = QString(9000 + i, i % 2 ? u'€' : u'ü');
        }
        const QByteArray address = QStringLiteral("B%1").arg(i + 1).toLatin1();
        ASSERT_TRUE(setValue(app, 1, address.constData(), Variant(text)));
        expected.push_back(text);
    }
    const QString file = path("strings.xls");
    ASSERT_TRUE(saveAs(app, file));
    const QJsonObject book = readBack(file);
    ASSERT_FALSE(book.contains("error")) << qPrintable(book["error"].toString());
    EXPECT_LE(book["longest_record"].toInt(), 8224);
    EXPECT_TRUE(book["extsst_ok"].toBool());
    // 3000 text cells showing 1000 short texts and 4 long ones.
    EXPECT_EQ(book["sst_total"].toInt(), 3000);
    // The short texts replaced by long ones still occur in other rows, number 0 at i = 1000 for
    // example, so all 1000 remain, plus the 4 long ones.
    EXPECT_EQ(book["sst_unique"].toInt(), 1004);
    const QJsonArray cells = sheetOf(book, 0)["cells"].toArray();
    ASSERT_EQ(cells.size(), 3000);
    for (int i = 0; i < 3000; ++i) {
        // An assertion rather than an expectation: the first difference ends the test instead of
        // printing up to 3000 of them.
        ASSERT_EQ(cells[i].toArray()[3].toString(), expected[std::size_t(i)]) << i;
    }
}

TEST_F(WorkbookFile, HoldsAllRowsOfTheFormatAndNoMore)
{
    const ObjectRef app = startWithWorkbook();
    // The worksheet is fetched once and reused, which spares looking it up again for each of the
    // 65536 rows.
    const ObjectRef sheet =
        getPath(app, {{QLatin1StringView("worksheets"), {Variant(std::int16_t(1))}}}).value.object();
    for (int row = 1; row <= 65536; ++row) {
        // Row numbers go in as doubles because they exceed 32767, the largest std::int16_t.
        const Result cell = sheet->get(u"cells", std::vector<Variant>{Variant(double(row)), Variant(std::int16_t(1))});
        ASSERT_TRUE(cell && cell.value.object()->set(u"Value", Variant(double(row)))) << row;
    }
    // A row past the last one is refused both when asked for through cells and, below, when named
    // by address.
    EXPECT_FALSE(sheet->get(u"cells", std::vector<Variant>{Variant(65537.0), Variant(std::int16_t(1))}));
    EXPECT_FALSE(setValue(app, 1, "A65537", Variant(1.0)));
    // The very last cell of a sheet: IV is column 9 * 26 + 22 = 256, index 255.
    EXPECT_TRUE(setValue(app, 1, "IV65536", Variant("end")));
    const QString file = path("rows.xls");
    ASSERT_TRUE(saveAs(app, file));
    const QJsonObject book = readBack(file);
    ASSERT_FALSE(book.contains("error")) << qPrintable(book["error"].toString());
    const QJsonObject s = sheetOf(book, 0);
    EXPECT_EQ(s["nrows"].toInt(), 65536);
    EXPECT_EQ(json(cellAt(s, 65535, 0)), json(QJsonArray{65535, 0, "number", 65536, false, 0x7FFF}));
    EXPECT_EQ(cellAt(s, 65535, 255)[3].toString(), "end");
    // One number in each of the 65536 rows of column A, and the text in the far corner.
    EXPECT_EQ(s["cells"].toArray().size(), 65537);
}

TEST_F(WorkbookFile, AlertsOffReplacesAnExistingFileAlertsOnKeepsIt)
{
    const QString file = path("existing.xls");
    ASSERT_TRUE(writeBytes(file, "old contents"));

    const ObjectRef asking = startWithWorkbook(true);
    ASSERT_TRUE(setValue(asking, 1, "A1", Variant("new")));
    // With alerts on, an existing file makes the save fail instead of being replaced. Its bytes
    // must be unchanged and no second file may appear beside it.
    EXPECT_FALSE(saveAs(asking, file));
    EXPECT_EQ(readBytes(file), QByteArray("old contents"));
    EXPECT_EQ(entriesOf(m_dir.path()), QStringList{"existing.xls"});

    const ObjectRef silent = startWithWorkbook(false);
    ASSERT_TRUE(setValue(silent, 1, "A1", Variant("new")));
    ASSERT_TRUE(saveAs(silent, file));
    EXPECT_EQ(cellAt(sheetOf(readBack(file), 0), 0, 0)[3].toString(), "new");
    EXPECT_EQ(entriesOf(m_dir.path()), QStringList{"existing.xls"});
}

TEST_F(WorkbookFile, FailedSaveKeepsWhatWasThereAndLeavesNoTemporaryFile)
{
    const ObjectRef app = startWithWorkbook(false);
    ASSERT_TRUE(setValue(app, 1, "A1", Variant("x")));

    // A folder that does not exist.
    EXPECT_FALSE(saveAs(app, path("missing/DEVOL.xls")));
    // The failed save must neither create the missing folder nor leave anything in the existing
    // one.
    EXPECT_TRUE(entriesOf(m_dir.path()).isEmpty());

    // A folder where the workbook's name is taken by a folder.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("taken.xls/inner"));
    // Alerts are off, which lets a save replace an existing file, but a folder of that name must
    // still be refused and keep its contents.
    EXPECT_FALSE(saveAs(app, path("taken.xls")));
    EXPECT_EQ(entriesOf(m_dir.path()), QStringList{"taken.xls"});
    EXPECT_EQ(entriesOf(path("taken.xls")), QStringList{"inner"});

    // An empty name.
    EXPECT_FALSE(saveAs(app, QString()));
    // A name of spaces would be a legal file name on Unix, yet it is refused like the empty one.
    EXPECT_FALSE(saveAs(app, QStringLiteral("   ")));
}

namespace {

// Saving into a folder without write rights, over an older workbook: the
// save fails, the old workbook stays as it was and no temporary file is left.
void checkLockedFolder()
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/tolvan-locked-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    // The locked folder lies inside the temporary one, whose own rights stay untouched.
    const QString folder = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("locked")));
    const QString old = folder + QStringLiteral("/DEVOL.xls");
    ASSERT_TRUE(writeBytes(old, "old workbook"));
    // Rights are taken away after the old workbook is written. Read and execute remain, so the
    // folder can still be listed and the file opened for the checks below.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    // Makes sure the restriction really holds for this user; otherwise a refused save would say
    // nothing about folder rights.
    ASSERT_NE(::access(QFile::encodeName(folder).constData(), W_OK), 0);

    const ObjectRef app = startWithWorkbook(false);
    ASSERT_TRUE(setValue(app, 1, "A1", Variant("x")));
    const Result refused = saveAs(app, old);
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.error, QStringLiteral("No tiene permiso para escribir en la carpeta."));
    EXPECT_EQ(readBytes(old), QByteArray("old workbook"));
    EXPECT_EQ(entriesOf(folder), QStringList{"DEVOL.xls"});
    // Write permission is given back so that the temporary folder can be deleted with its
    // contents. The checks after the save are expectations, so a failed one still reaches this
    // line.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

// Folder rights do not hold for the superuser: then the check runs in a
// child process of this test program under the unprivileged user "nobody".
TEST(WorkbookFileRights, FolderWithoutWriteRightsKeepsTheOldWorkbook)
{
    // The variable marks the child, which then runs the check itself and does not start another
    // child.
    if (::geteuid() != 0 || qEnvironmentVariableIsSet("TOLVAN_UNPRIVILEGED_CHILD")) {
        checkLockedFolder();
        return;
    }
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty()) {
        GTEST_SKIP() << "running as the superuser without setpriv: folder rights cannot be checked";
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TOLVAN_UNPRIVILEGED_CHILD"), QStringLiteral("1"));
    // QDir::tempPath() follows TMPDIR, and the superuser's own setting may name a folder the
    // unprivileged user cannot write to.
    env.insert(QStringLiteral("TMPDIR"), QStringLiteral("/tmp"));
    // The link to the running program is resolved here, in the parent, since /proc/self would mean
    // another process once setpriv runs. Clearing the supplementary groups keeps the child from
    // retaining rights through them, and the filter limits it to this test.
    const Command child = runCommand(
        setpriv,
        {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
         QFile::symLinkTarget(QStringLiteral("/proc/self/exe")), QStringLiteral("--gtest_filter=WorkbookFileRights.*")},
        60000, Channels::Separate, env);
    const QString output = child.output + child.errors;
    ASSERT_NE(child.exitCode, -1) << "the child did not end within a minute: " << output.toStdString();
    EXPECT_EQ(child.exitCode, 0) << output.toStdString();
    // Exit code 0 alone is not enough: GoogleTest also returns it when the filter matches nothing
    // or the test is skipped.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

TEST_F(WorkbookFile, GnumericOpensTheWorkbook)
{
    const QString ssconvert = QStandardPaths::findExecutable(QStringLiteral("ssconvert"));
    if (ssconvert.isEmpty()) {
        GTEST_SKIP() << "ssconvert (gnumeric) not installed";
    }
    const ObjectRef app = startWithWorkbook(false, 1);
    prepareOrderingParty(app, 1, QStringLiteral("Peñas & Cía €"));
    const QString file = path("gnumeric.xls");
    ASSERT_TRUE(saveAs(app, file));

    // With -S each sheet is exported to its own file, %n standing for its number from zero. The
    // filled sheet becomes sheet_0.csv and the appended, empty one sheet_1.csv.
    const Command convert = runCommand(ssconvert, {QStringLiteral("-S"), file, path("sheet_%n.csv")}, 120000,
                                       Channels::Separate);
    ASSERT_NE(convert.exitCode, -1) << "ssconvert did not end within two minutes";
    EXPECT_EQ(convert.exitCode, 0) << convert.errors.toStdString();
    const QString csv = QString::fromUtf8(readBytes(path("sheet_0.csv")));
    EXPECT_TRUE(csv.contains(QStringLiteral("Peñas & Cía €"))) << qPrintable(csv);
    EXPECT_TRUE(csv.contains(QStringLiteral("Motivo devolución"))) << qPrintable(csv);
    EXPECT_TRUE(csv.contains(QStringLiteral("000123"))) << qPrintable(csv);
    // B8 and C8 are neighbours, so they form one piece of the line. The total appears unquoted
    // with a decimal point, as a number.
    EXPECT_TRUE(csv.contains(QStringLiteral("\"Total importes\",123.5"))) << qPrintable(csv);
    EXPECT_TRUE(QFileInfo::exists(path("sheet_1.csv")));
    // Gnumeric says nothing about the file being damaged.
    EXPECT_FALSE(convert.errors.contains(QStringLiteral("rror")));
}
