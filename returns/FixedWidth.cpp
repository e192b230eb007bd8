/*
 * Turns the lines of a fixed-width returns file into the values an ItemSink takes. The reading
 * loop sorts each line by its record kind, builds the matching value and gives the sink's answer
 * back to forEachRecord. A single item and a single scratch string serve the whole file, so
 * whatever one record leaves in them is still there when the next is read. That is why the item
 * reader has to set or empty each workbook text every time.
 */
#include "returns/FixedWidth.h"

#include "returns/Norma.h"
#include "returns/Record.h"
#include "returns/Windows1252.h"

namespace returns {

Presentador presentadorDe(std::string_view line)
{
    return {fromWindows1252(fechaCabecera(line)), fromWindows1252(field(line, pos::OficinaCabecera))};
}

Ordenante ordenanteDe(std::string_view line)
{
    Ordenante ordenante;
    // Each header record gets a new number and none is looked up again, so no later block can
    // belong to this party.
    ordenante.ultimoBloque = true;
    ordenante.nombre = fromWindows1252(trimmedField(line, pos::NombreOrdenante));
    ordenante.cuenta = {fromWindows1252(field(line, pos::Entidad)), fromWindows1252(field(line, pos::Oficina)),
                        fromWindows1252(field(line, pos::DC)), fromWindows1252(field(line, pos::NumeroCuenta))};
    return ordenante;
}

// Every text is decoded into the storage the item's text already has, as the
// items of a file come one after the other; the workbook's texts trimmed, the
// receipt's as they stand in the record.
void leerDevolucion(std::string_view line, Devolucion& item, std::string& campo, bool conRecibo)
{
    fromWindows1252(trimmedField(line, pos::CodigoReferencia), item.codigoReferencia);
    fromWindows1252(trimmedField(line, pos::NombreTitular), item.nombreTitular);
    if (importeTextoLibro(line, campo)) {
        fromWindows1252(campo, item.importe);
    } else {
        // Without this the previous item's amount would stay in the row; resizing to zero, unlike
        // clear(), keeps the storage for the next item.
        item.importe.resize(0);
    }
    item.centimos = importeCentimosLibro(line);
    fromWindows1252(motivoLibro(line), item.motivoLibro);
    fromWindows1252(trimmedField(line, pos::CodigoDevolucion), item.codigoDevolucion);
    cuentaLibro(line, campo);
    fromWindows1252(campo, item.cuentaCorriente);
    fromWindows1252(trimmedField(line, pos::ReferenciaInterna), item.referenciaInterna);
    fromWindows1252(trimmedField(line, pos::Concepto), item.concepto);
    if (llevaFechaVto()) {
        fechaVto(line, campo);
        fromWindows1252(campo, item.fechaVto);
    } else {
        item.fechaVto.resize(0);
    }
    // From here on the receipt's fields keep their earlier values, so a sink that answers false to
    // recibos() must not read them.
    if (!conRecibo) {
        return;
    }

    fromWindows1252(field(line, pos::CodigoReferencia), item.referenciaRecibo);
    fromWindows1252(field(line, pos::MotivoDevolucion), item.codigoMotivo);
    fromWindows1252(motivoRecibo(line), item.motivoRecibo);
    // Set on the first item only; a reused item already carries it.
    if (item.moneda.isEmpty()) {
        item.moneda = QStringLiteral("EUR");
    }
    fromWindows1252(field(line, pos::Entidad), item.cuenta.entidad);
    fromWindows1252(field(line, pos::Oficina), item.cuenta.oficina);
    fromWindows1252(field(line, pos::DC), item.cuenta.dc);
    fromWindows1252(field(line, pos::NumeroCuenta), item.cuenta.numeroCuenta);
    item.cuenta.entera = false;
    item.centimosRecibo = importeCentimosRecibo(line);
    item.dentroDeCasillas = false;
}

Devolucion devolucionDe(std::string_view line)
{
    Devolucion item;
    std::string campo;
    leerDevolucion(line, item, campo);
    return item;
}

ReadEnd readFixedWidth(OpenedReturns& file, EventPump& pump, ItemSink& sink)
{
    Devolucion item;
    std::string campo;
    std::int64_t ordenantes = 0;
    const bool conRecibo = sink.recibos();
    return forEachRecord(file, pump, [&](const std::string& line) {
        switch (recordKind(line)) {
        case RecordKind::Presentador:
            return sink.presentador(presentadorDe(line));
        case RecordKind::Ordenante: {
            Ordenante ordenante = ordenanteDe(line);
            // Incremented before use, so three header records get 1, 2 and 3, even if they repeat
            // the same name.
            ordenante.numero = ++ordenantes;
            return sink.ordenante(ordenante);
        }
        case RecordKind::Devolucion:
            leerDevolucion(line, item, campo, conRecibo);
            return sink.devolucion(item);
        case RecordKind::Otro:
            break;
        }
        // Records of other kinds are skipped and the reading goes on.
        return true;
    });
}

} // namespace returns
