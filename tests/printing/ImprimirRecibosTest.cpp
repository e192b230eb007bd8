// The print run against a recording printer: which pages and slots the
// receipts take, what each receipt prints and where, and how failures end.
#include "RecordingPrinter.h"
#include "tests/support/Files.h"
#include "tests/support/Fixtures.h"
#include "tests/support/RecordBuilder.h"
#include "tests/support/SepaReport.h"

#include "printing/ReceiptLayout.h"
#include "printing/modImprimir.h"
#include "returns/Norma.h"
#include "returns/OpenFiles.h"
#include "returns/ReturnsFile.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace printing;
using namespace printing::testing;

namespace {

// Opening line shared by the run's printing failure messages; problema() puts the reason on a
// second line. The tests compare the whole text, so a change of wording in the run has to be made
// here as well.
const QString kProblema = QStringLiteral("Hubo un problema al imprimir en su impresora.");

// The printing failure message with its reason on the second line.
QString problema(const char* motivo)
{
    // The reasons hold accented letters, such as "está" or "impresión", in UTF-8 source text.
    // Reading them as Latin-1 would turn each such letter into two characters and the comparison
    // would fail.
    return kProblema + QLatin1Char('\n') + QString::fromUtf8(motivo);
}
// Reason told when an item's amount field is not made of digits alone. It is given to problema(),
// which decodes it as UTF-8 and puts the common first line before it.
const char* const kImporteNoNumero = "El importe de un recibo no es un número.";

// The test framework builds a new object of this class for each test, so printer, messages, pump
// and window start fresh. What outlives a test is global: the default locale, sNorma and the table
// of open files. SetUp and TearDown put those in a known state, which keeps the tests independent
// of their order.
class ImprimirRecibosTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Amounts are expected with a dot between thousands and a comma before the cents, as in
        // "1.234,50". Setting the locale here keeps that from depending on the machine that runs
        // the tests.
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        // sNorma is global and keeps the value of the last accepted file. Left as it was, a check
        // such as sNorma == "58" could pass on what an earlier test had set.
        sNorma.clear();
    }
    // An accepted file is still open when the run returns, so it is closed here. Otherwise the
    // next test's openCount() checks would start above zero.
    void TearDown() override { returns::openfiles::closeAll(); }

    // Runs against the fixture's own doubles, which keep adding up over several runs in one test.
    // Tests that loop over cases therefore use a local printer or reset this one before they count
    // anything.
    void run(const QString& path) { ImprimirRecibos(path, messages, pump, printer, window); }
    void run(const TemporaryReturnsFile& file) { run(file.path()); }

    RecordingPrinter printer;
    RecordingMessages messages;
    CountingPump pump;
    FakePictureWindow window;
};

// A file of the norm (norm 19 unless told) with `n` returned items, then another line.
std::vector<std::string> itemsFile(int n, const std::string& norma = "19")
{
    // Two header lines come first, so a file of n items has n + 3 lines and item i, from 0, is on
    // line i + 3. The test that closes the program partway relies on this: its fourth line is the
    // second item.
    std::vector<std::string> lines{presentador(norma), ordenante("ORDENANTE UNO", "21000418450200051332")};
    for (int i = 0; i < n; ++i) {
        // Starting at 100000000 keeps the number at nine digits, so each reference is twelve
        // characters long: i = 2 gives "REF100000002".
        lines.push_back(Devolucion{.referencia = "REF" + std::to_string(100000000 + i)});
    }
    // The last line is neither a header nor an item. It draws nothing, so the receipts expected
    // from the file depend on n alone, but the run still yields once for it.
    lines.push_back(RecordBuilder("58").at(3, "80"));
    return lines;
}

// The due date's presence, which decides how many texts each receipt has.
constexpr bool kConFechaVto = true;
// Norm 19 receipts have 17 texts; norm 58 and SEPA receipts have 18. The due date is the tenth
// text, so passing the wrong constant to en() moves each box after it by one, and each later
// receipt by one more.
constexpr bool kSinFechaVto = false;

// Where the text of a box of receipt `n` (from 0) stands among the texts of
// whole receipts printed one after another.
std::size_t en(std::size_t n, Casilla casilla, bool conFechaVto)
{
    // Example: the amount is the 13th of 18 texts, index 12, so that of the second receipt is at 1
    // * 18 + 12 = 30. Count n from the start of the vector that is indexed: 0 or 1 within a page,
    // the overall number when pages have been joined. A receipt broken off midway would shift all
    // that follow it.
    return n * textosPorRecibo(conFechaVto) + posicionTexto(casilla, conFechaVto);
}

// Takes the plain texts out of `count` placed texts from `first` on, so that they can be compared
// with a list of strings.
std::vector<QString> textsOf(const std::vector<PlacedText>& placed, std::size_t first, std::size_t count)
{
    std::vector<QString> out;
    // The second condition stops at the end of the texts. When fewer were printed than asked for,
    // the result is shorter and the comparison fails, instead of reading past the vector.
    for (std::size_t i = first; i < first + count && i < placed.size(); ++i) {
        out.push_back(placed[i].text);
    }
    return out;
}

