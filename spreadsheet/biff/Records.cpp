#include "spreadsheet/biff/Records.h"

#include "spreadsheet/biff/RecordBuffer.h"

#include <QLatin1StringView>

#include <cmath>
#include <cstring>

namespace spreadsheet::biff {

namespace {

constexpr std::uint16_t kBiff8 = 0x0600;
constexpr std::uint16_t kDefaultRowHeight = 255; // twentieths of a point
constexpr std::uint16_t kCountrySpain = 34;

} // namespace

void writeBof(RecordBuffer& out, std::uint16_t kind)
{
    out.begin(rec::Bof);
    out.u16(kBiff8);
    out.u16(kind);
    out.u16(0x0DBB); // build
    out.u16(0x07CC); // year
    out.u32(0);      // file history flags
    out.u32(0x0006); // lowest BIFF version that can read it
    out.end();
}

void writeEof(RecordBuffer& out)
{
    writeEmptyRecord(out, rec::Eof);
}

void writeU16Record(RecordBuffer& out, std::uint16_t type, std::uint16_t value)
{
    out.begin(type);
    out.u16(value);
    out.end();
}

void writeEmptyRecord(RecordBuffer& out, std::uint16_t type)
{
    out.begin(type);
    out.end();
}

void writeWriteAccess(RecordBuffer& out, QStringView user)
{
    constexpr std::size_t kSize = 112;
    const bool compressed = fitsInLatin1(user);
    out.begin(rec::WriteAccess);
    out.u16(std::uint16_t(user.size()));
    out.u8(compressed ? 0 : 1);
    out.chars(user, compressed);
    while (out.recordLength() < kSize) {
        out.u8(' ');
    }
    out.end();
}

void writeWindow1(RecordBuffer& out)
{
    out.begin(rec::Window1);
    out.u16(360);    // left, in twips
    out.u16(270);    // top
    out.u16(14940);  // width
    out.u16(9150);   // height
    out.u16(0x0038); // horizontal and vertical scroll bars, sheet tabs shown
    out.u16(0);      // active sheet
    out.u16(0);      // first tab shown
    out.u16(1);      // tabs selected
    out.u16(600);    // tab bar width ratio, per mille
    out.end();
}

void writeFont(RecordBuffer& out, bool bold, std::uint8_t colorIndex)
{
    static const QLatin1StringView name("Arial");
    out.begin(rec::Font);
    out.u16(200);               // height in twentieths of a point
    out.u16(bold ? 0x0001 : 0); // bold (repeated in the weight), not italic or struck out
    out.u16(colorIndex == 0 ? kAutomaticColour : std::uint16_t(kPaletteBase + colorIndex));
    out.u16(bold ? 700 : 400);
    out.u16(0); // no super- or subscript
    out.u8(0);  // no underline
    out.u8(2);  // family: Swiss
    out.u8(0);  // character set: ANSI
    out.u8(0);
    out.u8(std::uint8_t(name.size()));
    out.u8(0); // compressed characters
    for (char c : name) {
        out.u8(std::uint8_t(c));
    }
    out.end();
}

void writeFormat(RecordBuffer& out, std::uint16_t index, QStringView code)
{
    const bool compressed = fitsInLatin1(code);
    out.begin(rec::Format);
    out.u16(index);
    out.u16(std::uint16_t(code.size()));
    out.u8(compressed ? 0 : 1);
    out.chars(code, compressed);
    out.end();
}

void writeXf(RecordBuffer& out, std::uint16_t font, bool isStyle, std::uint8_t usedAttributes,
             std::uint16_t numberFormat)
{
    out.begin(rec::Xf);
    out.u16(font);
    out.u16(numberFormat);
    out.u16(isStyle ? 0xFFF5 : 0x0001);        // locked; style XF with no parent, or parent XF 0
    out.u8(0x20);                              // general alignment, bottom
    out.u8(0);                                 // no rotation
    out.u8(0);                                 // no indent
    out.u8(std::uint8_t(usedAttributes << 2)); // attribute groups used
    out.u32(0);                                // no borders
    out.u32(0);                                // no border colours, no fill pattern
    out.u16(0x20C0);                           // fill colours: window text and background
    out.end();
}

void writeNormalStyle(RecordBuffer& out)
{
    out.begin(rec::Style);
    out.u16(0x8000); // built-in style on XF 0
    out.u8(0);       // Normal
    out.u8(0xFF);    // no outline level
    out.end();
}

std::size_t writeBoundSheet(RecordBuffer& out, QStringView name, std::uint32_t offset)
{
    out.begin(rec::BoundSheet);
    const std::size_t at = out.size();
    out.u32(offset);
    out.u8(0); // visible
    out.u8(0); // worksheet
    const bool compressed = fitsInLatin1(name);
    out.u8(std::uint8_t(name.size()));
    out.u8(compressed ? 0 : 1);
    out.chars(name, compressed);
    out.end();
    return at;
}

void writeCountry(RecordBuffer& out)
{
    out.begin(rec::Country);
    out.u16(kCountrySpain);
    out.u16(kCountrySpain);
    out.end();
}

void writeOwnSupBook(RecordBuffer& out, std::uint16_t sheets)
{
    out.begin(rec::SupBook);
    out.u16(sheets);
    out.u16(0x0401); // marks the workbook itself, not a book elsewhere
    out.end();
}

void writeExternSheet(RecordBuffer& out, std::span<const std::uint16_t> sheets)
{
    constexpr std::size_t kReference = 6;
    out.begin(rec::ExternSheet);
    out.u16(std::uint16_t(sheets.size()));
    for (const std::uint16_t sheet : sheets) {
        if (out.recordLength() + kReference > kMaxRecordData) {
            out.end();
            out.begin(rec::Continue);
        }
        out.u16(0);     // the first SUPBOOK: this workbook
        out.u16(sheet); // first worksheet of the reference
        out.u16(sheet); // and last
    }
    out.end();
}

void writePrintTitles(RecordBuffer& out, std::uint16_t sheet, std::uint16_t ref, std::uint16_t firstRow,
                      std::uint16_t lastRow)
{
    constexpr std::uint8_t kPrintTitles = 0x07;
    constexpr std::uint8_t kArea3d = 0x3B; // a 3D area, reference class
    constexpr std::uint16_t kFormulaSize = 11;
    out.begin(rec::Name);
    out.u16(0x0020); // built-in name
    out.u8(0);       // no keyboard shortcut
    out.u8(1);       // name length: the one built-in code
    out.u16(kFormulaSize);
    out.u16(0);
    out.u16(std::uint16_t(sheet + 1)); // local to the worksheet, counted from 1
    out.u8(0);                         // no menu, description, help or status texts
    out.u8(0);
    out.u8(0);
    out.u8(0);
    out.u8(0); // the name's characters, one byte each:
    out.u8(kPrintTitles);
    out.u8(kArea3d);
    out.u16(ref);
    out.u16(firstRow);
    out.u16(lastRow);
    out.u16(0);      // first column, absolute
    out.u16(0x00FF); // last column, absolute
    out.end();
}

void writeIndex(RecordBuffer& out, std::uint32_t firstRow, std::uint32_t endRow, std::uint32_t defColWidthAt,
                std::span<const std::uint32_t> dbCells)
{
    out.begin(rec::Index);
    out.u32(0);
    out.u32(firstRow);
    out.u32(endRow);
    out.u32(defColWidthAt);
    for (const std::uint32_t at : dbCells) {
        out.u32(at);
    }
    out.end();
}

void writeDelta(RecordBuffer& out, double delta)
{
    out.begin(rec::Delta);
    out.f64(delta);
    out.end();
}

void writeGuts(RecordBuffer& out)
{
    out.begin(rec::Guts);
    out.u16(0); // width of the row outline area
    out.u16(0); // height of the column outline area
    out.u16(0); // row outline levels
    out.u16(0); // column outline levels
    out.end();
}

void writeDefaultRowHeight(RecordBuffer& out)
{
    out.begin(rec::DefaultRowHeight);
    out.u16(0); // height matches the default font, rows not hidden
    out.u16(kDefaultRowHeight);
    out.end();
}

void writeSetup(RecordBuffer& out, const PageSetup& page)
{
    constexpr std::uint16_t kPortrait = 0x0002;
    out.begin(rec::Setup);
    out.u16(9);                 // paper: A4
    out.u16(page.zoom);         // scale, per cent
    out.u16(1);                 // first page number
    out.u16(page.fitPagesWide); // pages wide when fitting, 0 as many as needed
    out.u16(page.fitPagesTall); // pages tall when fitting
    // Pages down then across; paper, scale, orientation, resolution and
    // copies valid (neither "not initialised" bit set).
    out.u16(page.landscape ? 0 : kPortrait);
    out.u16(600); // horizontal resolution, dots per inch
    out.u16(600); // vertical resolution
    out.f64(0.5); // header margin, inches
    out.f64(0.5); // footer margin
    out.u16(1);   // copies
    out.end();
}

void writeWsBool(RecordBuffer& out, bool fitToPages)
{
    constexpr std::uint16_t kFitToPages = 0x0100;
    // Page breaks shown (0x0001), summaries below (0x0040) and right
    // (0x0080), outline symbols shown (0x0400).
    writeU16Record(out, rec::WsBool, std::uint16_t(0x04C1 | (fitToPages ? kFitToPages : 0)));
}

void writeColInfo(RecordBuffer& out, std::uint16_t first, std::uint16_t last, std::uint16_t width, std::uint16_t xf)
{
    out.begin(rec::ColInfo);
    out.u16(first);
    out.u16(last);
    out.u16(width);
    out.u16(xf);
    out.u16(0x0006); // width set by hand (0x02) and by the fit to the contents (0x04)
    out.u16(0);
    out.end();
}

void writeDimensions(RecordBuffer& out, std::uint32_t firstRow, std::uint32_t endRow, std::uint16_t firstCol,
                     std::uint16_t endCol)
{
    out.begin(rec::Dimensions);
    out.u32(firstRow);
    out.u32(endRow);
    out.u16(firstCol);
    out.u16(endCol);
    out.u16(0);
    out.end();
}

void writeRow(RecordBuffer& out, std::uint16_t row, std::uint16_t firstCol, std::uint16_t endCol)
{
    std::uint8_t* p = out.fixed(rec::Row, 16);
    RecordBuffer::put16(p, row);
    RecordBuffer::put16(p + 2, firstCol);
    RecordBuffer::put16(p + 4, endCol);
    RecordBuffer::put16(p + 6, kDefaultRowHeight);
    RecordBuffer::put16(p + 8, 0);       // reserved
    RecordBuffer::put16(p + 10, 0);      // unused
    RecordBuffer::put16(p + 12, 0x0100); // no outline, not hidden, height of the default font
    RecordBuffer::put16(p + 14, 0x000F); // default cell XF (unused: the row has no format of its own)
}

void writeDbCell(RecordBuffer& out, std::uint32_t toFirstRow, std::span<const std::uint16_t> cellOffsets)
{
    out.begin(rec::DbCell);
    out.u32(toFirstRow);
    for (const std::uint16_t at : cellOffsets) {
        out.u16(at);
    }
    out.end();
}

void writeRk(RecordBuffer& out, std::uint16_t row, std::uint16_t col, std::uint16_t xf, std::uint32_t rk)
{
    RecordBuffer::put32(cellRecord(out, rec::Rk, 10, row, col, xf), rk);
}

void writeNumber(RecordBuffer& out, std::uint16_t row, std::uint16_t col, std::uint16_t xf, double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    std::uint8_t* p = cellRecord(out, rec::Number, 14, row, col, xf);
    RecordBuffer::put32(p, std::uint32_t(bits));
    RecordBuffer::put32(p + 4, std::uint32_t(bits >> 32));
}

void writeBlank(RecordBuffer& out, std::uint16_t row, std::uint16_t col, std::uint16_t xf)
{
    cellRecord(out, rec::Blank, 6, row, col, xf);
}

namespace {

constexpr std::int64_t kRkIntMin = -(std::int64_t(1) << 29);
constexpr std::int64_t kRkIntMax = (std::int64_t(1) << 29) - 1;
constexpr std::uint32_t kRkTimes100 = 0x01;
constexpr std::uint32_t kRkInteger = 0x02;

// `v` as a 30-bit RK integer or the top 30 bits of its double, when either
// holds it exactly.
std::optional<std::uint32_t> rkPlain(double v)
{
    if (v == std::floor(v) && v >= double(kRkIntMin) && v <= double(kRkIntMax)) {
        return (std::uint32_t(std::int32_t(v)) << 2) | kRkInteger;
    }
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    if ((bits & 0x3FFFFFFFFULL) == 0) {
        return std::uint32_t(bits >> 32);
    }
    return std::nullopt;
}

// The number that the RK value `rk` stands for, as a reader decodes it.
double rkDecoded(std::uint32_t rk)
{
    double v;
    if (rk & kRkInteger) {
        v = double(std::int32_t(rk) >> 2);
    } else {
        const std::uint64_t bits = std::uint64_t(rk & ~3U) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & kRkTimes100) ? v / 100 : v;
}

} // namespace

std::optional<std::uint32_t> rkValue(double value)
{
    if (value == 0 && std::signbit(value)) {
        return std::nullopt; // the integer form would give +0 back
    }
    if (const auto rk = rkPlain(value)) {
        return rk;
    }
    const double hundred = std::round(value * 100);
    if (std::fabs(hundred) < 1e15) {
        if (const auto rk = rkPlain(hundred)) {
            const std::uint32_t scaled = *rk | kRkTimes100;
            if (rkDecoded(scaled) == value) {
                return scaled;
            }
        }
    }
    return std::nullopt;
}

void writeWindow2(RecordBuffer& out, bool selected)
{
    out.begin(rec::Window2);
    out.u16(selected ? 0x06B6 : 0x00B6);
    out.u16(0);  // top row shown
    out.u16(0);  // left column shown
    out.u16(64); // grid line colour: automatic
    out.u16(0);
    out.u16(0); // zoom in page break preview: default
    out.u16(0); // zoom in normal view: default
    out.u32(0);
    out.end();
}

void writeSelection(RecordBuffer& out)
{
    out.begin(rec::Selection);
    out.u8(3);  // the only pane: top left
    out.u16(0); // active cell: row
    out.u16(0); // and column
    out.u16(0); // the active cell's area among those below
    out.u16(1); // one area:
    out.u16(0); // first row
    out.u16(0); // last row
    out.u8(0);  // first column
    out.u8(0);  // last column
    out.end();
}

void writeMergedCells(RecordBuffer& out, std::span<const CellArea> areas)
{
    out.begin(rec::MergedCells);
    out.u16(std::uint16_t(areas.size()));
    for (const CellArea& a : areas) {
        out.u16(std::uint16_t(a.firstRow));
        out.u16(std::uint16_t(a.lastRow));
        out.u16(std::uint16_t(a.firstColumn));
        out.u16(std::uint16_t(a.lastColumn));
    }
    out.end();
}

} // namespace spreadsheet::biff
