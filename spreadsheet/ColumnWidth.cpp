#include "spreadsheet/ColumnWidth.h"

#include "spreadsheet/Workbook.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <optional>
#include <string>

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
// The digit zero of Arial 10 shows 7 pixels wide on the application's
// screen: the unit of column widths.
constexpr int kDigitPixels = 7;
// Room that a fitted column leaves around its content: the cell's margins
// and its grid line.
constexpr int kCellMargin = 5;
constexpr int kMaxWidthChars = 255;

// Advance widths in font units of the characters below U+0100, regular and
// bold; the others are looked up in the table itself.
struct AdvanceTable
{
    std::uint16_t latin[2][256] = {};
    std::uint16_t fallback[2] = {};

    AdvanceTable()
    {
        for (const GlyphAdvance& g : kArialAdvances) {
            if (g.codePoint < 256) {
                latin[0][g.codePoint] = g.regular;
                latin[1][g.codePoint] = g.bold;
            }
            if (g.codePoint == u'0') {
                fallback[0] = g.regular;
                fallback[1] = g.bold;
            }
        }
        for (int b = 0; b < 2; ++b) {
            for (int c = 0; c < 0x20; ++c) {
                latin[b][c] = 0; // control characters take no room
            }
        }
    }
    std::uint16_t units(char16_t c, bool bold) const
    {
        const int b = bold ? 1 : 0;
        if (c < 256) {
            return latin[b][c];
        }
        const auto* end = std::end(kArialAdvances);
        const auto* it = std::lower_bound(std::begin(kArialAdvances), end, c,
                                          [](const GlyphAdvance& g, char16_t v) { return g.codePoint < v; });
        if (it != end && it->codePoint == c) {
            return bold ? it->bold : it->regular;
        }
        return fallback[b];
    }
};

const AdvanceTable& advanceTable()
{
    static const AdvanceTable table;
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

namespace {

// The decimals and the grouping of a code of the kind "#,##0.00": a run of
// "#", "0" and "," then, optionally, "." and zeros. None for other codes.
struct GroupedFormat
{
    int decimals = 0;
    bool grouped = false;
};

std::optional<GroupedFormat> groupedFormat(QStringView code)
{
    GroupedFormat f;
    qsizetype i = 0;
    bool digit = false;
    for (; i < code.size() && code[i] != u'.'; ++i) {
        const QChar c = code[i];
        if (c == u',') {
            f.grouped = true;
        } else if (c == u'0' || c == u'#') {
            digit = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digit) {
        return std::nullopt;
    }
    if (i < code.size()) {
        for (++i; i < code.size(); ++i) {
            if (code[i] != u'0') {
                return std::nullopt;
            }
            ++f.decimals;
        }
    }
    return f;
}

} // namespace

QString numberText(double value, QStringView code)
{
    const std::optional<GroupedFormat> f = groupedFormat(code);
    if (!f || !std::isfinite(value) || std::fabs(value) >= 1e15 || f->decimals > 15) {
        return generalText(value);
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", f->decimals, std::fabs(value));
    const std::string plain = buffer;
    const std::size_t point = plain.find('.');
    const std::string whole = plain.substr(0, point);
    QString out;
    const bool negative = value < 0 && plain.find_first_not_of("0.") != std::string::npos;
    if (negative) {
        out += u'-';
    }
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (f->grouped && i > 0 && (whole.size() - i) % 3 == 0) {
            out += u'.';
        }
        out += QLatin1Char(whole[i]);
    }
    if (point != std::string::npos) {
        out += u',';
        out += QLatin1StringView(plain.substr(point + 1));
    }
    return out;
}

namespace {

// Pixels of a width in font units.
double pixelsOf(std::int64_t units)
{
    return double(units) * kPixelsPerEm / kArialUnitsPerEm;
}

// Font units of the widest line of `text`.
std::int64_t textUnits(QStringView text, bool bold)
{
    const AdvanceTable& table = advanceTable();
    const std::uint16_t* latin = table.latin[bold ? 1 : 0];
    // Whole font units are added up, so that nothing is rounded before the end.
    std::int64_t widest = 0;
    std::int64_t line = 0;
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == u'\n') {
            widest = std::max(widest, line);
            line = 0;
        } else {
            line += c < 256 ? latin[c] : table.units(c, bold);
        }
    }
    return std::max(widest, line);
}

// Pixels of the pool's text `id`, measured once.
double poolTextPixels(const StringPool& strings, TextWidths& known, std::uint32_t id, bool bold)
{
    // Each table grows only as far as the texts measured in its font: the
    // bold one holds the headings and the total lines, not every text.
    std::vector<std::uint32_t>& units = known.units[bold ? 1 : 0];
    if (id >= units.size()) {
        units.resize(strings.count(), 0);
    }
    if (units[id] != 0) {
        return pixelsOf(std::int64_t(units[id]) - 1);
    }
    const std::int64_t measured = textUnits(strings.text(id), bold);
    if (measured < std::int64_t(UINT32_MAX)) {
        units[id] = std::uint32_t(measured + 1);
    }
    return pixelsOf(measured);
}

} // namespace

double textPixels(QStringView text, bool bold)
{
    return pixelsOf(textUnits(text, bold));
}

std::uint16_t widthForPixels(double pixels)
{
    const double whole = std::ceil(pixels - 1e-9); // the text's last pixel counts whole
    const double units = (std::min(whole, double(kMaxWidthChars * kDigitPixels)) + kCellMargin) * 256 / kDigitPixels;
    return std::uint16_t(std::min(int(units), kMaxWidthChars * 256));
}

void autofitColumns(Worksheet& sheet, const StringPool& strings, TextWidths& known, std::span<const CellStyle> styles,
                    std::span<const QString> numberFormats, int first, int last)
{
    std::vector<double> widest(std::size_t(last - first + 1), -1);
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
            const CellStyle& style = styles[c.style];
            const bool bold = style.bold;
            double px;
            if (c.kind == CellKind::Text) {
                px = poolTextPixels(strings, known, c.text, bold);
            } else if (style.numberFormat == 0 || style.numberFormat > numberFormats.size()) {
                px = textPixels(generalText(c.number), bold);
            } else {
                px = textPixels(numberText(c.number, numberFormats[style.numberFormat - 1]), bold);
            }
            double& w = widest[std::size_t(c.column - first)];
            w = std::max(w, px);
        }
    }
    for (int col = first; col <= last; ++col) {
        const double w = widest[std::size_t(col - first)];
        sheet.widths[std::size_t(col)] = w < 0 ? 0 : widthForPixels(w);
    }
}

} // namespace spreadsheet
