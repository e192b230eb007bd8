// The amount as the receipt shows it, and the receipt picture compiled in.
#include "ReceiptPlaces.h"
#include "tests/support/GuiApplication.h"
#include "tests/support/RecordBuilder.h"

#include "printing/PictureWindow.h"
#include "printing/ReceiptLayout.h"
#include "returns/FixedWidth.h"
#include "returns/Pain002.h"
#include "returns/Pain002Items.h"

#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

using namespace printing;
using printing::testing::lugarDe;

namespace {

// The receipt of a record, with the presenter and ordering party given.
Recibo reciboDe(const std::string& line, const returns::Presentador& p, const returns::Ordenante& o, bool conFechaVto,
                const QLocale& locale)
{
    return printing::reciboDe(returns::devolucionDe(line), p, o, conFechaVto, locale);
}

// The receipt of a SEPA report's returned item.
Recibo reciboSepaDe(const returns::sepa::Devolucion& origen, const QLocale& locale)
{
    returns::Devolucion item;
    returns::sepa::leerDevolucion(origen, item);
    returns::Ordenante ordenante;
    returns::sepa::cuentaRecibo(origen.cuentaOrdenante, ordenante.cuenta);
    ordenante.nombre = origen.nombreOrdenante;
    return printing::reciboDe(item, returns::Presentador{origen.fechaCabecera, {}}, ordenante, true, locale);
}

TEST(ReceiptAmount, SpanishSeparatorsByThePattern)
{
    const QLocale es(QLocale::Spanish, QLocale::Spain);
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0,00"},
        {5, "0,05"},
        {100, "1,00"},
        {123450, "1.234,50"}, // Qt's own Spanish formatting leaves 1234,50 ungrouped
        {99999, "999,99"},
        {100000, "1.000,00"},
        {12345678, "123.456,78"},
        {100000000, "1.000.000,00"},
        {9999999999, "99.999.999,99"},
    };
    for (const auto& [centimos, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(importeFormateado(centimos, es), QString::fromLatin1(text));
        const QString padded = importeRecibo(centimos, es);
        EXPECT_EQ(padded.size(), kAnchoImporte);
        EXPECT_EQ(padded, QString::fromLatin1(text).rightJustified(kAnchoImporte, QLatin1Char(' ')));
    }
    EXPECT_EQ(importeRecibo(0, es), QString(19, QLatin1Char(' ')) + QStringLiteral("0,00"));
    EXPECT_EQ(importeRecibo(12345678, es), QString(13, QLatin1Char(' ')) + QStringLiteral("123.456,78"));
}

TEST(ReceiptAmount, SeparatorsFollowTheRegionalSettings)
{
    EXPECT_EQ(importeFormateado(123456789, QLocale(QLocale::English, QLocale::UnitedStates)),
              QStringLiteral("1,234,567.89"));
    EXPECT_EQ(importeFormateado(123456789, QLocale(QLocale::German, QLocale::Switzerland)),
              QStringLiteral("1’234’567.89"));
    // A locale whose group separator is a space keeps it inside the number.
    const QLocale fr(QLocale::French, QLocale::France);
    const QString text = importeRecibo(123456789, fr);
    EXPECT_EQ(text.size(), kAnchoImporte);
    EXPECT_TRUE(text.endsWith(QStringLiteral("1") + fr.groupSeparator() + QStringLiteral("234") + fr.groupSeparator()
                              + QStringLiteral("567,89")));
}

// Each text of a receipt stands where its box's name places it, in the
// printed order and at its box's place on the form, with and without the
// due date, for records and SEPA items (a Spanish IBAN in groups, a foreign
// one whole), whole or stopped at an amount that is no number: the tests and
// the print run find texts by box.
TEST(ReceiptTexts, EachTextStandsWhereItsBoxPlacesIt)
{
    const QLocale es(QLocale::Spanish, QLocale::Spain);
    const returns::Presentador p = returns::presentadorDe(presentador("58", "311204", "0001"));
    const returns::Ordenante o = returns::ordenanteDe(ordenante("ACME", "21000418450200051332"));
    returns::sepa::Devolucion sepa;
    sepa.importe = QStringLiteral("1.00");
    returns::sepa::Devolucion sepaSinImporte;
    sepaSinImporte.importe = QStringLiteral("uno");
    returns::sepa::Devolucion sepaEspanol = sepa;
    sepaEspanol.cuentaCorriente = QStringLiteral("ES9121000418450200051332");
    sepaEspanol.cuentaOrdenante = QStringLiteral("ES7921000813610123456789");
    returns::sepa::Devolucion sepaExtranjero = sepa;
    sepaExtranjero.cuentaCorriente = QStringLiteral("DE89370400440532013000");
    sepaExtranjero.cuentaOrdenante = QStringLiteral("FR7630006000011234567890189");
    struct Case
    {
        const char* name;
        Recibo recibo;
        bool conFechaVto;
        bool completo;
    };
    const Case cases[] = {
        {"norm 58", reciboDe(Devolucion{}.str(), p, o, true, es), true, true},
        {"norm 19", reciboDe(Devolucion{}.str(), p, o, false, es), false, true},
        {"norm 58, no amount", reciboDe(Devolucion{.importe = "00001A3400"}.str(), p, o, true, es), true, false},
        {"norm 19, no amount", reciboDe(Devolucion{.importe = "00001A3400"}.str(), p, o, false, es), false, false},
        {"SEPA", reciboSepaDe(sepa, es), true, true},
        {"SEPA, an amount that is not plain", reciboSepaDe(sepaSinImporte, es), true, true},
        {"SEPA, Spanish IBANs in groups", reciboSepaDe(sepaEspanol, es), true, true},
        {"SEPA, foreign IBANs whole", reciboSepaDe(sepaExtranjero, es), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.recibo.completo, c.completo);
        const std::size_t count = c.completo ? textosPorRecibo(c.conFechaVto)
                                             : posicionTexto(Casilla::Importe, c.conFechaVto);
        ASSERT_EQ(c.recibo.textos.size(), count);
        for (std::size_t i = 0; i < count; ++i) {
            const Casilla casilla = c.recibo.textos[i].casilla;
            EXPECT_EQ(posicionTexto(casilla, c.conFechaVto), i) << "text " << i + 1;
            EXPECT_FLOAT_EQ(c.recibo.textos[i].x, lugarDe(casilla).x) << "text " << i + 1;
            EXPECT_FLOAT_EQ(c.recibo.textos[i].y, lugarDe(casilla).y) << "text " << i + 1;
            EXPECT_TRUE(c.conFechaVto || casilla != Casilla::FechaVto) << "text " << i + 1;
        }
    }
    // A SEPA amount that is not plain is printed as it was sent, where the
    // amount goes, and kept inside the receipt.
    const TextoRecibo& tal = cases[5].recibo.textos.at(posicionTexto(Casilla::Importe, true));
    EXPECT_EQ(tal.texto, QStringLiteral("uno").rightJustified(kAnchoImporte, QLatin1Char(' ')));
    EXPECT_FLOAT_EQ(tal.x, 16.0f);
    EXPECT_GT(tal.ancho, 0.0f);
    // The accounts those places were checked for: split into the debtor's
    // two boxes and the ordering party's four, or whole in the first and
    // the last.
    const auto textoEn = [](const Recibo& recibo, Casilla casilla) {
        return recibo.textos.at(posicionTexto(casilla, true)).texto;
    };
    EXPECT_EQ(textoEn(cases[6].recibo, Casilla::EntidadOficina), QStringLiteral("2100  -  0418"));
    EXPECT_EQ(textoEn(cases[6].recibo, Casilla::NumeroCuenta), QStringLiteral("0200051332"));
    EXPECT_EQ(textoEn(cases[6].recibo, Casilla::EntidadOrdenante), QStringLiteral("2100"));
    EXPECT_EQ(textoEn(cases[6].recibo, Casilla::NumeroCuentaOrdenante), QStringLiteral("0123456789"));
    EXPECT_EQ(textoEn(cases[7].recibo, Casilla::EntidadOficina), QStringLiteral("DE89370400440532013000"));
    EXPECT_EQ(textoEn(cases[7].recibo, Casilla::NumeroCuenta), QString());
    EXPECT_EQ(textoEn(cases[7].recibo, Casilla::EntidadOrdenante), QString());
    EXPECT_EQ(textoEn(cases[7].recibo, Casilla::NumeroCuentaOrdenante), QStringLiteral("FR7630006000011234567890189"));
    // Some places as facts of the printed order, counted from 0.
    EXPECT_EQ(textosPorRecibo(false), 17u);
    EXPECT_EQ(posicionTexto(Casilla::FechaVto, true), 9u);
    EXPECT_EQ(posicionTexto(Casilla::EntidadOficina, false), 9u);
    EXPECT_EQ(posicionTexto(Casilla::Importe, true), 12u);
    EXPECT_EQ(posicionTexto(Casilla::NumeroCuentaOrdenante, true), 17u);
    EXPECT_EQ(posicionTexto(Casilla::NumeroCuentaOrdenante, false), 16u);
}

// The JPEG header bytes: the picture's format is part of the receipt form.
TEST(ReceiptPicture, IsTheCompiledInJpegOfTheFormSize)
{
    QFile file(QString::fromLatin1(ResourcePictureWindow::kResourcePath));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    ASSERT_GT(data.size(), 1000);
    // SOI, then a JFIF 1.02 header stating square pixels only: density 100 x 100, no unit.
    EXPECT_EQ(data.left(4), QByteArray("\xFF\xD8\xFF\xE0", 4));
    EXPECT_EQ(data.mid(6, 5), QByteArray("JFIF\0", 5));
    EXPECT_EQ(data.mid(11, 7), QByteArray("\x01\x02\x00\x00\x64\x00\x64", 7));
    // A baseline frame (SOF0) of 8 bits, 1696 rows, 2964 columns, three
    // components: the form of 741 x 424 pixels at 96 per inch drawn four times
    // as fine, 384 per inch, for print.
    const qsizetype sof = data.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    EXPECT_EQ(data.mid(sof + 4, 6), QByteArray("\x08\x06\xA0\x0B\x94\x03", 6));
    EXPECT_EQ(data.indexOf(QByteArray("\xFF\xC2", 2)), -1); // not progressive

    startGuiApplication("receipt_layout_tests");
    ResourcePictureWindow window;
    EXPECT_TRUE(window.ensureLoaded());
    EXPECT_TRUE(window.isLoaded());
    const QImage* picture = window.picture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->size(), QSize(2964, 1696));
    EXPECT_GE(picture->width() / (kAnchoReciboCm / 2.54), 300.0);
    EXPECT_GE(picture->height() / (kAltoReciboCm / 2.54), 300.0);
    // The same image every time, so a PDF embeds it once.
    EXPECT_EQ(window.picture(), picture);
    EXPECT_NEAR(kAnchoReciboCm, 19.61f, 0.005f);
    EXPECT_NEAR(kAltoReciboCm, 11.22f, 0.005f);
}

} // namespace
