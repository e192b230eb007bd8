#include "printing/ReceiptBoxes.h"

namespace printing {

namespace {

// Where the room of a box's text ends, from the receipt's origin, in
// centimetres, and whether the free margin lies past it on the right.
struct Fondo
{
    float abajo;
    bool margen;
};

Fondo fondoDe(Casilla casilla)
{
    switch (casilla) {
    case Casilla::Fecha:
    case Casilla::Oficina:
    case Casilla::Moneda:
    case Casilla::CodigoMotivo:
        return {1.93f, false};
    case Casilla::Referencia:
        return {1.93f, true};
    case Casilla::Titular:
        return {2.94f, false};
    case Casilla::Motivo:
        return {2.94f, true};
    // The body is one open box: each of its texts has the lines down to the next one.
    case Casilla::Concepto:
        return {4.5f, true};
    case Casilla::ReferenciaInterna:
        return {5.25f, true};
    case Casilla::FechaVto:
        return {7.36f, true};
    case Casilla::EntidadOficina:
    case Casilla::NumeroCuenta:
        return {7.94f, false};
    case Casilla::Importe:
        return {8.26f, true};
    case Casilla::NombreOrdenante:
    case Casilla::EntidadOrdenante:
    case Casilla::OficinaOrdenante:
    case Casilla::DCOrdenante:
        return {10.37f, false};
    case Casilla::NumeroCuentaOrdenante:
        return {10.37f, true};
    }
    return {0.0f, false};
}

} // namespace

TextBox cajaTexto(const TextoRecibo& texto)
{
    const Fondo fondo = fondoDe(texto.casilla);
    return {texto.ancho, fondo.abajo - texto.y, fondo.margen};
}

} // namespace printing
