// A SEPA payment status report read into the item model: the presenter and
// ordering parties told as they change from one transaction to the next.
#include "tests/support/Fixtures.h"
#include "tests/support/RecordingMessages.h"

#include "returns/Devolucion.h"
#include "returns/Norma.h"
#include "returns/OpenFiles.h"
#include "returns/Pain002.h"
#include "returns/Pain002Items.h"
#include "returns/ReturnsFile.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Recorded final : returns::ItemSink
{
    bool presentador(const returns::Presentador& p) override
    {
        events << u"presentador %1 [%2]"_s.arg(p.fecha, p.oficina);
        return true;
    }
    bool ordenante(const returns::Ordenante& o) override
    {
        const returns::Cuenta& c = o.cuenta;
        // A whole account gets the suffix "(entera)". Without it, an account with no parts would
        // look the same whether or not the flag was set.
        events << u"ordenante %1 %2 %3%4"_s.arg(o.numero).arg(
            o.nombre, c.entidad + u'|' + c.oficina + u'|' + c.dc + u'|' + c.numeroCuenta,
            c.entera ? u" (entera)"_s : QString());
        // Holds for each creditor told here, since the first one does come back after the second.
        EXPECT_FALSE(o.ultimoBloque);
        return true;
    }
    bool devolucion(const returns::Devolucion& d) override
    {
        events << u"devolucion %1 %2 %3"_s.arg(d.codigoReferencia, d.importe, d.fechaVto);
        // These hold for each item whatever its values, so they are checked as it arrives and left
        // out of the event line.
        EXPECT_TRUE(d.dentroDeCasillas);
        EXPECT_EQ(d.referenciaRecibo, d.codigoReferencia);
        EXPECT_EQ(d.codigoMotivo, d.codigoDevolucion);
        return true;
    }
    QStringList events;
};

// Reads the sample report through the item model. Amounts and dates arrive already converted, for
// example 123,45 and 02/03/26.
TEST(Pain002Items, ACreditorComingBackKeepsItsNumberAndANewAccountIsTold)
{
    RecordingMessages messages;
    NoEventPump pump;
    std::optional<returns::OpenedReturns> file = returns::openReturnsFile(sepaFixture("devoluciones.xml"), messages);
    ASSERT_TRUE(file.has_value());
    Recorded sink;
    EXPECT_EQ(returns::forEachItem(*file, pump, sink), returns::ReadEnd::EndOfFile);
    // The order is what matters. The first creditor is told three times under number 1: at its
    // first item, when its account is missing, and when it comes back after creditor 2. Two items
    // in a row of the same creditor and account, as with the second one, give a single line.
    EXPECT_EQ(sink.events, (QStringList{
                               u"presentador 05/03/2026 []"_s,
                               u"ordenante 1 Cerámicas Ñandú S.L. 2100|0813|61|0123456789"_s,
                               u"devolucion E2E-CERAMICAS-2026-03-000000000001 123,45 02/03/26"_s,
                               // No creditor of its own: the report's initiating party, no account.
                               u"ordenante 1 Cerámicas Ñandú S.L. ||| (entera)"_s,
                               u"devolucion E2E-0003 50,00 02/03/26"_s,
                               u"ordenante 2 Gimnasio Águila 0049|2352|08|2414205416"_s,
                               u"devolucion E2E-GIM-0004 1000,00 27/02/26"_s,
                               u"devolucion E2E-GIM-0005 75,50 27/02/26"_s,
                               u"ordenante 1 Cerámicas Ñandú S.L. 2100|0813|61|0123456789"_s,
                               u"devolucion E2E-0006 0,05 02/03/26"_s,
                           }));
    // There is no fixture here, so the shared table and norm are put back by hand for the tests
    // that follow.
    returns::openfiles::closeAll();
    sNorma.clear();
}

