/*
 * Turns the transactions of a SEPA report into the presenter, ordering party and item calls of an
 * ItemSink. readPain002 drives forEachSepaItem with a callback that compares a transaction's date
 * and creditor with those last announced, announces what changed and then has leerDevolucion fill
 * the item. The item, presenter and ordering party objects are refilled throughout the reading, so
 * what a step leaves unset still holds an earlier transaction's value. A false from the sink goes
 * back through the callback and ends the reading.
 */
#include "returns/Pain002Items.h"

#include "returns/Pain002.h"

#include <QHash>

#include <algorithm>
#include <cstring>

namespace returns::sepa {

namespace {

// `text` made the `n` characters at `from`, in the storage it has when no
// one else holds it.
void asignar(QString& text, const char16_t* from, qsizetype n)
{
    // An unshared string of the right length is overwritten in place, so boxes of fixed width need
    // no new storage from item to item. `from` must not point into `text`, because resizing may
    // move its characters.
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
        // The 25th character other than a space stops the loop before it could be written past the
        // array. `n` then stays at 24, so only `cabe` tells a longer text from one that fits.
        if (n == 24) {
            cabe = false;
            break;
        }
        compacto[n++] = c.unicode();
    }
    // A Spanish IBAN holds the domestic account after its country and check
    // digits; a domestic account (CCC) is those 20 digits alone.
    const char16_t* ccc = nullptr;
    // "ES12 3456 7890 1234 5678 9012" gives bank 3456, branch 7890, control digits 12 and account
    // 3456789012. Only the capitals "ES" and the length are tested here; the characters after them
    // are taken as they stand.
    if (cabe && n == 24 && compacto[0] == u'E' && compacto[1] == u'S') {
        ccc = compacto + 4;
    } else if (n == 20 && std::all_of(compacto, compacto + 20, [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
        ccc = compacto;
    }
    if (ccc) {
        asignar(cuenta.entidad, ccc, 4);
        asignar(cuenta.oficina, ccc + 4, 4);
        asignar(cuenta.dc, ccc + 8, 2);
        asignar(cuenta.numeroCuenta, ccc + 10, 10);
        cuenta.entera = false;
        return;
    }
    // Emptied because `cuenta` may still hold the groups of an earlier Spanish account, which
    // would stand beside this one.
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
        importeLibro(origen.importe, origen.moneda, importeCentimos(origen.importe), item.importe);
    }
    // The currency counts here as well as the amount, unlike in `centimosRecibo` below, so the two
    // are separate fields.
    item.centimos = importeTotalCentimos(origen.importe, origen.moneda);
    item.motivoLibro = motivoLibro(origen.codigoDevolucion);
    item.codigoDevolucion = origen.codigoDevolucion;
    item.cuentaCorriente = origen.cuentaCorriente;
    item.referenciaInterna = origen.referenciaInterna;
    item.concepto = origen.concepto;
    fechaVto(origen.fechaVto, item.fechaVto);
    // Without a receipt the fields below keep what `item` already held.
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
        // The flag gets the first presenter announced even when its date equals the empty one
        // `presentador` starts with.
        if (!conPresentador || origen.fechaCabecera != presentador.fecha) {
            conPresentador = true;
            presentador.fecha = origen.fechaCabecera;
            if (!sink.presentador(presentador)) {
                return false;
            }
        }
        // The account is compared as the report writes it, since `ordenante.cuenta` holds it split
        // into boxes. A new account under the same name announces the party again with its old
        // number.
        if (!conOrdenante || origen.nombreOrdenante != ordenante.nombre || origen.cuentaOrdenante != cuentaOrdenante) {
            conOrdenante = true;
            const auto nuevo = numeros.constFind(origen.nombreOrdenante);
            // Creditors A, B, A get 1, 2, 1: the size is read before the name is inserted. `nuevo`
            // is not used after the insertion, which may invalidate it.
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
