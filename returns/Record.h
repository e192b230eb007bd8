#ifndef TOLVAN_RETURNS_RECORD_H
#define TOLVAN_RETURNS_RECORD_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The fixed-width records of a returns file and the values the runs take
// from them. A line is the record's bytes without its line end; positions
// count bytes from 1. A field that reaches past the end of a shorter line
// yields what the line holds from the field's first position on, or nothing.
namespace returns {

// Where a field lies in its record.
struct FieldPos
{
    int first;  // 1-based position of its first byte
    int length; // bytes
};

namespace pos {
// Every record
inline constexpr FieldPos TipoRegistro{1, 2};
inline constexpr FieldPos CodigoNorma{3, 2};
// Presenter header record ("51")
inline constexpr FieldPos FechaCabecera{17, 6};
inline constexpr FieldPos OficinaCabecera{93, 4};
// Ordering-party header record ("53")
inline constexpr FieldPos NombreOrdenante{29, 40};
inline constexpr FieldPos CuentaOrdenante{69, 20};
// Returned item record ("56")
inline constexpr FieldPos CodigoReferencia{17, 12};
inline constexpr FieldPos NombreTitular{29, 40};
inline constexpr FieldPos CuentaCorriente{69, 20};
inline constexpr FieldPos ImporteEnteros{89, 8};
inline constexpr FieldPos ImporteCentimos{97, 2};
inline constexpr FieldPos CodigoDevolucion{99, 6};
inline constexpr FieldPos ReferenciaInterna{105, 10};
inline constexpr FieldPos Concepto{115, 40};
inline constexpr FieldPos MotivoDevolucion{155, 1};
inline constexpr FieldPos FechaVto{156, 6};
// The four groups of an account field (CuentaCorriente, CuentaOrdenante, both
// at 69-88), at their positions in the line.
inline constexpr FieldPos Entidad{69, 4};
inline constexpr FieldPos Oficina{73, 4};
inline constexpr FieldPos DC{77, 2};
inline constexpr FieldPos NumeroCuenta{79, 10};
} // namespace pos

// The record kinds the runs tell apart by their first two bytes.
enum class RecordKind { Presentador, Ordenante, Devolucion, Otro };

RecordKind recordKind(std::string_view line);

// The bytes of a field exactly as they stand (untrimmed).
std::string_view field(std::string_view line, FieldPos at);

// The text without its leading and trailing spaces (nothing else removed).
std::string_view trimmed(std::string_view text);

// True when the text is one or more ASCII digits and nothing else.
inline bool allDigits(std::string_view text)
{
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// The value of a text of at most 18 ASCII digits (checked by the caller).
inline std::int64_t digitsValue(std::string_view digits)
{
    std::int64_t value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
    }
    return value;
}

// A field with its leading and trailing spaces removed.
inline std::string_view trimmedField(std::string_view line, FieldPos at)
{
    return trimmed(field(line, at));
}

// Return reasons: the code is the byte at 155, compared exactly. Each run
// words the reasons its own way; an unknown code, a blank or a missing byte
// gives the "unknown" text.
const char* motivoLibro(std::string_view line);
const char* motivoRecibo(std::string_view line);

// Account groups each trimmed and joined by "-", as the workbook shows them.
std::string cuentaLibro(std::string_view line);
// The same into `text`, whose storage is kept for the next item.
void cuentaLibro(std::string_view line, std::string& text);

// Entidad and Oficina of the item's account, untrimmed, joined by "  -  ",
// as the receipt shows them.
std::string entidadOficinaRecibo(std::string_view line);

// The due date of a norm 58 item: its three groups of two, each trimmed,
// joined by "/" in file order ("311204" gives "31/12/04").
std::string fechaVto(std::string_view line);
void fechaVto(std::string_view line, std::string& text);

// The presenter header's date: group 1, "/", group 2, "/20", group 3,
// untrimmed and unchecked ("311204" gives "31/12/2004").
std::string fechaCabecera(std::string_view line);

// The amount of an item as the workbook writes it: the whole part (trimmed)
// without leading zeros, a comma and the trimmed cents ("0000012345" gives
// "123,45"), cents that are no digits included ("00000001AB" gives "1,AB").
// No value when the whole part is blank or not all digits.
std::optional<std::string> importeTextoLibro(std::string_view line);
// The same into `text`; false (and `text` as it was) when there is no value.
bool importeTextoLibro(std::string_view line, std::string& text);

// The amount the workbook adds to its total, in cents: the trimmed whole part,
// a comma and the trimmed cents read as one decimal number. No value when that
// text is no number.
std::optional<std::int64_t> importeCentimosLibro(std::string_view line);

// The amount a receipt prints, in cents, from both parts untrimmed. The whole
// part may be padded with spaces on the left; the cents are two digits. No
// value for letters, a blank amount or a line that ends inside the amount.
std::optional<std::int64_t> importeCentimosRecibo(std::string_view line);

} // namespace returns

#endif