// A new page may be started only when a further receipt needs it. Starting one as soon as the
// second slot is filled would leave a blank sheet after an even number of receipts, which the case
// of two would show.
TEST_F(ImprimirRecibosTest, ReceiptsGoTwoToAPageWithNoEmptyLastPage)
{
    struct Case
    {
        int receipts;
        // One inner list per page and one top per receipt on it, in centimetres: 0 for the upper
        // slot, 13 for the lower. The expected number of pages and of texts are both worked out
        // from this.
        std::vector<std::vector<float>> pictureTopsPerPage;
    };
    const Case cases[] = {
        {1, {{0.0f}}},
        {2, {{0.0f, 13.0f}}},
        {3, {{0.0f, 13.0f}, {0.0f}}},
        {5, {{0.0f, 13.0f}, {0.0f, 13.0f}, {0.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.receipts);
        // A printer for this case alone: the checks on the first call, the last call and the
        // single Scale would not hold over the calls of several runs.
        RecordingPrinter p;
        const TemporaryReturnsFile file(itemsFile(c.receipts));
        ImprimirRecibos(file.path(), messages, pump, p, window);
        const std::vector<RecordedPage> pages = p.pages();
        ASSERT_EQ(pages.size(), c.pictureTopsPerPage.size());
        for (std::size_t i = 0; i < pages.size(); ++i) {
            EXPECT_EQ(pages[i].pictureTops, c.pictureTopsPerPage[i]) << "page " << i + 1;
            // itemsFile() writes norm 19 unless told otherwise, so a receipt has 17 texts: 34 on a
            // full page, 17 on one with a single receipt.
            EXPECT_EQ(pages[i].texts.size(), 17 * c.pictureTopsPerPage[i].size()) << "page " << i + 1;
        }
        // The first page needs no call. Five receipts fill three pages with two NewPage calls.
        EXPECT_EQ(p.count(PrinterCall::NewPage), static_cast<int>(pages.size()) - 1);
        // Centimetres are set once, before anything is drawn; the document ends once, last.
        EXPECT_EQ(p.calls().front().kind, PrinterCall::Scale);
        EXPECT_EQ(p.count(PrinterCall::Scale), 1);
        EXPECT_EQ(p.calls().back().kind, PrinterCall::End);
        EXPECT_EQ(p.count(PrinterCall::End), 1);
        EXPECT_EQ(p.count(PrinterCall::Abort), 0);
        EXPECT_TRUE(messages.shown.empty());
        // Each accepted file stays open after its run, so it is closed before the next case.
        returns::openfiles::closeAll();
    }
}

// Follows two norm 58 items through one page: which values are trimmed, how accounts are cut into
// boxes, how dates and amounts are written, and the order of the printer calls that place them.
TEST_F(ImprimirRecibosTest, UpperAndLowerReceiptTextsAndPositions)
{
    Devolucion first;
    // Blanks on both sides tell trimmed fields from untrimmed ones. The reference is expected back
    // with its blanks, while the name, the concept and the internal reference lose theirs.
    first.referencia = "  A0012 B   ";
    first.titular = "  MUÑOZ GARCIA, ANA";
    // Twenty characters cut by position, blanks included: "0049", " 150", " 0" and "51234567 8".
    // The first two are joined by "  -  ", which gives "0049  -   150"; the two check digits are
    // not printed on the debtor's side.
    first.cuenta = "0049 150 051234567 8";
    // The last two digits are cents: 0000123450 is 1.234,50. Padded on the left to 23 characters,
    // it has 15 blanks before its 8 characters.
    first.importe = "0000123450";
    first.motivo = "2";
    first.referenciaInterna = " INT-77   ";
    first.concepto = "  CUOTA FEBRERO  ";
    first.fechaVto = "280205";
    // The amount, reason and due date are then changed, so that a lower receipt which repeated the
    // upper one's values would fail the checks further down.
    Devolucion second = first;
    second.importe = "0012345678";
    second.motivo = "3";
    second.fechaVto = "010306";
    // Ñ is byte 0xD1 in the office's character set.
    first.titular = "  MU\xD1OZ GARCIA, ANA";
    // The header's 311204 is printed with a four-digit year, 31/12/2004, unlike a due date, which
    // keeps two digits. The ordering party's account is given 21 characters; the first 20 are cut
    // into "2100", " 418", " 4" and "502000513 ", and the last one is not printed.
    const TemporaryReturnsFile file({presentador("58", "311204", " 18 "),
                                     ordenante("  CLUB NAUTICO  ", "2100 418 4502000513 2"), first, second,
                                     RecordBuilder("59")});
    run(file);

    ASSERT_TRUE(messages.shown.empty());
    EXPECT_EQ(sNorma, "58");
    const std::vector<RecordedPage> pages = printer.pages();
    ASSERT_EQ(pages.size(), 1u);
    // Two receipts of 18 texts. This has to stop the test when it fails, because the loop below
    // reads up to index 35.
    ASSERT_EQ(pages[0].texts.size(), 36u);

    struct Expected
    {
        const char* text;
        float x;
        float y;
    };
    // In printing order, which is also the order of the indexes that en() works out: the due date
    // is at index 9 and the amount at 12. Positions are those of the upper slot, in centimetres.
    const Expected upper[] = {
        {"31/12/2004", 1.0f, 1.5f},
        {" 18 ", 3.5f, 1.5f},
        {"EUR", 12.0f, 1.5f},
        {"2", 14.5f, 1.5f},
        {"  A0012 B   ", 16.4f, 1.5f},
        {"MUÑOZ GARCIA, ANA", 1.0f, 2.5f},
        {"NO DOMICILIADO", 12.5f, 2.5f},
        {"CONCEPTO: CUOTA FEBRERO", 1.0f, 3.75f},
        {"REFERENCIA INTERNA: INT-77", 1.0f, 4.5f},
        {"FECHA VTO: 28/02/05", 1.0f, 5.25f},
        {"0049  -   150", 4.0f, 7.5f},
        {"51234567 8", 8.0f, 7.5f},
        {"               1.234,50", 16.0f, 7.75f},
        {"CLUB NAUTICO", 1.0f, 9.75f},
        {"2100", 13.75f, 10.1f},
        {" 418", 15.0f, 10.1f},
        {" 4", 16.2f, 10.1f},
        {"502000513 ", 17.0f, 10.1f},
    };
    // One pass checks both receipts. Text i of the lower one is at index 18 + i, with the same x
    // and a y 13 cm further down; its wording is looked at separately below for the boxes whose
    // values differ.
    for (std::size_t i = 0; i < 18; ++i) {
        SCOPED_TRACE(i + 1);
        const PlacedText& up = pages[0].texts[i];
        EXPECT_EQ(up.text, QString::fromUtf8(upper[i].text));
        EXPECT_FLOAT_EQ(up.x, upper[i].x);
        EXPECT_FLOAT_EQ(up.y, upper[i].y);
        const PlacedText& low = pages[0].texts[18 + i];
        EXPECT_FLOAT_EQ(low.x, upper[i].x);
        EXPECT_FLOAT_EQ(low.y, 13.0f + upper[i].y);
    }
    // The lower receipt has its own item values and shares the header values.
    EXPECT_EQ(textsOf(pages[0].texts, 18, 1), std::vector<QString>{QStringLiteral("31/12/2004")});
    EXPECT_EQ(pages[0].texts[en(1, Casilla::CodigoMotivo, kConFechaVto)].text, QStringLiteral("3"));
    EXPECT_EQ(pages[0].texts[en(1, Casilla::Motivo, kConFechaVto)].text, QStringLiteral("ENTIDAD-OFICINA INEXISTENTE"));
    EXPECT_EQ(pages[0].texts[en(1, Casilla::FechaVto, kConFechaVto)].text, QStringLiteral("FECHA VTO: 01/03/06"));
    // "123.456,78" has ten characters, so 13 blanks fill the 23 of the amount. A longer amount
    // gets fewer blanks and its right end stays in place.
    EXPECT_EQ(pages[0].texts[en(1, Casilla::Importe, kConFechaVto)].text,
              QString(13, QLatin1Char(' ')) + QStringLiteral("123.456,78"));
    EXPECT_EQ(pages[0].texts[en(1, Casilla::NumeroCuentaOrdenante, kConFechaVto)].text, QStringLiteral("502000513 "));
    EXPECT_FLOAT_EQ(pages[0].texts[en(1, Casilla::Fecha, kConFechaVto)].y, 14.5f);
    EXPECT_FLOAT_EQ(pages[0].texts[en(1, Casilla::NumeroCuentaOrdenante, kConFechaVto)].x, 17.0f);
    EXPECT_FLOAT_EQ(pages[0].texts[en(1, Casilla::NumeroCuentaOrdenante, kConFechaVto)].y, 23.1f);

    // Each receipt: its picture first, then every text by X, Y and the text.
    const std::vector<PrinterCall>& calls = printer.calls();
    // One Scale, then for each receipt one picture and 18 texts of three calls, then one End: 1 +
    // 2 * 55 + 1 = 112. Both receipts fit on the page, so there is no NewPage among them.
    ASSERT_EQ(calls.size(), 1 + 2 * (1 + 18 * 3) + 1u);
    for (std::size_t r = 0; r < 2; ++r) {
        // The picture of receipt r: index 1 for the first and 56 for the second. Its text t then
        // takes the three calls from base + 1 + 3 * t on.
        const std::size_t base = 1 + r * (1 + 18 * 3);
        EXPECT_EQ(calls[base].kind, PrinterCall::Picture);
        EXPECT_FLOAT_EQ(calls[base].x, 0.0f);
        for (std::size_t t = 0; t < 18; ++t) {
            EXPECT_EQ(calls[base + 1 + 3 * t].kind, PrinterCall::SetX);
            EXPECT_EQ(calls[base + 2 + 3 * t].kind, PrinterCall::SetY);
            EXPECT_EQ(calls[base + 3 + 3 * t].kind, PrinterCall::Text);
        }
    }
    EXPECT_EQ(printer.pictureSizes, (std::vector<QSize>{QSize(741, 424), QSize(741, 424)}));
    EXPECT_TRUE(window.flag);
}

TEST_F(ImprimirRecibosTest, Norma19HasNoDueDateLine)
{
    // The due date is in the record, but a norm 19 file does not read it.
    const TemporaryReturnsFile file({presentador("19"), Devolucion{.fechaVto = "311299"}, RecordBuilder("59")});
    run(file);
    EXPECT_EQ(sNorma, "19");
    const std::vector<RecordedPage> pages = printer.pages();
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].texts.size(), 17u);
    // Looks for the line both by its height and by its wording, so that neither a due date printed
    // elsewhere nor another text printed in its place goes unnoticed.
    for (const PlacedText& t : pages[0].texts) {
        EXPECT_NE(t.y, 5.25f) << t.text.toStdString();
        EXPECT_FALSE(t.text.startsWith(QStringLiteral("FECHA VTO"))) << t.text.toStdString();
    }
    // With the due date gone, the debtor's bank and branch move up from index 10 to index 9. That
    // is why en() is told kSinFechaVto.
    EXPECT_EQ(pages[0].texts[en(0, Casilla::EntidadOficina, kSinFechaVto)].text, QStringLiteral("0049  -  1500"));
}

