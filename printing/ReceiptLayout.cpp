#include "printing/ReceiptLayout.h"

#include "returns/Devolucion.h"

#include <QLocale>

namespace printing {

namespace {

// The fixed words and boxes of the receipt form, in centimetres.
constexpr float kYFilaValores = 1.5f;
constexpr float kYTitular = 2.5f;
constexpr float kYConcepto = 3.75f;
constexpr float kYReferenciaInterna = 4.5f;
constexpr float kYFechaVto = 5.25f;
constexpr float kYPresentadora = 7.5f;
constexpr float kYImporte = 7.75f;
constexpr float kYTitulares = 9.75f;
constexpr float kYCuenta = 10.1f;

// Right edges of the picture's boxes, less a small margin so that no text
// touches a box line.
constexpr float kMargen = 0.1f;
constexpr float kFinFecha = 2.80f - kMargen;
constexpr float kFinOficina = 11.22f - kMargen;
constexpr float kFinMoneda = 13.20f - kMargen;
constexpr float kFinCodigo = 16.22f - kMargen;
constexpr float kFinFormulario = 18.89f - kMargen; // REFERENCIA, MOTIVO, body, Núm Cuenta
constexpr float kFinTitular = 11.22f - kMargen;
constexpr float kFinPresentadora = 6.55f - kMargen; // where "Soporte:" begins
constexpr float kFinSoporte = 9.87f - kMargen;
constexpr float kFinTitulares = 9.02f - kMargen;
constexpr float kFinEntidad = 14.63f - kMargen;
constexpr float kFinSucursal = 16.06f - kMargen;
constexpr float kFinDC = 16.77f - kMargen;

// Removes leading and trailing spaces, and nothing else.
QString sinEspacios(const QString& s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s[begin] == QLatin1Char(' ')) {
        ++begin;
    }
    while (end > begin && s[end - 1] == QLatin1Char(' ')) {
        --end;
    }
    return s.mid(begin, end - begin);
}

} // namespace

QString importeFormateado(std::int64_t centimos, const QLocale& locale)
{
    const bool negativo = centimos < 0;
    const std::uint64_t valor = negativo ? 0 - static_cast<std::uint64_t>(centimos)
                                         : static_cast<std::uint64_t>(centimos);
    const QString enteros = QString::number(valor / 100);
    const QString grupo = locale.groupSeparator();
    QString texto;
    // Whole digits in groups of three from the right.
    for (qsizetype i = 0; i < enteros.size(); ++i) {
        if (i > 0 && (enteros.size() - i) % 3 == 0) {
            texto += grupo;
        }
        texto += enteros[i];
    }
    texto += locale.decimalPoint();
    const unsigned decimales = static_cast<unsigned>(valor % 100);
    texto += QLatin1Char(static_cast<char>('0' + decimales / 10));
    texto += QLatin1Char(static_cast<char>('0' + decimales % 10));
    return negativo ? locale.negativeSign() + texto : texto;
}

QString importeRecibo(std::int64_t centimos, const QLocale& locale)
{
    return sinEspacios(importeFormateado(centimos, locale)).rightJustified(kAnchoImporte, QLatin1Char(' '));
}

