#ifndef TOLVAN_RETURNS_NORMA_H
#define TOLVAN_RETURNS_NORMA_H

#include <optional>
#include <string>
#include <string_view>

// The norm of the returns file read last, "19" or "58", "SEPA" for a SEPA
// payment status report or "SEPA PLANO" for a flat SEPA returns or rejections
// file; empty before the first run. Each run sets it from
// its file's first line (or its XML root) and it keeps that value afterwards;
// a refused file leaves it as it was.
extern std::string sNorma;

namespace returns {

// sNorma of a SEPA returns file (pain.002).
inline constexpr const char* kNormaSepa = "SEPA";
// sNorma of a flat SEPA returns or rejections file (norms 19.14, 19.15, 19.44).
inline constexpr const char* kNormaSepaPlano = "SEPA PLANO";

// Tells the norm from characters 3-4 of a file's first line: "95" is a norm 58
// file, "90" a norm 19 file. Anything else, a short or empty line included,
// is refused (no value).
std::optional<std::string> recogniseNorma(std::string_view firstLine);

// True when the file's items carry a due date, laid out as in norm 58: a norm
// 58 file or a SEPA file of either kind. Every layout decision of norm 58 asks this.
inline bool llevaFechaVto()
{
    return sNorma == "58" || sNorma == kNormaSepa || sNorma == kNormaSepaPlano;
}

} // namespace returns

#endif