// The two kinds of header are kept apart: a new ordering-party header replaces the name and
// account but leaves the presenter's date and office as they were, and the other way round.
TEST_F(ImprimirRecibosTest, HeaderValuesAreCarriedUntilTheNextHeaderOfTheirKind)
{
    const Devolucion item;
    // The first line tells the norm although it is no header, which allows an item to come before
    // any header. Each account has a different digit in each of its parts, so a value taken from
    // the wrong part or the wrong header would show.
    const TemporaryReturnsFile file(
        {RecordBuilder("02").at(3, "90"), // norm told by a line of another kind
         item,                            // before any header
         ordenante("PRIMERO", "11112222334444444444"), item, presentador("19", "010203", "0007"), item,
         ordenante("SEGUNDO", "55556666778888888888"), RecordBuilder("58"), item, RecordBuilder("99")});
    run(file);
    ASSERT_TRUE(messages.shown.empty());
    const std::vector<RecordedPage> pages = printer.pages();
    // Header records never reset the slots: four receipts fill two pages.
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_EQ(pages[0].texts.size(), 34u);
    ASSERT_EQ(pages[1].texts.size(), 34u);
    struct Expected
    {
        const char* fecha;
        const char* oficina;
        const char* nombre;
        const char* entidad;
        const char* numero;
    };
    // One row per receipt in file order. The second has an ordering party but no presenter yet, so
    // its date and office are still empty. The fourth has the new name and account beside the date
    // of the earlier presenter.
    const Expected expected[] = {
        {"", "", "", "", ""},
        {"", "", "PRIMERO", "1111", "4444444444"},
        {"01/02/2003", "0007", "PRIMERO", "1111", "4444444444"},
        {"01/02/2003", "0007", "SEGUNDO", "5555", "8888888888"},
    };
    for (std::size_t r = 0; r < 4; ++r) {
        SCOPED_TRACE(r + 1);
        // Two receipts to a page: r = 2 is on pages[1] in slot 0, and r = 3 on pages[1] in slot 1.
        const std::vector<PlacedText>& texts = pages[r / 2].texts;
        const auto at = [&texts, r](Casilla casilla) { return texts[en(r % 2, casilla, kSinFechaVto)].text; };
        EXPECT_EQ(at(Casilla::Fecha), QString::fromLatin1(expected[r].fecha));
        EXPECT_EQ(at(Casilla::Oficina), QString::fromLatin1(expected[r].oficina));
        EXPECT_EQ(at(Casilla::NombreOrdenante), QString::fromLatin1(expected[r].nombre));
        EXPECT_EQ(at(Casilla::EntidadOrdenante), QString::fromLatin1(expected[r].entidad));
        EXPECT_EQ(at(Casilla::NumeroCuentaOrdenante), QString::fromLatin1(expected[r].numero));
        // The item's own texts are there whatever the headers.
        EXPECT_EQ(at(Casilla::Moneda), QStringLiteral("EUR"));
        EXPECT_EQ(at(Casilla::Titular), QStringLiteral("GARCIA LOPEZ JUAN"));
    }
    // An item before any header prints those boxes empty, the others filled.
    EXPECT_EQ(pages[0].texts[en(0, Casilla::OficinaOrdenante, kSinFechaVto)].text, QString());
    EXPECT_EQ(pages[0].texts[en(0, Casilla::DCOrdenante, kSinFechaVto)].text, QString());
}

// The reason box prints the character as it was sent, even a blank or a letter, while the text
// beside it falls back to DESCONOCIDO for whatever is not 1 to 4. A code nobody knows does not
// stop the run.
TEST_F(ImprimirRecibosTest, ReasonCodesAndTheirTexts)
{
    const std::pair<const char*, const char*> cases[] = {
        {"1", "INCORRIENTE"},
        {"2", "NO DOMICILIADO"},
        {"3", "ENTIDAD-OFICINA INEXISTENTE"},
        {"4", "APLICACION R.D.338/90 NIF"},
        {"0", "DESCONOCIDO"},
        {"5", "DESCONOCIDO"},
        {" ", "DESCONOCIDO"},
        {"a", "DESCONOCIDO"},
    };
    std::vector<std::string> lines{presentador("19")};
    for (const auto& c : cases) {
        lines.push_back(Devolucion{.motivo = c.first});
    }
    lines.push_back(RecordBuilder("59"));
    const TemporaryReturnsFile file(lines);
    run(file);
    // Joins the pages into one list, so that en() can be given the receipt's number over the whole
    // run instead of page and slot.
    std::vector<PlacedText> all;
    for (const RecordedPage& p : printer.pages()) {
        all.insert(all.end(), p.texts.begin(), p.texts.end());
    }
    // Eight receipts of 17 texts, 136 in all. A wrong number ends the test here, before the loop
    // reads by index.
    ASSERT_EQ(all.size(), 17 * std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].first);
        EXPECT_EQ(all[en(i, Casilla::CodigoMotivo, kSinFechaVto)].text, QString::fromLatin1(cases[i].first));
        EXPECT_EQ(all[en(i, Casilla::Motivo, kSinFechaVto)].text, QString::fromLatin1(cases[i].second));
    }
}

// A record may end before its last fields. What is missing prints as nothing, but labels and the
// slashes of a date stay, so the number of texts and their places do not change.
TEST_F(ImprimirRecibosTest, ShortRecordsPrintTheirMissingFieldsEmpty)
{
    // 100 bytes: the item ends right after its amount.
    const std::string shortItem = RecordBuilder(Devolucion{}.str()).cut(100);
    // The date is cut into two-character parts, each trimmed, and joined by slashes. " 1 2 4"
    // gives 1/2/4, blanks leave the two slashes alone, and "3112" has no year left to put after
    // the second.
    const std::vector<std::pair<std::string, const char*>> dueDates = {
        {"      ", "FECHA VTO: //"},
        {" 1 2 4", "FECHA VTO: 1/2/4"},
        {"3112", "FECHA VTO: 31/12/"},
    };
    std::vector<std::string> lines{presentador("58")};
    for (const auto& d : dueDates) {
        // The due date starts after byte 155, so the line ends with the last character of it:
        // "3112" makes a line of 159 bytes. Without the cut, the field would be followed by the
        // rest of the record.
        lines.push_back(RecordBuilder(Devolucion{.fechaVto = d.first}.str()).cut(155 + d.first.size()));
    }
    lines.push_back(shortItem);
    const TemporaryReturnsFile file(lines, "\r\n", /*trailingEnd=*/false);
    run(file);
    ASSERT_TRUE(messages.shown.empty());
    std::vector<PlacedText> all;
    for (const RecordedPage& p : printer.pages()) {
        all.insert(all.end(), p.texts.begin(), p.texts.end());
    }
    // The final line has no line end after it and is printed all the same.
    ASSERT_EQ(all.size(), 18 * 4u);
    for (std::size_t i = 0; i < dueDates.size(); ++i) {
        EXPECT_EQ(all[en(i, Casilla::FechaVto, kConFechaVto)].text, QString::fromLatin1(dueDates[i].second));
    }
    // The record cut at 100 bytes is the fourth receipt, hence 3.
    const auto last = [&all](Casilla casilla) { return all[en(3, casilla, kConFechaVto)].text; };
    EXPECT_EQ(last(Casilla::CodigoMotivo), QString());
    // The missing code is looked up like an unknown one, so its text is DESCONOCIDO although the
    // code box itself is empty.
    EXPECT_EQ(last(Casilla::Motivo), QStringLiteral("DESCONOCIDO"));
    EXPECT_EQ(last(Casilla::Concepto), QStringLiteral("CONCEPTO: "));
    EXPECT_EQ(last(Casilla::ReferenciaInterna), QStringLiteral("REFERENCIA INTERNA: "));
    EXPECT_EQ(last(Casilla::FechaVto), QStringLiteral("FECHA VTO: //"));
    EXPECT_EQ(last(Casilla::Importe), QStringLiteral("123,45").rightJustified(23, QLatin1Char(' ')));
}

