// The print run over the flat SEPA returns and rejections files, against a
// recording printer: the receipts of a pain.002 report, and no print job
// for a file its general total does not close.
#include "ReceiptPlaces.h"
#include "RecordingPrinter.h"
#include "tests/support/FlatSepaFile.h"

#include "printing/ReceiptLayout.h"
#include "printing/modImprimir.h"
#include "returns/Norma.h"
#include "returns/OpenFiles.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace printing;
using namespace printing::testing;

namespace {

class FlatSepaReceiptsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        sNorma.clear();
    }
    void TearDown() override { returns::openfiles::closeAll(); }

    void run(const std::vector<std::string>& lines, std::string_view lineEnd = "\r\n")
    {
        const TemporaryReturnsFile file(lines, lineEnd);
        ImprimirRecibos(file.path(), messages, pump, printer, window);
    }

    RecordingPrinter printer;
    RecordingMessages messages;
    CountingPump pump;
    FakePictureWindow window;
};

// The text of a box of receipt `n` (from 0) of the texts printed in order.
const PlacedText& texto(const std::vector<RecordedPage>& pages, std::size_t n, Casilla casilla)
{
    return pages[n / 2].texts[(n % 2) * textosPorRecibo(true) + posicionTexto(casilla, true)];
}

TEST_F(FlatSepaReceiptsTest, EachDebitPrintsTheReceiptOfAPain002Item)
{
    run(dosAcreedores().lines());
    ASSERT_TRUE(messages.shown.empty());
    EXPECT_EQ(printer.count(PrinterCall::End), 1);
    EXPECT_EQ(printer.count(PrinterCall::Abort), 0);
    const std::vector<RecordedPage> pages = printer.pages();
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_EQ(pages[0].texts.size(), 36u);
    ASSERT_EQ(pages[1].texts.size(), 36u);

    struct Expected
    {
        Casilla casilla;
        const char* text;
    };
    const Expected first[] = {
        {Casilla::Fecha, "10/03/2026"},
        {Casilla::Oficina, ""},
        {Casilla::Moneda, "EUR"},
        {Casilla::CodigoMotivo, "AM04"},
        {Casilla::Referencia, "E2E-2026-000001"},
        {Casilla::Titular, "GARCÍA LÓPEZ, MARÍA"},
        {Casilla::Motivo, "SALDO INSUFICIENTE"},
        {Casilla::Concepto, "CONCEPTO: CUOTA SOCIO MARZO 2026"},
        {Casilla::ReferenciaInterna, "REFERENCIA INTERNA: MANDATO-000001"},
        {Casilla::FechaVto, "FECHA VTO: 02/03/26"},
        {Casilla::EntidadOficina, "2100  -  0418"},
        {Casilla::NumeroCuenta, "0200051332"},
        {Casilla::Importe, "                 123,45"},
        {Casilla::NombreOrdenante, "CERÁMICAS ÑANDÚ S.L."},
        {Casilla::EntidadOrdenante, "2100"},
        {Casilla::OficinaOrdenante, "0418"},
        {Casilla::DCOrdenante, "45"},
        {Casilla::NumeroCuentaOrdenante, "0200051332"},
    };
    for (const Expected& e : first) {
        SCOPED_TRACE(posicionTexto(e.casilla, true) + 1);
        const PlacedText& t = texto(pages, 0, e.casilla);
        EXPECT_EQ(t.text, QString::fromUtf8(e.text));
        // Every text but the amount keeps inside its box, as on a pain.002 receipt.
        EXPECT_EQ(t.width > 0.0f, e.casilla != Casilla::Importe);
    }
    // Every text of every receipt at its box's place, the lower receipt of a
    // page 13 cm further down: accounts split or whole alike.
    for (std::size_t page = 0; page < pages.size(); ++page) {
        for (std::size_t i = 0; i < pages[page].texts.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "page " << page + 1 << ", text " << i + 1);
            const LugarCasilla lugar = lugarDe(static_cast<Casilla>(i % textosPorRecibo(true)));
            EXPECT_FLOAT_EQ(pages[page].texts[i].x, lugar.x);
            EXPECT_FLOAT_EQ(pages[page].texts[i].y, lugar.y + (i < textosPorRecibo(true) ? 0.0f : 13.0f));
        }
    }
    // A German debtor IBAN whole in the first box, an unknown reason.
    EXPECT_EQ(texto(pages, 1, Casilla::EntidadOficina).text, QStringLiteral("DE89370400440532013000"));
    EXPECT_EQ(texto(pages, 1, Casilla::NumeroCuenta).text, QString());
    EXPECT_EQ(texto(pages, 1, Casilla::Motivo).text, QStringLiteral("DESCONOCIDO"));
    EXPECT_EQ(texto(pages, 1, Casilla::FechaVto).text, QStringLiteral("FECHA VTO: 15/02/26"));
    // The second creditor's French IBAN whole in Núm Cuenta.
    EXPECT_EQ(texto(pages, 3, Casilla::NombreOrdenante).text, QStringLiteral("GIMNASIO ÁGUILA"));
    EXPECT_EQ(texto(pages, 3, Casilla::EntidadOrdenante).text, QString());
    EXPECT_EQ(texto(pages, 3, Casilla::NumeroCuentaOrdenante).text, QStringLiteral("FR7630006000011234567890189"));
    EXPECT_EQ(texto(pages, 3, Casilla::Importe).text,
              QStringLiteral("1.000.000,00").rightJustified(kAnchoImporte, QLatin1Char(' ')));
}

TEST_F(FlatSepaReceiptsTest, ARejectionsFileWithLfLineEndsPrintsItsCollectionDates)
{
    run(sinBlancosFinales(dosAcreedores('1', "19445").lines()), "\n");
    ASSERT_TRUE(messages.shown.empty());
    const std::vector<RecordedPage> pages = printer.pages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(texto(pages, 0, Casilla::FechaVto).text, QStringLiteral("FECHA VTO: 05/03/26"));
    EXPECT_EQ(texto(pages, 2, Casilla::FechaVto).text, QStringLiteral("FECHA VTO: 06/03/26"));
    EXPECT_EQ(texto(pages, 0, Casilla::Concepto).text, QStringLiteral("CONCEPTO: CUOTA SOCIO MARZO 2026"));
}

// The receipts drawn before the end is reached are thrown away: no print job.
TEST_F(FlatSepaReceiptsTest, AFileNotClosedByItsGeneralTotalPrintsNothing)
{
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"without its general total", dosAcreedores().lines(true)},
        {"a general total counting one debit fewer", dosAcreedores().lines(false, -1)},
    };
    for (const auto& [name, lines] : cases) {
        SCOPED_TRACE(name);
        printer = RecordingPrinter();
        messages.shown.clear();
        run(lines);
        returns::openfiles::closeAll();
        EXPECT_EQ(messages.shown,
                  (std::vector<RecordingMessages::Shown>{
                      {QStringLiteral("El fichero no tiene el formato correcto"), MessageIcon::Information}}));
        EXPECT_EQ(printer.count(PrinterCall::Picture), 4);
        EXPECT_EQ(printer.count(PrinterCall::End), 0);
        EXPECT_EQ(printer.calls().back().kind, PrinterCall::Abort);
    }
}

} // namespace
