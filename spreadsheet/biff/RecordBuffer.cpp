/*
 * Packs UTF-16 text into a record's bytes, and tells beforehand whether one byte per character is
 * enough. A caller should have fitsInLatin1 hold before asking chars for compressed text. Both
 * take four units at a time and finish the last zero to three singly.
 */
#include "spreadsheet/biff/RecordBuffer.h"

#include <bit>

namespace spreadsheet::biff {

void RecordBuffer::chars(QStringView s, bool compressed)
{
    const std::size_t n = std::size_t(s.size());
    std::uint8_t* p = room(compressed ? n : 2 * n);
    const char16_t* from = reinterpret_cast<const char16_t*>(s.utf16());
    if (compressed) {
        // Four units at a time: the low byte of each, packed together.
        std::size_t i = 0;
        for (; i + 4 <= n; i += 4) {
            std::uint64_t four;
            std::memcpy(&four, from + i, sizeof four);
            if constexpr (std::endian::native == std::endian::little) {
                // Closes the gaps in two steps: 0x0044004300420041 ("ABCD") becomes
                // 0x0000444300004241, then 0x44434241, stored as 41 42 43 44. A high byte that is
                // not zero would spill into its neighbour.
                four = (four | (four >> 8)) & 0x0000FFFF0000FFFFull;
                four = (four | (four >> 16)) & 0x00000000FFFFFFFFull;
                const auto bytes = std::uint32_t(four);
                std::memcpy(p + i, &bytes, sizeof bytes);
            } else {
                for (std::size_t k = 0; k < 4; ++k) {
                    p[i + k] = std::uint8_t(from[i + k]);
                }
            }
        }
        for (; i < n; ++i) {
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
    const char16_t* units = reinterpret_cast<const char16_t*>(s.utf16());
    const std::size_t n = std::size_t(s.size());
    std::size_t i = 0;
    // Four units at a time: none may have a bit set in its high byte.
    for (; i + 4 <= n; i += 4) {
        std::uint64_t four;
        std::memcpy(&four, units + i, sizeof four);
        // Each unit keeps its high byte at the top of its own 16 bits, so the mask suits either
        // byte order.
        if ((four & 0xFF00FF00FF00FF00ull) != 0) {
            return false;
        }
    }
    for (; i < n; ++i) {
        if (units[i] > 0xFF) {
            return false;
        }
    }
    return true;
}

} // namespace spreadsheet::biff