TEST_F(ImprimirRecibosTest, AnAmountThatIsNoNumberStopsTheRunAfterTheAccountNumber)
{
    // Ten characters each: a letter among the digits, a blank between them, and blanks where
    // leading zeros belong. Blanks are not skipped or read as zeros, even though other fields of
    // the record are trimmed.
    const std::vector<std::string> badAmounts = {"00001A3400", "0000123 45", "        00"};
    for (const std::string& bad : badAmounts) {
        SCOPED_TRACE(bad);
        RecordingPrinter p;
        RecordingMessages m;
        const Devolucion good;
        const Devolucion broken{.importe = bad};
        // The good item after the broken one would open a second page. Finding a single page
        // proves that the run stopped and did not just leave the bad receipt out.
        const TemporaryReturnsFile file({presentador("58"), good, broken, good, RecordBuilder("59")});
        ImprimirRecibos(file.path(), m, pump, p, window);
        const std::vector<RecordedPage> pages = p.pages();
        ASSERT_EQ(pages.size(), 1u);
        // The second top belongs to the broken receipt: its picture is drawn before its texts, so
        // the amount is found to be wrong when part of the receipt is already on the page.
        EXPECT_EQ(pages[0].pictureTops, (std::vector<float>{0.0f, 13.0f}));
        // The first receipt whole, then the broken one up to its account number.
        ASSERT_EQ(pages[0].texts.size(), 18u + 12u);
        // The last text printed is the debtor's account number, at x = 8; the amount would have
        // come next.
        EXPECT_FLOAT_EQ(pages[0].texts.back().x, 8.0f);
        EXPECT_EQ(p.count(PrinterCall::End), 0);
        EXPECT_EQ(p.calls().back().kind, PrinterCall::Abort);
        ASSERT_EQ(m.shown.size(), 1u);
        EXPECT_EQ(m.shown[0].text, problema(kImporteNoNumero));
        EXPECT_EQ(m.shown[0].icon, MessageIcon::None);
        // The file had been accepted before the amount was reached, so the norm is set and the
        // file is still open, as after a run that succeeds.
        EXPECT_EQ(sNorma, "58");
        EXPECT_EQ(returns::openfiles::openCount(), 1);
        returns::openfiles::closeAll();
    }
    // A line that ends inside the amount is no number either. Norm 19 has
    // no due date, so the texts before the amount are eleven.
    const TemporaryReturnsFile file(
        {presentador("19"), RecordBuilder(Devolucion{}.str()).cut(94), RecordBuilder("59")});
    // Only six of the amount's ten characters are left, all of them digits. A field cut short is
    // refused too, rather than read as a smaller sum.
    run(file);
    EXPECT_EQ(printer.count(PrinterCall::Text), 11);
    EXPECT_EQ(printer.calls().back().kind, PrinterCall::Abort);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, problema(kImporteNoNumero));
}

TEST_F(ImprimirRecibosTest, OpenAndFormatFailuresAreToldWithTheirIcons)
{
    // Set beforehand to a value that none of these files would give, so that the check in the loop
    // shows a refused file leaving the norm of the previous one in place.
    sNorma = "58";
    struct Case
    {
        const char* name;
        std::vector<std::string> lines; // empty with missing=true: no file at all
        bool missing;
        const char* message;
        MessageIcon icon;
    };
    // The icons tell the two kinds of failure apart: critical when the file cannot be opened,
    // information when it opens but is not a returns file. "519" is too short to hold both
    // characters of the norm code at 3-4.
    const Case cases[] = {
        {"missing file", {}, true, "No se puede abrir el fichero de entrada", MessageIcon::Critical},
        {"empty file", {}, false, "El fichero no tiene el formato correcto", MessageIcon::Information},
        {"unknown norm",
         {RecordBuilder("51").at(3, "91"), Devolucion{}},
         false,
         "El fichero no tiene el formato correcto",
         MessageIcon::Information},
        {"short first line", {"519"}, false, "El fichero no tiene el formato correcto", MessageIcon::Information},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPrinter p;
        RecordingMessages m;
        // Made for each case, even that of the missing file, whose path is this one with ".no"
        // added. Leaving out the final line end lets an empty list give a file of no bytes.
        const TemporaryReturnsFile file(c.lines, "\r\n", false);
        const QString path = c.missing ? file.path() + QStringLiteral(".no") : file.path();
        ImprimirRecibos(path, m, pump, p, window);
        ASSERT_EQ(m.shown.size(), 1u);
        EXPECT_EQ(m.shown[0].text, QString::fromLatin1(c.message));
        EXPECT_EQ(m.shown[0].icon, c.icon);
        // The file is judged before the printer is touched: not even the units are set, so there
        // is no document to abort either.
        EXPECT_TRUE(p.calls().empty());
        EXPECT_EQ(returns::openfiles::openCount(), 0);
        EXPECT_EQ(sNorma, "58");
    }
    // The receipt's picture is loaded only for a file that has been accepted, so none of the four
    // runs asked for it.
    EXPECT_EQ(window.loads, 0);
}

TEST_F(ImprimirRecibosTest, AFileThatCannotBeReadToItsEndPrintsNothing)
{
    // Cut while the run reads it: the reader meets its end before the size
    // the file had when opened, beyond the first buffer of 256 KiB.
    const TemporaryReturnsFile file(itemsFile(3000));
    // The path goes to a system call, which takes the bytes of the file name as the system encodes
    // them and not a QString.
    const std::string path = QFile::encodeName(file.path()).toStdString();
    struct CuttingPump final : EventPump
    {
        std::string path;
        int calls = 0;
        // Returns true on each call but the fifth, which cuts the file to 100000 bytes and returns
        // whether that worked. If it did not, the run sees the program closing and stops without a
        // message, so the check that one was shown fails.
        bool processEvents() override { return ++calls != 5 || ::truncate(path.c_str(), 100000) == 0; }
    } cutting;
    cutting.path = path;
    ImprimirRecibos(file.path(), messages, cutting, printer, window);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("No se puede leer el fichero de entrada"));
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Critical);
    // Some receipts come from lines already in the buffer. How many depends on the size of the
    // buffer and the records, so the test asks only for more than none.
    EXPECT_GT(printer.count(PrinterCall::Picture), 0);
    EXPECT_EQ(printer.count(PrinterCall::End), 0);
    ASSERT_FALSE(printer.calls().empty());
    EXPECT_EQ(printer.calls().back().kind, PrinterCall::Abort);

    // A file whose first read fails (this process's memory at address 0):
    // the same message, not the format one, and the printer untouched.
    RecordingPrinter untouched;
    RecordingMessages m;
    // On Linux this file opens without trouble and fails on reading, because nothing is mapped at
    // address 0. A reader that took a failed read for an empty file would tell the format message
    // here.
    ImprimirRecibos(QStringLiteral("/proc/self/mem"), m, pump, untouched, window);
    ASSERT_EQ(m.shown.size(), 1u);
    EXPECT_EQ(m.shown[0].text, QStringLiteral("No se puede leer el fichero de entrada"));
    EXPECT_EQ(m.shown[0].icon, MessageIcon::Critical);
    EXPECT_TRUE(untouched.calls().empty());
}

TEST_F(ImprimirRecibosTest, RunningOutOfMemoryIsAPrintingFailure)
{
    // A printer that runs out of memory at the third picture.
    struct OutOfMemoryPrinter final : ReceiptPrinter
    {
        int pictures = 0;
        int ends = 0;
        int aborts = 0;
        void setTitle(const QString&) override { }
        PrintStatus setScaleCentimetres() override { return {}; }
        PrintStatus setCurrentX(float) override { return {}; }
        PrintStatus setCurrentY(float) override { return {}; }
        PrintStatus printText(const QString&) override { return {}; }
        PrintStatus printTextWithin(const QString&, const TextBox&) override { return {}; }
        PrintStatus drawPicture(const QImage&, float, float) override
        {
            // The third picture belongs to the first receipt of the second page, so a whole page
            // has been drawn by the time memory runs out.
            if (++pictures == 3) {
                throw std::bad_alloc();
            }
            return {};
        }
        PrintStatus newPage() override { return {}; }
        PrintStatus endDocument() override { return ++ends, PrintStatus{}; }
        void abortDocument() override { ++aborts; }
    } oom;
    const TemporaryReturnsFile file(itemsFile(5));
    ImprimirRecibos(file.path(), messages, pump, oom, window);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, problema("No hay memoria suficiente."));
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::None);
    // Three pictures out of five items: the run does not go on with the next item after the
    // exception.
    EXPECT_EQ(oom.pictures, 3);
    EXPECT_EQ(oom.aborts, 1);
    EXPECT_EQ(oom.ends, 0);
}

