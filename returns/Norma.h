#ifndef TOLVAN_RETURNS_NORMA_H
#define TOLVAN_RETURNS_NORMA_H

#include <optional>
#include <string>
#include <string_view>

// The norm of the returns file read last, "19" or "58"; empty before the
// first run. Each run sets it from its file's first line and it keeps that
// value afterwards; a refused file leaves it as it was.
extern std::string sNorma;

namespace returns {

// Tells the norm from characters 3-4 of a file's first line: "95" is a norm 58
// file, "90" a norm 19 file. Anything else, a short or empty line included,
// is refused (no value).
std::optional<std::string> recogniseNorma(std::string_view firstLine);

// True when the file being read is a norm 58 file, the one with due dates.
inline bool isNorma58() { return sNorma == "58"; }

} // namespace returns

#endif
