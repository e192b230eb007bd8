#include "returns/Windows1252.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace returns {

namespace {
// Characters of bytes 0x80-0x9F; the rest of the set is Latin-1.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
} // namespace

QString fromWindows1252(std::string_view bytes)
{
    QString text;
    fromWindows1252(bytes, text);
    return text;
}

// Resizing and writing through data() make the text its own first if a
// copy handed out earlier still shares it, so that copy never changes.
// Eight bytes at a time while none is above 0x7F (ASCII is its own UTF-16
// code unit, so each byte only widens), then four; a group with a byte
// above it goes byte by byte.
void fromWindows1252(std::string_view bytes, QString& text)
{
    const std::size_t n = bytes.size();
    if (text.size() != static_cast<qsizetype>(n) || !text.isDetached()) {
        text.resize(static_cast<qsizetype>(n));
    }
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const char* in = bytes.data();
    const auto one = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte >= 0x80 && byte < 0xA0) ? kHigh[byte - 0x80] : char16_t(byte);
    };
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t group;
        std::memcpy(&group, in + i, sizeof group);
        if (std::endian::native == std::endian::little && (group & 0x8080808080808080ull) == 0) {
            // Each byte spread to two, low byte first as in memory.
            const auto widen = [](std::uint64_t four) {
                four = (four | (four << 16)) & 0x0000FFFF0000FFFFull;
                return (four | (four << 8)) & 0x00FF00FF00FF00FFull;
            };
            const std::uint64_t units[2] = {widen(group & 0xFFFFFFFFull), widen(group >> 32)};
            std::memcpy(out + i, units, sizeof units);
        } else {
            for (std::size_t k = 0; k < 8; ++k) {
                out[i + k] = one(in[i + k]);
            }
        }
    }
    // The last few bytes four at a time too, when they are ASCII.
    if (i + 4 <= n) {
        std::uint32_t group;
        std::memcpy(&group, in + i, sizeof group);
        if (std::endian::native == std::endian::little && (group & 0x80808080u) == 0) {
            std::uint64_t four = group;
            four = (four | (four << 16)) & 0x0000FFFF0000FFFFull;
            four = (four | (four << 8)) & 0x00FF00FF00FF00FFull;
            std::memcpy(out + i, &four, sizeof four);
            i += 4;
        }
    }
    for (; i < n; ++i) {
        out[i] = one(in[i]);
    }
}

} // namespace returns
