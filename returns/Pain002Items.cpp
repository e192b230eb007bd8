/*
 * Turns the transactions of a payment status report into the items, presenters and ordering
 * parties a sink takes. readPain002 runs inside the loop of forEachSepaItem and, for each returned
 * transaction, tells the sink of a changed presenter first, then of a changed ordering party, then
 * of the item itself. leerDevolucion fills the item, and cuentaRecibo splits accounts for both
 * item and ordering party. One item, one presenter and one ordering party are reused for the whole
 * report.
 */
#include "returns/Pain002Items.h"

#include "returns/Pain002.h"

#include <QHash>

#include <cstring>

namespace returns::sepa {

namespace {

// `text` made the `n` characters at `from`, in the storage it has when no
// one else holds it.
void asignar(QString& text, const char16_t* from, qsizetype n)
{
    // Resizing also detaches, so a shared text that already has the right length gets storage of
    // its own before the copy.
    if (text.size() != n || !text.isDetached()) {
        text.resize(n);
    }
    std::memcpy(static_cast<void*>(text.data()), from, std::size_t(n) * sizeof(char16_t));
}

} // namespace

void cuentaRecibo(const QString& iban, Cuenta& cuenta)
{
    // The IBAN without its spaces, when it is no longer than a Spanish one.
    char16_t compacto[24];
    qsizetype n = 0;
    bool cabe = true;
    for (const QChar c : iban) {
        if (c == u' ') {
            continue;
        }
        // Tested after spaces are passed over, so trailing spaces do no harm; a 25th other
        // character ends the scan before it could overrun the array.
        if (n == 24) {
            cabe = false;
            break;
        }
        compacto[n++] = c.unicode();
    }
    // "ES00 1111 2222 33 4444444444" compacts to 24 characters and gives 1111, 2222, 33 and
    // 4444444444. Lower-case letters or another length take the whole-text way below.
    if (cabe && n == 24 && compacto[0] == u'E' && compacto[1] == u'S') {
        asignar(cuenta.entidad, compacto + 4, 4);
        asignar(cuenta.oficina, compacto + 8, 4);
        asignar(cuenta.dc, compacto + 12, 2);
        asignar(cuenta.numeroCuenta, compacto + 14, 10);
        cuenta.entera = false;
        return;
    }
    // `cuenta` is reused, so groups left by an earlier Spanish account must be emptied.
    cuenta.entidad.resize(0);
    cuenta.oficina.resize(0);
    cuenta.dc.resize(0);
    asignar(cuenta.numeroCuenta, reinterpret_cast<const char16_t*>(iban.utf16()), iban.size());
    cuenta.entera = true;
}

void leerDevolucion(const Devolucion& origen, returns::Devolucion& item, bool conRecibo)
{
    item.remesaCompleta = origen.remesaCompleta;
    item.codigoReferencia = origen.codigoReferencia;
    if (origen.remesaCompleta) {
        item.nombreTitular = remesaCompletaLibro(origen.numeroAdeudos);
        item.importe = importeRemesaLibro(origen.importe);
    } else {
        item.nombreTitular = origen.nombreTitular;
        item.importe = importeLibro(origen.importe, origen.moneda);
    }
    item.centimos = importeTotalCentimos(origen.importe, origen.moneda);
    item.motivoLibro = motivoLibro(origen.codigoDevolucion);
    item.codigoDevolucion = origen.codigoDevolucion;
    item.cuentaCorriente = origen.cuentaCorriente;
    item.referenciaInterna = origen.referenciaInterna;
    item.concepto = origen.concepto;
    item.fechaVto = fechaVto(origen.fechaVto);
    // Without the receipt, the fields below keep whatever the item held before.
    if (!conRecibo) {
        return;
    }

    item.referenciaRecibo = origen.codigoReferencia;
    item.codigoMotivo = origen.codigoDevolucion;
    item.motivoRecibo = motivoRecibo(origen.codigoDevolucion);
    item.moneda = origen.moneda.isEmpty() ? QStringLiteral("EUR") : origen.moneda;
    cuentaRecibo(origen.cuentaCorriente, item.cuenta);
    item.centimosRecibo = importeCentimos(origen.importe);
    item.importeTalRecibo = importeTalRecibo(origen.importe);
    item.dentroDeCasillas = true;
}

ReadEnd readPain002(OpenedReturns& file, EventPump& pump, ItemSink& sink)
{
    returns::Devolucion item;
    Presentador presentador;
    bool conPresentador = false;
    Ordenante ordenante;
    QString cuentaOrdenante; // the ordering party's account as the report gives it
    bool conOrdenante = false;
    QHash<QString, std::int64_t> numeros; // each creditor's number, by name
    const bool conRecibo = sink.recibos();
    return forEachSepaItem(file, pump, [&](const Devolucion& origen) {
        // The flag makes the first item tell its presenter even when its date is empty and so
        // equals the initial one.
        if (!conPresentador || origen.fechaCabecera != presentador.fecha) {
            conPresentador = true;
            presentador.fecha = origen.fechaCabecera;
            if (!sink.presentador(presentador)) {
                return false;
            }
        }
        // The account is compared as raw text, because ordenante.cuenta holds it already split. A
        // new account under a known name is told again with the same number.
        if (!conOrdenante || origen.nombreOrdenante != ordenante.nombre || origen.cuentaOrdenante != cuentaOrdenante) {
            conOrdenante = true;
            const auto nuevo = numeros.constFind(origen.nombreOrdenante);
            // Numbers follow first appearance: creditors A, B, A get 1, 2, 1, since the size is
            // read before the insertion.
            ordenante.numero = nuevo != numeros.cend() ? *nuevo : numeros.size() + 1;
            if (nuevo == numeros.cend()) {
                numeros.insert(origen.nombreOrdenante, ordenante.numero);
            }
            ordenante.nombre = origen.nombreOrdenante;
            cuentaOrdenante = origen.cuentaOrdenante;
            cuentaRecibo(cuentaOrdenante, ordenante.cuenta);
            if (!sink.ordenante(ordenante)) {
                return false;
            }
        }
        leerDevolucion(origen, item, conRecibo);
        return sink.devolucion(item);
    });
}

} // namespace returns::sepa
