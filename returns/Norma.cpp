/*
 * Derives the norm from a file's first line and returns it; sNorma itself is left for the caller
 * to set.
 */
#include "returns/Norma.h"

std::string sNorma;

namespace returns {

std::optional<std::string> recogniseNorma(std::string_view firstLine)
{
    if (firstLine.size() < 4) {
        return std::nullopt;
    }
    const std::string_view code = firstLine.substr(2, 2);
    if (code == "95") {
        return std::string("58");
    }
    if (code == "90") {
        return std::string("19");
    }
    return std::nullopt;
}

} // namespace returns
