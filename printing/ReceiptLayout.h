#ifndef TOLVAN_PRINTING_RECEIPTLAYOUT_H
#define TOLVAN_PRINTING_RECEIPTLAYOUT_H

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

class QLocale;

namespace returns {
struct Devolucion;
struct Ordenante;
struct Presentador;
} // namespace returns

namespace printing {

// Where the two receipts of a page begin, from the top of the printable area.
inline constexpr float kOrigenSuperior = 0.0f;
inline constexpr float kOrigenInferior = 13.0f;

// The receipt form's size on paper: 741 x 424 pixels at 96 per inch, the size
// its picture is drawn at whatever the resolution it was drawn in.
inline constexpr float kAnchoReciboCm = 741.0f / 96.0f * 2.54f; // 19.61
inline constexpr float kAltoReciboCm = 424.0f / 96.0f * 2.54f;  // 11.22

// The size, in points, of the receipt's texts. Each text's top-left corner is
// fixed by the layout, so the size decides where its line ends: at this size the
// account digits at 10.1 cm keep their baseline and descent inside the account
// box, which ends at 10.37 cm, and the widest values fit across their boxes.
inline constexpr double kPuntosTexto = 6.5;
// The least size a text of a receipt prints at: a value too long for its box
// is wrapped and made smaller, down to this size and no further.
inline constexpr double kPuntosMinimos = 6.0;

// The width every amount is padded to, with spaces on the left.
inline constexpr int kAnchoImporte = 23;

// The texts of a receipt, one for each box of the receipt picture that the
// run fills, in the order they are printed. FechaVto is printed only for a
// file whose items carry a due date.
enum class Casilla : std::uint8_t {
    Fecha,                 // the presenter header's date
    Oficina,               // the presenter header's office
    Moneda,                // the currency, "EUR"
    CodigoMotivo,          // the return reason's code
    Referencia,            // the item's reference
    Titular,               // the debtor's name
    Motivo,                // the return reason's text
    Concepto,              // "CONCEPTO: " and the item's concept
    ReferenciaInterna,     // "REFERENCIA INTERNA: " and the internal reference
    FechaVto,              // "FECHA VTO: " and the due date
    EntidadOficina,        // the debtor's bank and branch
    NumeroCuenta,          // the debtor's account number
    Importe,               // the amount, padded
    NombreOrdenante,       // the ordering party's name
    EntidadOrdenante,      // the ordering party's account: bank,
    OficinaOrdenante,      // branch,
    DCOrdenante,           // control digits
    NumeroCuentaOrdenante, // and account number
};

// How many texts a whole receipt prints: 18 with the due date, 17 without.
constexpr std::size_t textosPorRecibo(bool conFechaVto)
{
    return conFechaVto ? 18 : 17;
}

// Where the text of a box comes among the texts of its receipt, from 0. Without
// the due date the boxes after FechaVto move up by one (FechaVto has no place).
constexpr std::size_t posicionTexto(Casilla casilla, bool conFechaVto)
{
    const auto orden = static_cast<std::size_t>(casilla);
    return !conFechaVto && casilla > Casilla::FechaVto ? orden - 1 : orden;
}

// One text of a receipt: its box, what is printed and where its top-left
// corner goes, the vertical position counted from the receipt's origin. A
// text with a width is fitted into its box (the room of its box on the
// receipt picture from x on, see cajaTexto()); one without runs on as long as it is.
struct TextoRecibo
{
    Casilla casilla;
    QString texto;
    float x;
    float y;
    float ancho = 0.0f;
};

// The texts of one receipt in the order of their boxes (Casilla): 17, or 18
// for a file whose items carry a due date. When the amount is no number the texts
// stop before Importe, after the debtor's account number, and `completo` is
// false: the run prints those and then fails.
struct Recibo
{
    std::vector<TextoRecibo> textos;
    bool completo = true;
};

// The receipt of a returned item, with the values of its presenter and
// ordering party: 17 texts, or 18 with the due date. Where the item says so,
// each text keeps inside its box: an account in groups fills the bank,
// branch, control digits and account boxes, a whole one goes into the
// account box.
Recibo reciboDe(const returns::Devolucion& item, const returns::Presentador& presentador,
                const returns::Ordenante& ordenante, bool conFechaVto, const QLocale& locale);

// An amount in cents by the pattern "##,##0.00": thousands grouped, at least
// one whole digit and two decimals, with the locale's group and decimal
// separators ("1.234,50" in Spanish).
QString importeFormateado(std::int64_t centimos, const QLocale& locale);

// The amount as the receipt prints it: formatted, trimmed and padded with
// spaces on the left to kAnchoImporte characters.
QString importeRecibo(std::int64_t centimos, const QLocale& locale);

} // namespace printing

#endif
