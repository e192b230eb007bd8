#include "spreadsheet/ColumnWidth.h"

#include "spreadsheet/Workbook.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>

namespace spreadsheet {

namespace {

struct GlyphAdvance
{
    char16_t codePoint;
    std::uint16_t regular;
    std::uint16_t bold;
};

#include "spreadsheet/fonts/ArialMetrics.inc"

// 10 points at 96 dots per inch.
constexpr double kPixelsPerEm = 10.0 * 96.0 / 72.0;
// The digit zero of Arial 10 is 7 pixels wide: the unit of column widths.
constexpr int kDigitPixels = 7;
// Room that a cell leaves around its content.
constexpr int kCellMargin = 5;
constexpr int kMaxWidthChars = 255;

struct PixelTable
{
    std::uint8_t latin[2][256] = {};
    int fallback[2] = {};

    PixelTable()
    {
        for (int b = 0; b < 2; ++b) {
            std::fill(std::begin(latin[b]), std::end(latin[b]), 0);
        }
        for (const GlyphAdvance& g : kArialAdvances) {
            if (g.codePoint < 256) {
                latin[0][g.codePoint] = pixels(g.regular);
                latin[1][g.codePoint] = pixels(g.bold);
            }
            if (g.codePoint == u'0') {
                fallback[0] = pixels(g.regular);
                fallback[1] = pixels(g.bold);
            }
        }
    }
    static std::uint8_t pixels(int units)
    {
        return std::uint8_t(std::lround(units * kPixelsPerEm / kArialUnitsPerEm));
    }
    int width(char16_t c, bool bold) const
    {
        const int b = bold ? 1 : 0;
        if (c < 256) {
            return c < 0x20 ? 0 : latin[b][c];
        }
        const auto* end = std::end(kArialAdvances);
        const auto* it = std::lower_bound(std::begin(kArialAdvances), end, c,
                                          [](const GlyphAdvance& g, char16_t v) { return g.codePoint < v; });
        if (it != end && it->codePoint == c) {
            return pixels(bold ? it->bold : it->regular);
        }
        return fallback[b];
    }
};

const PixelTable& pixelTable()
{
    static const PixelTable table;
    return table;
}

// Removes the zeros at the end of the decimals, and the point if none is left.
void trimDecimals(std::string& s)
{
    if (s.find('.') == std::string::npos) {
        return;
    }
    while (!s.empty() && s.back() == '0') {
        s.pop_back();
    }
    if (!s.empty() && s.back() == '.') {
        s.pop_back();
    }
}

} // namespace

QString generalText(double value)
{
    if (!std::isfinite(value)) {
        return QStringLiteral("#NUM!");
    }
    if (value == 0) {
        return QStringLiteral("0");
    }
    constexpr int kMaxChars = 11;
    const double magnitude = std::fabs(value);
    const int room = kMaxChars - (value < 0 ? 1 : 0);
    std::string s;
    char buffer[64];
    const int intDigits = magnitude >= 1 ? int(std::floor(std::log10(magnitude))) + 1 : 1;
    if (intDigits <= room && magnitude >= 1e-9) {
        // Plain form: as many decimals as the width leaves.
        const int decimals = std::max(0, room - intDigits - 1);
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
        s = buffer;
        trimDecimals(s);
        if (s == "0" || s == "-0") {
            s.clear(); // too small for the plain form
        }
    }
    if (s.empty()) {
        std::snprintf(buffer, sizeof buffer, "%.5E", value);
        std::string mantissa(buffer, std::strchr(buffer, 'E'));
        trimDecimals(mantissa);
        int exponent = std::atoi(std::strchr(buffer, 'E') + 1);
        std::snprintf(buffer, sizeof buffer, "%sE%c%02d", mantissa.c_str(), exponent < 0 ? '-' : '+',
                      std::abs(exponent));
        s = buffer;
    }
    std::replace(s.begin(), s.end(), '.', ',');
    return QString::fromLatin1(s);
}

int textPixels(QStringView text, bool bold)
{
    const PixelTable& table = pixelTable();
    int widest = 0;
    int line = 0;
    for (const QChar c : text) {
        if (c == u'\n') {
            widest = std::max(widest, line);
            line = 0;
            continue;
        }
        line += table.width(c.unicode(), bold);
    }
    return std::max(widest, line);
}

std::uint16_t widthForPixels(int pixels)
{
    const int units = (pixels + kCellMargin) * 256 / kDigitPixels;
    return std::uint16_t(std::min(units, kMaxWidthChars * 256));
}

void autofitColumns(Worksheet& sheet, const StringPool& strings, const bool* boldStyles, int first,
                    int last)
{
    std::vector<int> widest(std::size_t(last - first + 1), -1);
    for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
        for (const Cell& c : sheet.rows[r]) {
            if (c.column < first || c.column > last || c.kind == CellKind::Blank) {
                continue;
            }
            const bool inMerge = std::any_of(sheet.merged.begin(), sheet.merged.end(),
                                             [&](const CellArea& a) { return a.contains(int(r), c.column); });
            if (inMerge) {
                continue;
            }
            const bool bold = boldStyles[c.style];
            const int px = c.kind == CellKind::Text ? textPixels(strings.text(c.text), bold)
                                                    : textPixels(generalText(c.number), bold);
            int& w = widest[std::size_t(c.column - first)];
            w = std::max(w, px);
        }
    }
    for (int col = first; col <= last; ++col) {
        const int w = widest[std::size_t(col - first)];
        sheet.widths[std::size_t(col)] = w < 0 ? 0 : widthForPixels(w);
    }
}

} // namespace spreadsheet
