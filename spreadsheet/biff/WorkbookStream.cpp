#include "spreadsheet/biff/WorkbookStream.h"

#include "spreadsheet/Workbook.h"
#include "spreadsheet/biff/RecordBuffer.h"
#include "spreadsheet/biff/SharedStrings.h"

#include <QLatin1StringView>

namespace spreadsheet::biff {

namespace {

constexpr std::uint16_t kBiff8 = 0x0600;
constexpr std::uint16_t kGlobalsSubstream = 0x0005;
constexpr std::uint16_t kWorksheetSubstream = 0x0010;
constexpr std::uint16_t kCodepageUtf16 = 1200;
constexpr std::uint16_t kAutomaticColour = 0x7FFF;
// The palette's entries start at colour number 8: colour index n is 7 + n.
constexpr std::uint16_t kPaletteBase = 7;
// Style XFs 0..14, then the default cell XF, then one cell XF per style.
constexpr std::uint16_t kStyleXfs = 15;
constexpr std::uint16_t kDefaultCellXf = 15;
// Font record 4 does not exist in BIFF: the first font of our own is 5.
constexpr std::uint16_t kFirstOwnFont = 5;
constexpr std::uint16_t kMergesPerRecord = 1026;

// Where the workbook's styles land: an XF number per style.
std::uint16_t xfForStyle(std::uint8_t style)
{
    return style == 0 ? kDefaultCellXf : std::uint16_t(kDefaultCellXf + style);
}

// BOF: BIFF8 and the kind of substream that follows.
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

// EOF: closes a substream.
void writeEof(RecordBuffer& out)
{
    out.begin(rec::Eof);
    out.end();
}

// WINDOW1: the workbook window, showing the first worksheet's tab, selected.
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

// FONT: Arial 10, bold or not, in a palette colour or automatic.
void writeFont(RecordBuffer& out, bool bold, std::uint8_t colorIndex)
{
    static const QLatin1StringView name("Arial");
    out.begin(rec::Font);
    out.u16(200); // height in twentieths of a point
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

// XF: a style XF (parent none) or a cell XF of the Normal style, General
// number format, bottom-aligned, no borders or fill.
void writeXf(RecordBuffer& out, std::uint16_t font, bool isStyle, std::uint8_t usedAttributes)
{
    out.begin(rec::Xf);
    out.u16(font);
    out.u16(0);                                 // number format: General
    out.u16(isStyle ? 0xFFF5 : 0x0001);         // locked; style XF with no parent, or parent XF 0
    out.u8(0x20);                               // general alignment, bottom
    out.u8(0);                                  // no rotation
    out.u8(0);                                  // no indent
    out.u8(std::uint8_t(usedAttributes << 2));  // attribute groups used
    out.u32(0);                                 // no borders
    out.u32(0);                                 // no border colours, no fill pattern
    out.u16(0x20C0);                            // fill colours: window text and background
    out.end();
}

// FONT, XF and STYLE records for the workbook's styles.
void writeFormats(RecordBuffer& out, const Workbook& book)
{
    for (int i = 0; i < 4; ++i) {
        writeFont(out, false, 0);
    }
    for (std::size_t s = 1; s < book.styles.size(); ++s) {
        writeFont(out, book.styles[s].bold, book.styles[s].colorIndex);
    }
    constexpr std::uint8_t kAllIgnored = 0x3D; // style XFs: all but the font left to the parent
    constexpr std::uint8_t kFontUsed = 0x02;   // cell XFs: own font
    writeXf(out, 0, true, 0);
    for (std::uint16_t i = 1; i < kStyleXfs; ++i) {
        writeXf(out, i <= 2 ? 1 : i <= 4 ? 2 : 0, true, kAllIgnored);
    }
    writeXf(out, 0, false, 0);
    for (std::size_t s = 1; s < book.styles.size(); ++s) {
        writeXf(out, std::uint16_t(kFirstOwnFont + s - 1), false, kFontUsed);
    }
    // STYLE: the built-in style Normal on XF 0.
    out.begin(rec::Style);
    out.u16(0x8000);
    out.u8(0);
    out.u8(0xFF);
    out.end();
}

// The shared string table: the workbook's texts as its pool holds them,
// each different text once, numbered as the cells refer to them; and the
// count of text cells.
SharedStrings sharedStrings(const Workbook& book)
{
    SharedStrings table{book.strings.count(), 0};
    for (const auto& sheet : book.sheets) {
        for (const auto& row : sheet->rows) {
            for (const Cell& c : row) {
                table.references += c.kind == CellKind::Text ? 1 : 0;
            }
        }
    }
    return table;
}

// One worksheet's substream: BOF, page set-up, column widths, DIMENSIONS,
// the cells row by row, WINDOW2, MERGEDCELLS, EOF.
void writeWorksheet(RecordBuffer& out, const Worksheet& sheet, bool first)
{
    writeBof(out, kWorksheetSubstream);

    // HCENTER, VCENTER: centring on the printed page.
    out.begin(rec::HCenter);
    out.u16(sheet.centerHorizontally ? 1 : 0);
    out.end();
    out.begin(rec::VCenter);
    out.u16(0);
    out.end();

    // DEFCOLWIDTH: 8 characters.
    out.begin(rec::DefColWidth);
    out.u16(8);
    out.end();

    // COLINFO: each run of columns of one width other than the default.
    for (int col = 0; col < kMaxColumns;) {
        const std::uint16_t width = sheet.widths[std::size_t(col)];
        int last = col;
        while (last + 1 < kMaxColumns && sheet.widths[std::size_t(last + 1)] == width) {
            ++last;
        }
        if (width != 0) {
            out.begin(rec::ColInfo);
            out.u16(std::uint16_t(col));
            out.u16(std::uint16_t(last));
            out.u16(width);
            out.u16(kDefaultCellXf);
            out.u16(0x0006); // width set, by the fit to the contents
            out.u16(0);
            out.end();
        }
        col = last + 1;
    }

    // DIMENSIONS: first used row, last used row + 1, first column, last column + 1.
    std::uint32_t firstRow = 0;
    std::uint32_t endRow = 0;
    std::uint16_t firstCol = 0;
    std::uint16_t endCol = 0;
    bool any = false;
    for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
        const auto& row = sheet.rows[r];
        if (row.empty()) {
            continue;
        }
        if (!any) {
            firstRow = std::uint32_t(r);
            firstCol = row.front().column;
            endCol = std::uint16_t(row.back().column + 1);
            any = true;
        }
        endRow = std::uint32_t(r + 1);
        firstCol = std::min(firstCol, row.front().column);
        endCol = std::max<std::uint16_t>(endCol, std::uint16_t(row.back().column + 1));
    }
    out.begin(rec::Dimensions);
    out.u32(firstRow);
    out.u32(endRow);
    out.u16(firstCol);
    out.u16(endCol);
    out.u16(0);
    out.end();

    // LABELSST, NUMBER, BLANK: the cells.
    for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
        for (const Cell& c : sheet.rows[r]) {
            switch (c.kind) {
            case CellKind::Text:
                out.begin(rec::LabelSst);
                out.u16(std::uint16_t(r));
                out.u16(c.column);
                out.u16(xfForStyle(c.style));
                out.u32(c.text);
                out.end();
                break;
            case CellKind::Number:
                out.begin(rec::Number);
                out.u16(std::uint16_t(r));
                out.u16(c.column);
                out.u16(xfForStyle(c.style));
                out.f64(c.number);
                out.end();
                break;
            case CellKind::Blank:
                out.begin(rec::Blank);
                out.u16(std::uint16_t(r));
                out.u16(c.column);
                out.u16(xfForStyle(c.style));
                out.end();
                break;
            }
        }
    }

