#ifndef TOLVAN_RETURNS_WINDOWS1252_H
#define TOLVAN_RETURNS_WINDOWS1252_H

#include <QString>

#include <string_view>

namespace returns {

// Decodes bytes of the returns file as Windows-1252, the 8-bit character set
// of the office machines that write and read these files. Every byte maps to
// one character; the five bytes that the set leaves undefined map to the C1
// control of the same number, so nothing is ever lost.
QString fromWindows1252(std::string_view bytes);
// The same, decoded into `text`, reusing its storage when no one else holds
// it: for the many short texts of a file, decoded one after the other.
void fromWindows1252(std::string_view bytes, QString& text);

} // namespace returns

#endif