TEST_F(ImprimirRecibosTest, AcceptedFileStaysOpenAndSetsTheNorm)
{
    const TemporaryReturnsFile norma19(itemsFile(1, "19"));
    run(norma19);
    EXPECT_EQ(sNorma, "19");
    EXPECT_EQ(returns::openfiles::openCount(), 1);
    // A second run takes the next free number; the norm follows the new file.
    const TemporaryReturnsFile norma58(itemsFile(0, "58"));
    run(norma58);
    EXPECT_EQ(sNorma, "58");
    // The files are deliberately left open between the two runs, so the second has to be opened
    // beside the first. The picture is loaded again for each run, hence two loads.
    EXPECT_EQ(returns::openfiles::openCount(), 2);
    EXPECT_EQ(window.loads, 2);
    EXPECT_TRUE(messages.shown.empty());
}

// With nothing to print, the document is still begun and ended like any other, not aborted. There
// is no picture and no new page, so Scale and End are the only calls.
TEST_F(ImprimirRecibosTest, AFileWithoutItemsStillEndsTheDocument)
{
    const TemporaryReturnsFile file(
        {presentador("19"), ordenante("UNO", "11112222334444444444"), RecordBuilder("58"), RecordBuilder("59")});
    run(file);
    ASSERT_EQ(printer.calls().size(), 2u);
    EXPECT_EQ(printer.calls()[0].kind, PrinterCall::Scale);
    EXPECT_EQ(printer.calls()[1].kind, PrinterCall::End);
    EXPECT_TRUE(messages.shown.empty());
    // One yield per line, whatever its kind.
    EXPECT_EQ(pump.count, 4);
}

// The document goes by the returns file's name alone, not its folders, so
// that the runs of two files are told apart in the print queue.
TEST_F(ImprimirRecibosTest, TheDocumentIsNamedAfterTheReturnsFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("banco/marzo")));
    const QString path = dir.filePath(QStringLiteral("banco/marzo/DEVOL.TXT"));
    // The document's name comes from the file's, so the test needs a file with a name and folders
    // of its own choosing.
    ASSERT_TRUE(writeReturnsFile(QFile::encodeName(path).toStdString(), itemsFile(1)));
    run(path);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(printer.title, QStringLiteral("Tolvan - recibos - DEVOL.TXT"));
    returns::openfiles::closeAll();

    // A refused file opens no document and names none.
    RecordingPrinter untouched;
    // Its norm code is incomplete, so it is refused before the printer is given a title.
    const TemporaryReturnsFile refused({"519"});
    ImprimirRecibos(refused.path(), messages, pump, untouched, window);
    EXPECT_TRUE(untouched.title.isEmpty());
}

// Whichever operation fails, the end is the same: one message with the printer's reason, one
// abort, and no further drawing. The cases go through the document in order, from setting the
// units to handing over the job.
TEST_F(ImprimirRecibosTest, AFailingPrinterOperationAbortsAndTellsTheUser)
{
    // Each failure with a reason of its own, told on the message's second line:
    // the printer's own words for it, or the spooler's.
    struct Case
    {
        const char* name;
        // Asked about the printer's calls as they come; the first for which it is true fails with
        // `reason`. It is used again after the run to recognise the failing call in the record.
        std::function<bool(const PrinterCall&)> rule;
        // Counts the failing picture as well, since the recorder keeps a call that fails. It shows
        // how far the run got.
        int picturesDrawn;
        PrintStatus reason;
        const char* told;
    };
    // With three items the second page is reached after two pictures and the end after three. "a
    // position" looks for a y beyond 13, first met at 14.5 in the lower receipt. A refused job is
    // told in the spooler's own words, while for a stopped printer or an incomplete job the extra
    // detail, a name or a path, is not shown.
    const Case cases[] = {
        {"units",
         [](const PrinterCall& c) { return c.kind == PrinterCall::Scale; },
         0,
         {PrintError::NoPrinter, {}},
         "No hay ninguna impresora predeterminada."},
        {"units, printer stopped",
         [](const PrinterCall& c) { return c.kind == PrinterCall::Scale; },
         0,
         {PrintError::PrinterStopped, QStringLiteral("oficina")},
         "La impresora está detenida o no acepta trabajos."},
        {"first picture",
         [](const PrinterCall& c) { return c.kind == PrinterCall::Picture; },
         1,
         {PrintError::NoSpooler, {}},
         "El servicio de impresión no responde."},
        {"a text",
         [](const PrinterCall& c) { return c.kind == PrinterCall::Text && c.text == "EUR"; },
         1,
         {PrintError::NoPicture, {}},
         "No hay imagen del recibo que dibujar."},
        {"a position",
         [](const PrinterCall& c) { return c.kind == PrinterCall::SetY && c.y > 13.0f; },
         2,
         {PrintError::Finish, {}},
         "No se pudo terminar el documento."},
        {"new page",
         [](const PrinterCall& c) { return c.kind == PrinterCall::NewPage; },
         2,
         {PrintError::NewPage, {}},
         "No se pudo empezar una página nueva."},
        {"end, cut short",
         [](const PrinterCall& c) { return c.kind == PrinterCall::End; },
         3,
         {PrintError::Incomplete, QStringLiteral("/tmp/x.pdf")},
         "No queda espacio para el trabajo de impresión."},
        {"end, refused",
         [](const PrinterCall& c) { return c.kind == PrinterCall::End; },
         3,
         {PrintError::JobRefused, QStringLiteral("Unsupported document-format \"application/pdf\".")},
         "Unsupported document-format \"application/pdf\"."},
        {"end, stopped meanwhile",
         [](const PrinterCall& c) { return c.kind == PrinterCall::End; },
         3,
         {PrintError::PrinterStopped, QStringLiteral("oficina")},
         "La impresora está detenida o no acepta trabajos."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPrinter p;
        RecordingMessages m;
        p.failWhen = c.rule;
        p.failWith = c.reason;
        const TemporaryReturnsFile file(itemsFile(3));
        ImprimirRecibos(file.path(), m, pump, p, window);
        ASSERT_EQ(m.shown.size(), 1u);
        EXPECT_EQ(m.shown[0].text, problema(c.told));
        EXPECT_EQ(m.shown[0].icon, MessageIcon::None);
        EXPECT_EQ(p.count(PrinterCall::Picture), c.picturesDrawn);
        // Nothing more is drawn after the failing operation, and the document is thrown away.
        const std::vector<PrinterCall>& calls = p.calls();
        // Makes sure there is a call before the last one; size() - 2 on a shorter list would wrap
        // round to a huge index.
        ASSERT_GE(calls.size(), 2u);
        // The last call but one is the one that failed, and Abort follows it directly. Anything
        // drawn in between would break this check.
        EXPECT_TRUE(c.rule(calls[calls.size() - 2]));
        EXPECT_EQ(calls.back().kind, PrinterCall::Abort);
        EXPECT_EQ(p.count(PrinterCall::Abort), 1);
        // The returns file was accepted and is still open, although nothing was printed.
        EXPECT_EQ(returns::openfiles::openCount(), 1);
        returns::openfiles::closeAll();
    }
}

TEST_F(ImprimirRecibosTest, APictureThatCannotBeHadIsAPrintingFailure)
{
    const TemporaryReturnsFile file(itemsFile(2));
    // The window loads but has no picture to give. This comes out once the document has been
    // begun, so it has to be aborted, and before any text is placed.
    window.hasPicture = false;
    run(file);
    EXPECT_EQ(printer.count(PrinterCall::Picture), 0);
    EXPECT_EQ(printer.count(PrinterCall::Text), 0);
    EXPECT_EQ(printer.calls().back().kind, PrinterCall::Abort);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, problema("No se puede cargar la imagen del recibo."));

    RecordingPrinter p;
    RecordingMessages m;
    // Now the loading itself fails. The user is told the same in both cases; a printer and
    // messages of their own keep the first run's records out of these checks.
    window.canLoad = false;
    window.hasPicture = true;
    ImprimirRecibos(file.path(), m, pump, p, window);
    ASSERT_EQ(m.shown.size(), 1u);
    EXPECT_EQ(m.shown[0].text, problema("No se puede cargar la imagen del recibo."));
    EXPECT_EQ(p.count(PrinterCall::Picture), 0);
}

