#include "printing/ReceiptLayout.h"

#include "returns/Pain002.h"
#include "returns/Record.h"
#include "returns/Windows1252.h"

#include <QLocale>

namespace printing {

namespace {

using returns::field;
using returns::fromWindows1252;
using returns::trimmedField;
namespace pos = returns::pos;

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

QString text(std::string_view bytes)
{
    return fromWindows1252(bytes);
}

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

Presentador presentadorDe(std::string_view line)
{
    return {text(returns::fechaCabecera(line)), text(field(line, pos::OficinaCabecera))};
}

Ordenante ordenanteDe(std::string_view line)
{
    return {text(trimmedField(line, pos::NombreOrdenante)), text(field(line, pos::Entidad)),
            text(field(line, pos::Oficina)), text(field(line, pos::DC)),
            text(field(line, pos::NumeroCuenta))};
}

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

Recibo reciboDe(std::string_view line, const Presentador& presentador,
                const Ordenante& ordenante, bool norma58, const QLocale& locale)
{
    Recibo recibo;
    std::vector<TextoRecibo>& t = recibo.textos;
    t.reserve(18);
    // First row: date, office, currency, reason code, reference
    t.push_back({presentador.fecha, 1.0f, kYFilaValores});
    t.push_back({presentador.oficina, 3.5f, kYFilaValores});
    t.push_back({QStringLiteral("EUR"), 12.0f, kYFilaValores});
    t.push_back({text(field(line, pos::MotivoDevolucion)), 14.5f, kYFilaValores});
    t.push_back({text(field(line, pos::CodigoReferencia)), 16.4f, kYFilaValores});
    // Second row: debtor and reason
    t.push_back({text(trimmedField(line, pos::NombreTitular)), 1.0f, kYTitular});
    t.push_back({QString::fromLatin1(returns::motivoRecibo(line)), 12.5f, kYTitular});
    // Body
    t.push_back({QStringLiteral("CONCEPTO: ") + text(trimmedField(line, pos::Concepto)), 1.0f, kYConcepto});
    t.push_back({QStringLiteral("REFERENCIA INTERNA: ") + text(trimmedField(line, pos::ReferenciaInterna)),
                 1.0f, kYReferenciaInterna});
    if (norma58) {
        t.push_back({QStringLiteral("FECHA VTO: ") + text(returns::fechaVto(line)), 1.0f, kYFechaVto});
    }
    // Presenter strip: the item's bank and branch, then its account number
    t.push_back({text(returns::entidadOficinaRecibo(line)), 4.0f, kYPresentadora});
    t.push_back({text(field(line, pos::NumeroCuenta)), 8.0f, kYPresentadora});
    // Amount
    const std::optional<std::int64_t> centimos = returns::importeCentimosRecibo(line);
    if (!centimos) {
        recibo.completo = false;
        return recibo;
    }
    t.push_back({importeRecibo(*centimos, locale), 16.0f, kYImporte});
    // Ordering party and its account
    t.push_back({ordenante.nombre, 1.0f, kYTitulares});
    t.push_back({ordenante.entidad, 13.75f, kYCuenta});
    t.push_back({ordenante.oficina, 15.0f, kYCuenta});
    t.push_back({ordenante.dc, 16.2f, kYCuenta});
    t.push_back({ordenante.numeroCuenta, 17.0f, kYCuenta});
    return recibo;
}

Recibo reciboSepaDe(const returns::sepa::Devolucion& item, const QLocale& locale)
{
    namespace sepa = returns::sepa;
    Recibo recibo;
    std::vector<TextoRecibo>& t = recibo.textos;
    t.reserve(18);
    // Each text with the room its box leaves from its x on.
    const auto texto = [&t](const QString& value, float x, float y, float fin) {
        t.push_back({value, x, y, fin - x});
    };
    // First row: date, office (none in a report), currency, reason code, reference
    texto(item.fechaCabecera, 1.0f, kYFilaValores, kFinFecha);
    texto(QString(), 3.5f, kYFilaValores, kFinOficina);
    texto(item.moneda.isEmpty() ? QStringLiteral("EUR") : item.moneda, 12.0f, kYFilaValores, kFinMoneda);
    texto(item.codigoDevolucion, 14.5f, kYFilaValores, kFinCodigo);
    texto(item.codigoReferencia, 16.4f, kYFilaValores, kFinFormulario);
    // Second row: debtor and reason
    texto(item.nombreTitular, 1.0f, kYTitular, kFinTitular);
    texto(sepa::motivoRecibo(item.codigoDevolucion), 12.5f, kYTitular, kFinFormulario);
    // Body
    texto(QStringLiteral("CONCEPTO: ") + item.concepto, 1.0f, kYConcepto, kFinFormulario);
    texto(QStringLiteral("REFERENCIA INTERNA: ") + item.referenciaInterna, 1.0f, kYReferenciaInterna,
          kFinFormulario);
    texto(QStringLiteral("FECHA VTO: ") + sepa::fechaVto(item.fechaVto), 1.0f, kYFechaVto, kFinFormulario);
    // Presenter strip: the debtor's bank and branch, then its account number;
    // an IBAN of another country whole in the first box.
    if (const std::optional<sepa::CuentaEspanola> cuenta = sepa::cuentaEspanola(item.cuentaCorriente)) {
        texto(cuenta->entidad + QStringLiteral("  -  ") + cuenta->oficina, 4.0f, kYPresentadora, kFinPresentadora);
        texto(cuenta->numeroCuenta, 8.0f, kYPresentadora, kFinSoporte);
    } else {
        texto(item.cuentaCorriente, 4.0f, kYPresentadora, kFinPresentadora);
        texto(QString(), 8.0f, kYPresentadora, kFinSoporte);
    }
    // Amount, padded as on every receipt
    const std::optional<std::int64_t> centimos = sepa::importeCentimos(item.importe);
    if (!centimos) {
        recibo.completo = false;
        return recibo;
    }
    t.push_back({importeRecibo(*centimos, locale), 16.0f, kYImporte});
    // Ordering party and its account: a Spanish IBAN in the four boxes of
    // Entidad, Sucursal, DC and Núm Cuenta, any other one across them.
    texto(item.nombreOrdenante, 1.0f, kYTitulares, kFinTitulares);
    if (const std::optional<sepa::CuentaEspanola> cuenta = sepa::cuentaEspanola(item.cuentaOrdenante)) {
        texto(cuenta->entidad, 13.75f, kYCuenta, kFinEntidad);
        texto(cuenta->oficina, 15.0f, kYCuenta, kFinSucursal);
        texto(cuenta->dc, 16.2f, kYCuenta, kFinDC);
        texto(cuenta->numeroCuenta, 17.0f, kYCuenta, kFinFormulario);
    } else {
        texto(item.cuentaOrdenante, 13.75f, kYCuenta, kFinFormulario);
        texto(QString(), 15.0f, kYCuenta, kFinSucursal);
        texto(QString(), 16.2f, kYCuenta, kFinDC);
        texto(QString(), 17.0f, kYCuenta, kFinFormulario);
    }
    return recibo;
}

} // namespace printing