Recibo reciboDe(const returns::Devolucion& item, const returns::Presentador& presentador,
                const returns::Ordenante& ordenante, bool conFechaVto, const QLocale& locale)
{
    Recibo recibo;
    std::vector<TextoRecibo>& t = recibo.textos;
    t.reserve(textosPorRecibo(true));
    // Each text with the room its box leaves from its x on, where the item's
    // texts keep inside their boxes.
    const bool dentro = item.dentroDeCasillas;
    const auto texto = [&t, dentro](Casilla casilla, const QString& value, float x, float y, float fin) {
        t.push_back({casilla, value, x, y, dentro ? fin - x : 0.0f});
    };
    // First row: date, office, currency, reason code, reference
    texto(Casilla::Fecha, presentador.fecha, 1.0f, kYFilaValores, kFinFecha);
    texto(Casilla::Oficina, presentador.oficina, 3.5f, kYFilaValores, kFinOficina);
    texto(Casilla::Moneda, item.moneda, 12.0f, kYFilaValores, kFinMoneda);
    texto(Casilla::CodigoMotivo, item.codigoMotivo, 14.5f, kYFilaValores, kFinCodigo);
    texto(Casilla::Referencia, item.referenciaRecibo, 16.4f, kYFilaValores, kFinFormulario);
    // Second row: debtor and reason
    texto(Casilla::Titular, item.nombreTitular, 1.0f, kYTitular, kFinTitular);
    texto(Casilla::Motivo, item.motivoRecibo, 12.5f, kYTitular, kFinFormulario);
    // Body
    texto(Casilla::Concepto, QStringLiteral("CONCEPTO: ") + item.concepto, 1.0f, kYConcepto, kFinFormulario);
    texto(Casilla::ReferenciaInterna, QStringLiteral("REFERENCIA INTERNA: ") + item.referenciaInterna, 1.0f,
          kYReferenciaInterna, kFinFormulario);
    if (conFechaVto) {
        texto(Casilla::FechaVto, QStringLiteral("FECHA VTO: ") + item.fechaVto, 1.0f, kYFechaVto, kFinFormulario);
    }
    // Presenter strip: the debtor's bank and branch, then its account number;
    // an account without groups whole in the first box.
    if (item.cuenta.entera) {
        texto(Casilla::EntidadOficina, item.cuenta.numeroCuenta, 4.0f, kYPresentadora, kFinPresentadora);
        texto(Casilla::NumeroCuenta, QString(), 8.0f, kYPresentadora, kFinSoporte);
    } else {
        texto(Casilla::EntidadOficina, item.cuenta.entidad + QStringLiteral("  -  ") + item.cuenta.oficina, 4.0f,
              kYPresentadora, kFinPresentadora);
        texto(Casilla::NumeroCuenta, item.cuenta.numeroCuenta, 8.0f, kYPresentadora, kFinSoporte);
    }
    // Amount, padded as on every receipt; one the file sent as no plain
    // amount as it was sent, kept inside the receipt however long.
    if (item.centimosRecibo) {
        t.push_back({Casilla::Importe, importeRecibo(*item.centimosRecibo, locale), 16.0f, kYImporte});
    } else if (item.importeTalRecibo) {
        t.push_back({Casilla::Importe, item.importeTalRecibo->rightJustified(kAnchoImporte, QLatin1Char(' ')), 16.0f,
                     kYImporte, kFinFormulario - 16.0f});
    } else {
        recibo.completo = false;
        return recibo;
    }
    // Ordering party and its account: in the four boxes of Entidad, Sucursal,
    // DC and Núm Cuenta; one without groups (which has no bank and branch of
    // that kind) whole in Núm Cuenta, clear of the lines between the boxes.
    texto(Casilla::NombreOrdenante, ordenante.nombre, 1.0f, kYTitulares, kFinTitulares);
    const returns::Cuenta& cuenta = ordenante.cuenta;
    if (cuenta.entera) {
        texto(Casilla::EntidadOrdenante, QString(), 13.75f, kYCuenta, kFinEntidad);
        texto(Casilla::OficinaOrdenante, QString(), 15.0f, kYCuenta, kFinSucursal);
        texto(Casilla::DCOrdenante, QString(), 16.2f, kYCuenta, kFinDC);
    } else {
        texto(Casilla::EntidadOrdenante, cuenta.entidad, 13.75f, kYCuenta, kFinEntidad);
        texto(Casilla::OficinaOrdenante, cuenta.oficina, 15.0f, kYCuenta, kFinSucursal);
        texto(Casilla::DCOrdenante, cuenta.dc, 16.2f, kYCuenta, kFinDC);
    }
    texto(Casilla::NumeroCuentaOrdenante, cuenta.numeroCuenta, 17.0f, kYCuenta, kFinFormulario);
    return recibo;
}

} // namespace printing