TEST_F(ImprimirRecibosTest, ClosingTheProgramStopsTheRunAndDropsTheDocument)
{
    // Lines: 51, 53, three items, 58. Closing is seen after the fourth line,
    // the second item: two receipts were drawn, the third never is.
    const TemporaryReturnsFile file(itemsFile(3));
    // False on the fourth yield means that the program is closing. The run yields after it has
    // dealt with a line, so the item on that line is already drawn.
    pump.keepGoing = [](int count) { return count < 4; };
    run(file);
    EXPECT_EQ(pump.count, 4);
    EXPECT_EQ(printer.count(PrinterCall::Picture), 2);
    EXPECT_EQ(printer.count(PrinterCall::End), 0);
    EXPECT_EQ(printer.calls().back().kind, PrinterCall::Abort);
    // Closing is the user's own doing and no failure: the document is dropped without a word.
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ImprimirRecibosTest, SepaReportPrintsAReceiptPerReturnedItemWithEveryValueInItsBox)
{
    // A report goes through the same entry point as the norm files. The run tells them apart by
    // itself and sets sNorma to "SEPA".
    run(sepaFixture("devoluciones.xml"));
    ASSERT_TRUE(messages.shown.empty());
    EXPECT_EQ(sNorma, "SEPA");
    EXPECT_EQ(printer.count(PrinterCall::End), 1);
    EXPECT_EQ(printer.count(PrinterCall::Abort), 0);
    // Five returned items: two pages full and one receipt on the third.
    const std::vector<RecordedPage> pages = printer.pages();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].pictureTops, (std::vector<float>{0.0f, 13.0f}));
    EXPECT_EQ(pages[2].pictureTops, (std::vector<float>{0.0f}));
    ASSERT_EQ(pages[0].texts.size(), 36u);
    ASSERT_EQ(pages[2].texts.size(), 18u);

    struct Expected
    {
        const char* text;
        float x;
        float y;
        float right; // the right edge the text must keep to, 0 for none
    };
    // The first item: Spanish IBANs split into their boxes.
    const Expected first[] = {
        {"05/03/2026", 1.0f, 1.5f, 2.80f},
        {"", 3.5f, 1.5f, 11.22f},
        {"EUR", 12.0f, 1.5f, 13.20f},
        {"AM04", 14.5f, 1.5f, 16.22f},
        {"E2E-CERAMICAS-2026-03-000000000001", 16.4f, 1.5f, 18.89f},
        {"José Muñoz Peña", 1.0f, 2.5f, 11.22f},
        {"SALDO INSUFICIENTE", 12.5f, 2.5f, 18.89f},
        {"CONCEPTO: Cuota marzo Recibo 3/12 de 10 €", 1.0f, 3.75f, 18.89f},
        {"REFERENCIA INTERNA: MND-0001", 1.0f, 4.5f, 18.89f},
        {"FECHA VTO: 02/03/26", 1.0f, 5.25f, 18.89f},
        {"2100  -  0418", 4.0f, 7.5f, 6.55f},
        {"0200051332", 8.0f, 7.5f, 9.87f},
        {"                 123,45", 16.0f, 7.75f, 0.0f},
        {"Cerámicas Ñandú S.L.", 1.0f, 9.75f, 9.02f},
        {"2100", 13.75f, 10.1f, 14.63f},
        {"0813", 15.0f, 10.1f, 16.06f},
        {"61", 16.2f, 10.1f, 16.77f},
        {"0123456789", 17.0f, 10.1f, 18.89f},
    };
    for (std::size_t i = 0; i < 18; ++i) {
        SCOPED_TRACE(i + 1);
        const PlacedText& t = pages[0].texts[i];
        EXPECT_EQ(t.text, QString::fromUtf8(first[i].text));
        EXPECT_FLOAT_EQ(t.x, first[i].x);
        EXPECT_FLOAT_EQ(t.y, first[i].y);
        // The amount is given no width. It is lined up on the right by leading blanks, so fitting
        // it to a box would move its digits.
        if (first[i].right == 0.0f) {
            EXPECT_EQ(t.width, 0.0f);
        } else {
            EXPECT_GT(t.width, 0.0f);
            EXPECT_LE(t.x + t.width, first[i].right);
            // The room offered must also come within 0.2 cm of the edge. Without this, a box far
            // too narrow, with its text squeezed for no reason, would pass. For the date, from 1.0
            // to 2.80, the width has to be between 1.6 and 1.8.
            EXPECT_GE(t.x + t.width, first[i].right - 0.2f);
        }
    }
    // Each text has the room of its box below it: the concept down to the
    // internal reference's line; the boxes at the form's right edge have the
    // free margin past it, those with a neighbour there have not.
    const auto first0 = [&pages](Casilla casilla) { return pages[0].texts[en(0, casilla, kConFechaVto)].box; };
    // The height is what is left down to the line below: 4.5 - 3.75 = 0.75 cm. A tolerance is
    // needed because the difference is worked out in single precision.
    EXPECT_NEAR(first0(Casilla::Concepto).height, 4.5f - 3.75f, 1e-4f);
    EXPECT_NEAR(first0(Casilla::Referencia).height, 1.93f - 1.5f, 1e-4f);
    EXPECT_NEAR(first0(Casilla::NumeroCuentaOrdenante).height, 10.37f - 10.1f, 1e-4f);
    for (const Casilla casilla : {Casilla::Referencia, Casilla::Motivo, Casilla::Concepto, Casilla::ReferenciaInterna,
                                  Casilla::NumeroCuentaOrdenante}) {
        EXPECT_TRUE(first0(casilla).marginOnTheRight) << posicionTexto(casilla, kConFechaVto) + 1;
    }
    for (const Casilla casilla : {Casilla::Fecha, Casilla::CodigoMotivo, Casilla::Titular, Casilla::EntidadOficina,
                                  Casilla::NombreOrdenante, Casilla::DCOrdenante}) {
        EXPECT_FALSE(first0(casilla).marginOnTheRight) << posicionTexto(casilla, kConFechaVto) + 1;
    }
    // The second: a German IBAN whole in the debtor's first box, an unknown
    // proprietary reason, no creditor account at all.
    const auto lower = [&pages](Casilla casilla) { return pages[0].texts[en(1, casilla, kConFechaVto)]; };
    EXPECT_EQ(lower(Casilla::CodigoMotivo).text, QStringLiteral("X123"));
    EXPECT_EQ(lower(Casilla::Motivo).text, QStringLiteral("DESCONOCIDO"));
    EXPECT_EQ(lower(Casilla::ReferenciaInterna).text, QStringLiteral("REFERENCIA INTERNA: "));
    EXPECT_EQ(lower(Casilla::EntidadOficina).text, QStringLiteral("DE89370400440532013000"));
    // An account that is not Spanish cannot be split into bank, branch and number. Its 22
    // characters have to keep to the first box, 2.55 cm wide, and the number box stays empty.
    EXPECT_LE(lower(Casilla::EntidadOficina).x + lower(Casilla::EntidadOficina).width, 6.55f);
    EXPECT_EQ(lower(Casilla::NumeroCuenta).text, QString());
    EXPECT_EQ(lower(Casilla::Importe).text, QString(18, QLatin1Char(' ')) + QStringLiteral("50,00"));
    for (const Casilla casilla :
         {Casilla::EntidadOrdenante, Casilla::OficinaOrdenante, Casilla::DCOrdenante, Casilla::NumeroCuentaOrdenante}) {
        EXPECT_EQ(lower(casilla).text, QString()) << posicionTexto(casilla, kConFechaVto) + 1;
    }
    EXPECT_FLOAT_EQ(lower(Casilla::Fecha).y, 14.5f);
    // The last receipt, alone on page 3.
    EXPECT_EQ(pages[2].texts[en(0, Casilla::Referencia, kConFechaVto)].text, QStringLiteral("E2E-0006"));
    // "0,05" has four characters, so 19 blanks complete the 23. The zero before the comma is
    // printed for amounts below one euro.
    EXPECT_EQ(pages[2].texts[en(0, Casilla::Importe, kConFechaVto)].text,
              QString(19, QLatin1Char(' ')) + QStringLiteral("0,05"));
}