    // WINDOW2: grid, headers, zeros and outline symbols shown; the first
    // worksheet is the selected and shown one.
    out.begin(rec::Window2);
    out.u16(first ? 0x06B6 : 0x00B6);
    out.u16(0);  // top row shown
    out.u16(0);  // left column shown
    out.u16(64); // grid line colour: automatic
    out.u16(0);
    out.u16(0); // zoom in page break preview: default
    out.u16(0); // zoom in normal view: default
    out.u32(0);
    out.end();

    // MERGEDCELLS: the merged areas, at most 1026 to a record.
    for (std::size_t i = 0; i < sheet.merged.size(); i += kMergesPerRecord) {
        const std::size_t n = std::min<std::size_t>(kMergesPerRecord, sheet.merged.size() - i);
        out.begin(rec::MergedCells);
        out.u16(std::uint16_t(n));
        for (std::size_t k = i; k < i + n; ++k) {
            const CellArea& a = sheet.merged[k];
            out.u16(std::uint16_t(a.firstRow));
            out.u16(std::uint16_t(a.lastRow));
            out.u16(std::uint16_t(a.firstColumn));
            out.u16(std::uint16_t(a.lastColumn));
        }
        out.end();
    }

    writeEof(out);
}

} // namespace

std::vector<RecordBuffer> workbookStream(const Workbook& book)
{
    const SharedStrings strings = sharedStrings(book);

    std::vector<RecordBuffer> pieces(book.sheets.size() + 1);
    RecordBuffer& globals = pieces.front();
    std::size_t textBytes = 0;
    for (std::uint32_t id = 0; id < strings.count; ++id) {
        textBytes += 3 + 2 * std::size_t(book.strings.text(id).size());
    }
    globals.reserve(4096 + textBytes + textBytes / kMaxRecordData * 5);
    writeBof(globals, kGlobalsSubstream);

    // CODEPAGE: texts are Unicode.
    globals.begin(rec::Codepage);
    globals.u16(kCodepageUtf16);
    globals.end();

    writeWindow1(globals);

    // DATEMODE: dates count from 1900. PRECISION: as stored.
    globals.begin(rec::DateMode);
    globals.u16(0);
    globals.end();
    globals.begin(rec::Precision);
    globals.u16(1);
    globals.end();

    writeFormats(globals, book);

    // BOUNDSHEET: one per worksheet, its stream offset filled in below.
    std::vector<std::size_t> offsetAt;
    for (const auto& sheet : book.sheets) {
        globals.begin(rec::BoundSheet);
        offsetAt.push_back(globals.size());
        globals.u32(0);
        globals.u8(0); // visible
        globals.u8(0); // worksheet
        const bool compressed = fitsInLatin1(sheet->name);
        globals.u8(std::uint8_t(sheet->name.size()));
        globals.u8(compressed ? 0 : 1);
        globals.chars(sheet->name, compressed);
        globals.end();
    }

    writeSharedStrings(globals, strings, book.strings);
    writeEof(globals);

    std::size_t offset = globals.size();
    for (std::size_t i = 0; i < book.sheets.size(); ++i) {
        globals.patch32(offsetAt[i], std::uint32_t(offset));
        RecordBuffer& sheet = pieces[i + 1];
        std::size_t cells = 0;
        for (const auto& row : book.sheets[i]->rows) {
            cells += row.size();
        }
        sheet.reserve(4096 + 18 * cells + 8 * book.sheets[i]->merged.size());
        writeWorksheet(sheet, *book.sheets[i], i == 0);
        offset += sheet.size();
    }
    return pieces;
}

} // namespace spreadsheet::biff
