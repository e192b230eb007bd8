#include "returns/Windows1252.h"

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
void fromWindows1252(std::string_view bytes, QString& text)
{
    text.resize(static_cast<qsizetype>(bytes.size()));
    QChar* out = text.data();
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        *out++ = (byte >= 0x80 && byte < 0xA0) ? QChar(kHigh[byte - 0x80]) : QChar(byte);
    }
}

} // namespace returns