TEST_F(ImprimirRecibosTest, ANonSpanishCreditorAccountGoesWholeIntoNumCuenta)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("informe.xml"));
    ASSERT_TRUE(
        writeBytes(path, sepaReport(1, "<Amt><InstdAmt Ccy=\"EUR\">1</InstdAmt></Amt><Cdtr><Nm>Club</Nm></Cdtr>"
                                       "<CdtrAcct><Id><IBAN>FR7630006000011234567890189</IBAN></Id></CdtrAcct>")));
    run(path);
    const std::vector<RecordedPage> pages = printer.pages();
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].texts.size(), 18u);
    // Núm Cuenta's own box, so that no line between the boxes crosses it.
    const PlacedText& account = pages[0].texts[en(0, Casilla::NumeroCuentaOrdenante, kConFechaVto)];
    EXPECT_EQ(account.text, QStringLiteral("FR7630006000011234567890189"));
    EXPECT_FLOAT_EQ(account.x, 17.0f);
    EXPECT_LE(account.x + account.width, 18.89f);
    // The 27 characters have 1.89 cm. This lower limit, at least 1.5 cm, makes sure that the
    // account is given most of that room.
    EXPECT_GT(account.x + account.width, 18.5f);
    for (const Casilla casilla : {Casilla::EntidadOrdenante, Casilla::OficinaOrdenante, Casilla::DCOrdenante}) {
        EXPECT_EQ(pages[0].texts[en(0, casilla, kConFechaVto)].text, QString()) << posicionTexto(casilla, true) + 1;
    }
}

// Here the elements are spread over lines and indented. Line ends and blanks around a value belong
// to the layout of the report and must not reach the receipt.
TEST_F(ImprimirRecibosTest, APrettyPrintedLaterVersionReportPrintsItsValuesWithoutWhiteSpace)
{
    run(sepaFixture("devoluciones_v10.xml"));
    ASSERT_TRUE(messages.shown.empty());
    const std::vector<RecordedPage> pages = printer.pages();
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].texts.size(), 2 * textosPorRecibo(kConFechaVto));
    const auto upper = [&pages](Casilla casilla) { return pages[0].texts[en(0, casilla, kConFechaVto)].text; };
    EXPECT_EQ(upper(Casilla::Fecha), QStringLiteral("05/03/2026"));
    EXPECT_EQ(upper(Casilla::Referencia), QStringLiteral("E2E-V10-0001"));
    EXPECT_EQ(upper(Casilla::Titular), QStringLiteral("José Muñoz Peña"));
    EXPECT_EQ(upper(Casilla::Motivo), QStringLiteral("EL TITULAR DE LA CUENTA NO COINCIDE CON EL DEUDOR"));
    EXPECT_EQ(upper(Casilla::ReferenciaInterna), QStringLiteral("REFERENCIA INTERNA: MND-V10-0001"));
    EXPECT_EQ(upper(Casilla::FechaVto), QStringLiteral("FECHA VTO: 02/03/26"));
    EXPECT_EQ(upper(Casilla::NumeroCuenta), QStringLiteral("0200051332"));
    EXPECT_EQ(upper(Casilla::NombreOrdenante), QStringLiteral("Cerámicas Ñandú S.L."));
    EXPECT_EQ(pages[0].texts[en(1, Casilla::NombreOrdenante, kConFechaVto)].text,
              QStringLiteral("Banco Emisor de Prueba"));
}

TEST_F(ImprimirRecibosTest, ASepaAmountThatIsNotPlainIsPrintedAsSent)
{
    // Where no plain amount was sent the receipt prints what was sent, where
    // the amount goes; an amount in another currency has its code in the
    // currency box and its digits with the regional settings.
    struct Case
    {
        const char* amt; // the Amt element's content
        const char* importe;
        const char* moneda;
    };
    // The first six have no plain amount: three decimals, a sign, an exponent, a comma, nothing in
    // the element, no element at all. They are printed as sent, never rounded or corrected. The
    // last has no currency, which counts as EUR, and 7.5 is filled up to 7,50 once the blanks
    // around it are gone.
    const Case cases[] = {
        {"<InstdAmt Ccy=\"EUR\">12.345</InstdAmt>", "12.345", "EUR"},
        {"<InstdAmt Ccy=\"EUR\">-5.00</InstdAmt>", "-5.00", "EUR"},
        {"<InstdAmt Ccy=\"EUR\">1.5E2</InstdAmt>", "1.5E2", "EUR"},
        {"<InstdAmt Ccy=\"EUR\">9,50</InstdAmt>", "9,50", "EUR"},
        {"<InstdAmt Ccy=\"EUR\"></InstdAmt>", "", "EUR"},
        {"", "", "EUR"},
        {"<InstdAmt Ccy=\"USD\">1234.00</InstdAmt>", "1.234,00", "USD"},
        {"<InstdAmt>\n    7.5\n  </InstdAmt>", "7,50", "EUR"},
    };
    QByteArray body;
    // The eight amounts go into one report, so the test also shows that an odd amount does not
    // stop the run, as it does in a norm 19 or 58 file: four full pages are expected.
    for (const Case& c : cases) {
        body += "<TxInfAndSts><TxSts>RJCT</TxSts><OrgnlTxRef><Amt>";
        body += c.amt;
        body += "</Amt></OrgnlTxRef></TxInfAndSts>";
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("informe.xml"));
    ASSERT_TRUE(writeBytes(path, "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.002.001.03\"><CstmrPmtStsRpt>"
                                 "<OrgnlPmtInfAndSts>"
                                     + body + "</OrgnlPmtInfAndSts></CstmrPmtStsRpt></Document>"));
    run(path);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(printer.count(PrinterCall::End), 1);
    EXPECT_EQ(printer.count(PrinterCall::Abort), 0);
    const std::vector<RecordedPage> pages = printer.pages();
    ASSERT_EQ(pages.size(), 4u);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].amt);
        const RecordedPage& page = pages[i / 2];
        ASSERT_EQ(page.texts.size(), 2 * textosPorRecibo(kConFechaVto));
        const PlacedText& importe = page.texts[en(i % 2, Casilla::Importe, kConFechaVto)];
        // What is printed as sent is lined up on the right like any other amount. When nothing was
        // sent, the text is therefore a row of blanks and not an empty string.
        EXPECT_EQ(importe.text, QString::fromUtf8(cases[i].importe).rightJustified(kAnchoImporte, QLatin1Char(' ')));
        EXPECT_FLOAT_EQ(importe.x, 16.0f);
        EXPECT_EQ(page.texts[en(i % 2, Casilla::Moneda, kConFechaVto)].text, QString::fromUtf8(cases[i].moneda));
    }
}