// The account boxes of a receipt: a Spanish IBAN or a domestic account of
// 20 digits in its four groups, anything else whole in the first box. The
// account is reused from item to item, as the readers reuse it.
TEST(Pain002Items, AnAccountFillsTheReceiptsFourBoxesWhenItIsSpanish)
{
    struct Case
    {
        const char16_t* cuenta;
        const char16_t* cajas; // entidad|oficina|dc|cuenta, then " (entera)" when whole
    };
    const Case cases[] = {
        {u"ES9121000418450200051332", u"2100|0418|45|0200051332"},
        {u"ES91 2100 0418 4502 0005 1332", u"2100|0418|45|0200051332"},
        {u"21000418450200051332", u"2100|0418|45|0200051332"},
        {u"2100 0418 45 0200051332", u"2100|0418|45|0200051332"},
        {u"DE89370400440532013000", u"|||DE89370400440532013000 (entera)"},
        {u"2100041845020005133", u"|||2100041845020005133 (entera)"},
        {u"2100041845020005133X", u"|||2100041845020005133X (entera)"},
        {u"ES912100041845020005133", u"|||ES912100041845020005133 (entera)"},
        {u"", u"||| (entera)"},
    };
    returns::Cuenta c;
    for (const Case& k : cases) {
        SCOPED_TRACE(QString::fromUtf16(k.cuenta).toStdString());
        returns::sepa::cuentaRecibo(QString::fromUtf16(k.cuenta), c);
        EXPECT_EQ(c.entidad + u'|' + c.oficina + u'|' + c.dc + u'|' + c.numeroCuenta
                      + (c.entera ? u" (entera)"_s : QString()),
                  QString::fromUtf16(k.cajas));
    }
}

TEST(Pain002Items, AnItemReadOverAnEarlierOneHasOnlyItsOwnTexts)
{
    // One item written over again and again, as the runs read one report,
    // longer texts before shorter ones; a copy taken of an earlier one keeps
    // what it held.
    struct Case
    {
        QString importe, moneda, fecha, codigo;
        QString importeLibro, fechaLibro, motivo;
        std::optional<std::int64_t> centimos;
    };
    const Case cases[] = {
        {u"123456.78"_s, u"USD"_s, u"2026-03-02"_s, u"AM04"_s, u"123456,78 USD"_s, u"02/03/26"_s,
         u"Saldo insuficiente"_s, std::nullopt},
        {u"5"_s, QString(), u"2026-3-2"_s, u"ZZ99"_s, u"5,00"_s, u"2026-3-2"_s, u"Desconocido"_s, 500},
        {u"1.5E2"_s, u"EUR"_s, QString(), u"MS02"_s, u"1.5E2"_s, QString(), u"Rechazado por el deudor"_s, std::nullopt},
        {QString(), u"GBP"_s, u"2025-12-31"_s, QString(), QString(), u"31/12/25"_s, u"Desconocido"_s, std::nullopt},
        {u"0.05"_s, QString(), u"2026-01-09"_s, u"AC01"_s, u"0,05"_s, u"09/01/26"_s, u"Número de cuenta incorrecto"_s,
         5},
    };
    returns::Devolucion item;
    std::vector<returns::Devolucion> kept;
    for (const Case& c : cases) {
        returns::sepa::Devolucion origen;
        origen.importe = c.importe;
        origen.moneda = c.moneda;
        origen.fechaVto = c.fecha;
        origen.codigoDevolucion = c.codigo;
        returns::sepa::leerDevolucion(origen, item, false);
        kept.push_back(item);
    }
    ASSERT_EQ(kept.size(), std::size(cases));
    for (std::size_t i = 0; i < kept.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(kept[i].importe, cases[i].importeLibro);
        EXPECT_EQ(kept[i].fechaVto, cases[i].fechaLibro);
        EXPECT_EQ(kept[i].motivoLibro, cases[i].motivo);
        EXPECT_EQ(kept[i].centimos, cases[i].centimos);
    }
}

} // namespace
