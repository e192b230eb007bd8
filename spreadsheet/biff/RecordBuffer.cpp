#include "spreadsheet/biff/RecordBuffer.h"

namespace spreadsheet::biff {

void RecordBuffer::chars(QStringView s, bool compressed)
{
    const std::size_t n = std::size_t(s.size());
    std::uint8_t* p = room(compressed ? n : 2 * n);
    const char16_t* from = reinterpret_cast<const char16_t*>(s.utf16());
    if (compressed) {
        for (std::size_t i = 0; i < n; ++i) {
            p[i] = std::uint8_t(from[i]);
        }
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            p[2 * i] = std::uint8_t(from[i]);
            p[2 * i + 1] = std::uint8_t(from[i] >> 8);
        }
    }
}

bool fitsInLatin1(QStringView s)
{
    for (const QChar c : s) {
        if (c.unicode() > 0xFF) {
            return false;
        }
    }
    return true;
}

} // namespace spreadsheet::biff