TEST_F(ImprimirRecibosTest, BatchesRejectedWholeGetNoReceiptAndAreNamedOnceAtTheEnd)
{
    // A batch rejected without its transactions has no debtor to print a
    // receipt for: the other items are printed, then the run names the
    // batches, once, with the information icon.
    const QByteArray whole = "<OrgnlPmtInfAndSts><OrgnlPmtInfId>REM-B</OrgnlPmtInfId><OrgnlNbOfTxs>4</OrgnlNbOfTxs>"
                             "<PmtInfSts>RJCT</PmtInfSts><StsRsnInf><Rsn><Cd>FF01</Cd></Rsn></StsRsnInf>"
                             "</OrgnlPmtInfAndSts>";
    const QByteArray item = "<OrgnlPmtInfAndSts><TxInfAndSts><OrgnlEndToEndId>E2E-1</OrgnlEndToEndId>"
                            "<TxSts>RJCT</TxSts><OrgnlTxRef><Amt><InstdAmt Ccy=\"EUR\">3.00</InstdAmt></Amt>"
                            "</OrgnlTxRef></TxInfAndSts></OrgnlPmtInfAndSts>";
    const QByteArray head = "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.002.001.03\"><CstmrPmtStsRpt>"
                            "<GrpHdr><InitgPty><Nm>Banco</Nm></InitgPty></GrpHdr><OrgnlGrpInfAndSts>"
                            "<OrgnlMsgId>MSG-7</OrgnlMsgId><GrpSts>PART</GrpSts></OrgnlGrpInfAndSts>";
    const QByteArray tail = "</CstmrPmtStsRpt></Document>";
    QByteArray third = whole;
    // Changes the copy only; `whole` keeps its batch id for the other cases. The batch is then
    // named by the message id in the group header, MSG-7.
    third.replace("<OrgnlPmtInfId>REM-B</OrgnlPmtInfId>", ""); // no batch id: the message's
    QByteArray many;
    for (int i = 1; i <= 22; ++i) {
        QByteArray batch = whole;
        // replace() changes the array it is called on, so each turn starts from a fresh copy of
        // `whole`. With `whole` itself, "REM-B" would be gone after the first turn and the 22
        // batches would all be called R1.
        many += batch.replace("REM-B", "R" + QByteArray::number(i));
    }
    const QString prefix = QStringLiteral("Hay remesas rechazadas completas, sin recibo: ");
    struct Case
    {
        const char* what;
        QByteArray body;
        int receipts;
        QString message; // empty: none
    };
    // The names come in file order, separated by commas. At most twenty are listed: of 22 batches
    // the last two become "y 2 más", which keeps the message box to a readable size.
    const Case cases[] = {
        {"between two items", item + whole + item + third, 2, prefix + QStringLiteral("REM-B, MSG-7")},
        {"alone", whole, 0, prefix + QStringLiteral("REM-B")},
        {"the report rejected at group level",
         QByteArray("<OrgnlGrpInfAndSts><OrgnlMsgId>PRE-1</OrgnlMsgId><GrpSts>RJCT</GrpSts></OrgnlGrpInfAndSts>"), 0,
         prefix + QStringLiteral("PRE-1")},
        {"more than twenty", many, 0,
         prefix
             + QStringLiteral("R1, R2, R3, R4, R5, R6, R7, R8, R9, R10, R11, R12, R13, R14, R15, R16, R17, R18, R19, "
                              "R20 y 2 más")},
        {"none", item, 1, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The doubles are the fixture's and are used again for each case, so files, printer and
        // messages are cleared before the run.
        returns::openfiles::closeAll();
        printer = RecordingPrinter();
        messages.shown.clear();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("informe.xml"));
        // The group-level case has no group header of its own, so it
        // replaces the one with the partial status.
        const QByteArray bytes = c.body.startsWith("<OrgnlGrpInfAndSts>")
                                     ? head.left(head.indexOf("<OrgnlGrpInfAndSts>")) + c.body + tail
                                     : head + c.body + tail;
        ASSERT_TRUE(writeBytes(path, bytes));
        run(path);
        EXPECT_EQ(printer.count(PrinterCall::Picture), c.receipts);
        // The document is ended even when there was no receipt to draw. A batch without receipts
        // is news for the user, not a failure of the run.
        EXPECT_EQ(printer.count(PrinterCall::End), 1);
        EXPECT_EQ(printer.count(PrinterCall::Abort), 0);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(messages.shown.empty());
        } else {
            // Comparing the whole list checks the wording, the icon and that the message was shown
            // once, not once per batch.
            EXPECT_EQ(messages.shown, (std::vector<RecordingMessages::Shown>{{c.message, MessageIcon::Information}}));
        }
    }
}

TEST_F(ImprimirRecibosTest, NoBatchIsNamedWhenTheRunFails)
{
    // A run that could not print says only that; a report broken after a
    // whole batch prints nothing and names nothing.
    const QByteArray report = "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.002.001.03\"><CstmrPmtStsRpt>"
                              "<OrgnlPmtInfAndSts><OrgnlPmtInfId>REM-B</OrgnlPmtInfId><PmtInfSts>RJCT</PmtInfSts>"
                              "</OrgnlPmtInfAndSts><OrgnlPmtInfAndSts><TxInfAndSts><TxSts>RJCT</TxSts><OrgnlTxRef>"
                              "<Amt><InstdAmt Ccy=\"EUR\">3.00</InstdAmt></Amt></OrgnlTxRef></TxInfAndSts>"
                              "</OrgnlPmtInfAndSts></CstmrPmtStsRpt></Document>";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("informe.xml"));
    ASSERT_TRUE(writeBytes(path, report));
    // Fails at the very last operation, when the report has been read to its end and the batch is
    // known. The message about batches must still be held back, since nothing was printed.
    printer.failWhen = [](const PrinterCall& call) { return call.kind == PrinterCall::End; };
    printer.failWith = {PrintError::NoSpooler, {}};
    run(path);
    EXPECT_EQ(messages.shown, (std::vector<RecordingMessages::Shown>{
                                  {problema("El servicio de impresión no responde."), MessageIcon::None}}));

    returns::openfiles::closeAll();
    // A new printer also drops the failure rule set above, so the second half fails because of the
    // report alone.
    printer = RecordingPrinter();
    messages.shown.clear();
    QByteArray broken = report;
    // The closing tag that nothing opened comes after both batches, so the whole batch and the
    // item have been read by the time the error is met.
    broken.replace("</OrgnlPmtInfAndSts></CstmrPmtStsRpt>", "</OrgnlPmtInfAndSts></Nada></CstmrPmtStsRpt>");
    ASSERT_TRUE(writeBytes(path, broken));
    run(path);
    EXPECT_EQ(messages.shown,
              (std::vector<RecordingMessages::Shown>{
                  {QStringLiteral("El fichero no tiene el formato correcto"), MessageIcon::Information}}));
    EXPECT_EQ(printer.count(PrinterCall::End), 0);
}

TEST_F(ImprimirRecibosTest, ASepaReportCutWhileBeingReadPrintsNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("informe.xml"));
    ASSERT_TRUE(writeBytes(path, sepaReport(2000, "<Amt><InstdAmt Ccy=\"EUR\">1.00</InstdAmt></Amt>"
                                                  "<Dbtr><Nm>Deudor</Nm></Dbtr>")));
    // The file is cut as the first receipt is drawn, while the run reads it.
    bool cut = false;
    // The failure rule serves here as a hook to act in the middle of the run: it returns false, so
    // no printer operation fails. At the first picture it cuts the report to 102400 bytes; if that
    // did not work, `cut` stays false and the next picture tries again.
    printer.failWhen = [&path, &cut](const PrinterCall& call) {
        if (call.kind == PrinterCall::Picture && !cut) {
            cut = QFile::resize(path, 100 * 1024);
        }
        return false;
    };
    run(path);
    // Without the cut the run would end well and the checks below would fail for a misleading
    // reason.
    ASSERT_TRUE(cut);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("No se puede leer el fichero de entrada"));
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Critical);
    EXPECT_GT(printer.count(PrinterCall::Picture), 0);
    EXPECT_EQ(printer.count(PrinterCall::End), 0);
    EXPECT_EQ(printer.calls().back().kind, PrinterCall::Abort);
}

// Items are drawn as they are read, so an error in the middle of the report is met after some
// receipts. They are harmless only because the job is handed over at the end of the document,
// which is not reached.
TEST_F(ImprimirRecibosTest, ABrokenOrEmptySepaReportPrintsNothing)
{
    // The number is how many receipts are drawn before the report is refused. Zero stands for
    // reports refused before their first receipt, such as one with no returned items.
    const std::pair<const char*, int> cases[] = {
        {"roto_en_medio.xml", 2}, // two receipts drawn before the broken third item
        {"malformado.xml", 0},    {"sin_devoluciones.xml", 0}, {"otro_mensaje.xml", 0}, {"entidad_externa.xml", 0},
    };
    for (const auto& [name, drawn] : cases) {
        SCOPED_TRACE(name);
        RecordingPrinter p;
        messages.shown.clear();
        ImprimirRecibos(sepaFixture(name), messages, pump, p, window);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, QStringLiteral("El fichero no tiene el formato correcto"));
        EXPECT_EQ(messages.shown[0].icon, MessageIcon::Information);
        // What had been drawn before the error is thrown away, never handed on.
        EXPECT_EQ(p.count(PrinterCall::End), 0);
        EXPECT_EQ(p.count(PrinterCall::Picture), drawn);
        // A report refused early may leave the printer without calls, and back() must not be used
        // on an empty list.
        if (drawn > 0) {
            EXPECT_EQ(p.calls().back().kind, PrinterCall::Abort);
        }
        returns::openfiles::closeAll();
    }
}

} // namespace
