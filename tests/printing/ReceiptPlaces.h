#ifndef TOLVAN_TESTS_PRINTING_RECEIPTPLACES_H
#define TOLVAN_TESTS_PRINTING_RECEIPTPLACES_H

#include "printing/ReceiptLayout.h"

namespace printing::testing {

// Where each box's text starts on the receipt form, in centimetres from its
// top left corner: the same for every kind of returns file, whatever the
// text (an account in groups or whole, a foreign IBAN, an empty office).
struct LugarCasilla
{
    float x;
    float y;
};

constexpr LugarCasilla lugarDe(Casilla casilla)
{
    switch (casilla) {
    case Casilla::Fecha:
        return {1.0f, 1.5f};
    case Casilla::Oficina:
        return {3.5f, 1.5f};
    case Casilla::Moneda:
        return {12.0f, 1.5f};
    case Casilla::CodigoMotivo:
        return {14.5f, 1.5f};
    case Casilla::Referencia:
        return {16.4f, 1.5f};
    case Casilla::Titular:
        return {1.0f, 2.5f};
    case Casilla::Motivo:
        return {12.5f, 2.5f};
    case Casilla::Concepto:
        return {1.0f, 3.75f};
    case Casilla::ReferenciaInterna:
        return {1.0f, 4.5f};
    case Casilla::FechaVto:
        return {1.0f, 5.25f};
    case Casilla::EntidadOficina:
        return {4.0f, 7.5f};
    case Casilla::NumeroCuenta:
        return {8.0f, 7.5f};
    case Casilla::Importe:
        return {16.0f, 7.75f};
    case Casilla::NombreOrdenante:
        return {1.0f, 9.75f};
    case Casilla::EntidadOrdenante:
        return {13.75f, 10.1f};
    case Casilla::OficinaOrdenante:
        return {15.0f, 10.1f};
    case Casilla::DCOrdenante:
        return {16.2f, 10.1f};
    case Casilla::NumeroCuentaOrdenante:
        return {17.0f, 10.1f};
    }
    return {-1.0f, -1.0f};
}

} // namespace printing::testing

#endif
