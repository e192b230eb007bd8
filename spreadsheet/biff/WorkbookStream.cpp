#include "spreadsheet/biff/WorkbookStream.h"

#include "spreadsheet/Workbook.h"
#include "spreadsheet/biff/RecordBuffer.h"
#include "spreadsheet/biff/Records.h"
#include "spreadsheet/biff/SharedStrings.h"

#include <algorithm>

namespace spreadsheet::biff {

namespace {

constexpr std::uint16_t kCodepageUtf16 = 1200;
// Style XFs 0..14, then the default cell XF, then one cell XF per style.
constexpr std::uint16_t kStyleXfs = 15;
constexpr std::uint16_t kDefaultCellXf = 15;
// Font record 4 does not exist in BIFF: the first font of our own is 5.
constexpr std::uint16_t kFirstOwnFont = 5;
// The number of the workbook's first number format of its own.
constexpr std::uint16_t kFirstOwnNumberFormat = 164;
// Built-in function groups, as the application counts them.
constexpr std::uint16_t kFunctionGroups = 14;
// A ROW record, header and data.
constexpr std::size_t kRowRecord = 20;

// Where the workbook's styles land: an XF number per style.
std::uint16_t xfForStyle(std::uint8_t style)
{
    return style == 0 ? kDefaultCellXf : std::uint16_t(kDefaultCellXf + style);
}

// FONT, FORMAT, XF and STYLE records for the workbook's styles.
void writeFormats(RecordBuffer& out, const Workbook& book)
{
    for (int i = 0; i < 4; ++i) {
        writeFont(out, false, 0);
    }
    for (std::size_t s = 1; s < book.styles.size(); ++s) {
        writeFont(out, book.styles[s].bold, book.styles[s].colorIndex);
    }
    for (std::size_t f = 0; f < book.numberFormats.size(); ++f) {
        writeFormat(out, std::uint16_t(kFirstOwnNumberFormat + f), book.numberFormats[f]);
    }
    constexpr std::uint8_t kAllIgnored = 0x3D; // style XFs: all but the font left to the parent
    constexpr std::uint8_t kFontUsed = 0x02;   // cell XFs: own font
    constexpr std::uint8_t kNumberUsed = 0x01; // and own number format
    writeXf(out, 0, true, 0);
    for (std::uint16_t i = 1; i < kStyleXfs; ++i) {
        writeXf(out, i <= 2 ? 1 : i <= 4 ? 2 : 0, true, kAllIgnored);
    }
    writeXf(out, 0, false, 0);
    for (std::size_t s = 1; s < book.styles.size(); ++s) {
        const std::uint8_t format = book.styles[s].numberFormat;
        writeXf(out, std::uint16_t(kFirstOwnFont + s - 1), false,
                std::uint8_t(kFontUsed | (format != 0 ? kNumberUsed : 0)),
                format != 0 ? std::uint16_t(kFirstOwnNumberFormat + format - 1) : 0);
    }
    writeNormalStyle(out);
}

// The link table of the workbook's names, when a worksheet repeats rows on
// its printed pages: SUPBOOK (the workbook itself), EXTERNSHEET with one
// reference per such worksheet, and a Print_Titles NAME for each.
void writeNames(RecordBuffer& out, const Workbook& book)
{
    std::vector<std::uint16_t> titled;
    for (std::size_t i = 0; i < book.sheets.size(); ++i) {
        if (book.sheets[i]->page.hasTitleRows()) {
            titled.push_back(std::uint16_t(i));
        }
    }
    if (titled.empty()) {
        return;
    }
    writeOwnSupBook(out, std::uint16_t(book.sheets.size()));
    writeExternSheet(out, titled);
    for (std::size_t ref = 0; ref < titled.size(); ++ref) {
        const PageSetup& page = book.sheets[titled[ref]]->page;
        writePrintTitles(out, titled[ref], std::uint16_t(ref), std::uint16_t(page.titleFirstRow),
                         std::uint16_t(page.titleLastRow));
    }
}

// TABID: the worksheets' identifiers 1..n in tab order, continued in
// CONTINUE records when there are more than one record holds.
void writeTabIds(RecordBuffer& out, std::size_t sheets)
{
    out.begin(rec::TabId);
    for (std::size_t i = 1; i <= sheets; ++i) {
        if (out.recordLength() + 2 > kMaxRecordData) {
            out.end();
            out.begin(rec::Continue);
        }
        out.u16(std::uint16_t(i));
    }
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

// The globals substream: BOF, the records the application always writes
// (interface, protection, window, calculation settings), fonts and XFs,
// the sheet directory, COUNTRY, the names, the shared strings, EOF. Returns where each
// BOUNDSHEET's offset lies.
std::vector<std::size_t> writeGlobals(RecordBuffer& out, const Workbook& book, const SharedStrings& strings)
{
    writeBof(out, kGlobalsSubstream);
    writeU16Record(out, rec::InterfaceHdr, kCodepageUtf16);
    writeU16Record(out, rec::Mms, 0);
    writeEmptyRecord(out, rec::InterfaceEnd);
    writeWriteAccess(out, u"Tolvan");
    writeU16Record(out, rec::Codepage, kCodepageUtf16);
    writeU16Record(out, rec::Dsf, 0);
    writeTabIds(out, book.sheets.size());
    writeU16Record(out, rec::FnGroupCount, kFunctionGroups);
    writeU16Record(out, rec::WindowProtect, 0);
    writeU16Record(out, rec::Protect, 0);
    writeU16Record(out, rec::Password, 0);
    writeU16Record(out, rec::Prot4Rev, 0);
    writeU16Record(out, rec::Prot4RevPass, 0);
    writeU16Record(out, rec::Backup, 0);
    writeU16Record(out, rec::HideObj, 0);
    writeWindow1(out);
    writeU16Record(out, rec::DateMode, 0);  // dates count from 1900
    writeU16Record(out, rec::Precision, 1); // numbers as stored
    writeU16Record(out, rec::RefreshAll, 0);
    writeU16Record(out, rec::BookBool, 0);
    writeFormats(out, book);
    writeU16Record(out, rec::UsesElfs, 0);
    std::vector<std::size_t> offsetAt;
    offsetAt.reserve(book.sheets.size());
    for (const auto& sheet : book.sheets) {
        offsetAt.push_back(writeBoundSheet(out, sheet->name, 0));
    }
    writeCountry(out);
    writeNames(out, book);
    writeSharedStrings(out, strings, book.strings);
    writeEof(out);
    return offsetAt;
}

// The area that a worksheet's cells take: rows first..end-1, columns
// firstCol..endCol-1; all zero for a worksheet without cells.
struct UsedArea
{
    std::uint32_t firstRow = 0;
    std::uint32_t endRow = 0;
    std::uint16_t firstCol = 0;
    std::uint16_t endCol = 0;
};

UsedArea usedArea(const Worksheet& sheet)
{
    UsedArea used;
    bool any = false;
    for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
        const auto& row = sheet.rows[r];
        if (row.empty()) {
            continue;
        }
        if (!any) {
            used.firstRow = std::uint32_t(r);
            used.firstCol = row.front().column;
            used.endCol = std::uint16_t(row.back().column + 1);
            any = true;
        }
        used.endRow = std::uint32_t(r + 1);
        used.firstCol = std::min(used.firstCol, row.front().column);
        used.endCol = std::max<std::uint16_t>(used.endCol, std::uint16_t(row.back().column + 1));
    }
    return used;
}

// The worksheet's calculation settings: automatic, 100 iterations at most
// (iteration off), A1 references, a change of 0.001, recalculated on saving.
void writeCalcSettings(RecordBuffer& out)
{
    writeU16Record(out, rec::CalcMode, 1);
    writeU16Record(out, rec::CalcCount, 100);
    writeU16Record(out, rec::RefMode, 1);
    writeU16Record(out, rec::Iteration, 0);
    writeDelta(out, 0.001);
    writeU16Record(out, rec::SaveRecalc, 1);
}

// PRINTHEADERS, PRINTGRIDLINES, GRIDSET, GUTS, DEFAULTROWHEIGHT, WSBOOL:
// neither headings nor grid printed, no outlines, rows of the default
// height, the printout fitted to pages or not.
void writeSheetOptions(RecordBuffer& out, const Worksheet& sheet)
{
    writeU16Record(out, rec::PrintHeaders, 0);
    writeU16Record(out, rec::PrintGridlines, 0);
    writeU16Record(out, rec::GridSet, 1);
    writeGuts(out);
    writeDefaultRowHeight(out);
    writeWsBool(out, sheet.page.fitToPages);
}

// HEADER and FOOTER (none), HCENTER, VCENTER and SETUP: the printed page.
void writePageSettings(RecordBuffer& out, const Worksheet& sheet)
{
    writeEmptyRecord(out, rec::Header);
    writeEmptyRecord(out, rec::Footer);
    writeU16Record(out, rec::HCenter, sheet.page.centerHorizontally ? 1 : 0);
    writeU16Record(out, rec::VCenter, 0);
    writeSetup(out, sheet.page);
}

// COLINFO: each run of columns of one width other than the default.
void writeColumnWidths(RecordBuffer& out, const Worksheet& sheet)
{
    for (int col = 0; col < kMaxColumns;) {
        const std::uint16_t width = sheet.widths[std::size_t(col)];
        int last = col;
        while (last + 1 < kMaxColumns && sheet.widths[std::size_t(last + 1)] == width) {
            ++last;
        }
        if (width != 0) {
            writeColInfo(out, std::uint16_t(col), std::uint16_t(last), width, kDefaultCellXf);
        }
        col = last + 1;
    }
}

// The cell records of one row: LABELSST, RK or NUMBER, BLANK.
void writeCells(RecordBuffer& out, std::uint16_t row, const std::vector<Cell>& cells)
{
    for (const Cell& c : cells) {
        const std::uint16_t xf = xfForStyle(c.style);
        switch (c.kind) {
        case CellKind::Text:
            writeLabelSst(out, row, c.column, xf, c.text);
            break;
        case CellKind::Number:
            if (const auto rk = rkValue(c.number)) {
                writeRk(out, row, c.column, xf, *rk);
            } else {
                writeNumber(out, row, c.column, xf, c.number);
            }
            break;
        case CellKind::Blank:
            writeBlank(out, row, c.column, xf);
            break;
        }
    }
}

// The cell table: for every block of 32 rows that holds cells, the ROW
// records of its rows, their cells, then a DBCELL. Returns the stream
// offsets of the DBCELL records; `base` is the stream offset of `out`'s start.
std::vector<std::uint32_t> writeCellTable(RecordBuffer& out, std::size_t base, const Worksheet& sheet)
{
    std::vector<std::uint32_t> dbCells;
    std::uint16_t cellOffsets[kRowsPerBlock];
    for (std::size_t first = 0; first < sheet.rows.size(); first += kRowsPerBlock) {
        const std::size_t end = std::min(sheet.rows.size(), first + kRowsPerBlock);
        const std::size_t rowsStart = out.size();
        std::size_t rows = 0;
        for (std::size_t r = first; r < end; ++r) {
            const auto& cells = sheet.rows[r];
            if (!cells.empty()) {
                writeRow(out, std::uint16_t(r), cells.front().column, std::uint16_t(cells.back().column + 1));
                ++rows;
            }
        }
        if (rows == 0) {
            continue;
        }
        // The first row's cells start right after the ROW records, counted
        // from the end of the first one; each further row's from the one before.
        std::size_t previous = rowsStart + kRowRecord;
        std::size_t n = 0;
        for (std::size_t r = first; r < end; ++r) {
            const auto& cells = sheet.rows[r];
            if (cells.empty()) {
                continue;
            }
            cellOffsets[n++] = std::uint16_t(out.size() - previous);
            previous = out.size();
            writeCells(out, std::uint16_t(r), cells);
        }
        dbCells.push_back(std::uint32_t(base + out.size()));
        writeDbCell(out, std::uint32_t(out.size() - rowsStart), std::span(cellOffsets, n));
    }
    return dbCells;
}

// Bytes that writeCellTable writes for `sheet`: per block of rows that
// holds cells, a ROW record per row with cells, each cell's record (LABELSST
// and RK 14 bytes, NUMBER 18, BLANK 10) and a DBCELL of 8 bytes and 2 per row.
std::size_t cellTableSize(const Worksheet& sheet)
{
    std::size_t size = 0;
    for (std::size_t first = 0; first < sheet.rows.size(); first += kRowsPerBlock) {
        const std::size_t end = std::min(sheet.rows.size(), first + kRowsPerBlock);
        std::size_t rows = 0;
        for (std::size_t r = first; r < end; ++r) {
            const auto& cells = sheet.rows[r];
            if (cells.empty()) {
                continue;
            }
            ++rows;
            size += kRowRecord;
            for (const Cell& c : cells) {
                switch (c.kind) {
                case CellKind::Text:
                    size += 14;
                    break;
                case CellKind::Number:
                    size += rkValue(c.number) ? 14 : 18;
                    break;
                case CellKind::Blank:
                    size += 10;
                    break;
                }
            }
        }
        if (rows > 0) {
            size += 8 + 2 * rows;
        }
    }
    return size;
}

// Row blocks that hold at least one cell: one INDEX entry each.
std::size_t usedBlocks(const Worksheet& sheet)
{
    std::size_t blocks = 0;
    for (std::size_t first = 0; first < sheet.rows.size(); first += kRowsPerBlock) {
        const std::size_t end = std::min(sheet.rows.size(), first + kRowsPerBlock);
        for (std::size_t r = first; r < end; ++r) {
            if (!sheet.rows[r].empty()) {
                ++blocks;
                break;
            }
        }
    }
    return blocks;
}

// MERGEDCELLS: the merged areas, at most 1026 to a record.
void writeMerges(RecordBuffer& out, const Worksheet& sheet)
{
    const std::span<const CellArea> all(sheet.merged);
    for (std::size_t i = 0; i < all.size(); i += kMergesPerRecord) {
        writeMergedCells(out, all.subspan(i, std::min(kMergesPerRecord, all.size() - i)));
    }
}

// One worksheet's substream, in the order the application writes it: BOF,
// INDEX, calculation settings, sheet options, page settings, DEFCOLWIDTH,
// COLINFO, DIMENSIONS, the cell table, WINDOW2, SELECTION, MERGEDCELLS, EOF.
// `base` is the stream offset where it starts.
// Without `withCells` the cell table is left out (and INDEX keeps zeros),
// which is how a worksheet's size is counted before it is written.
void writeWorksheet(RecordBuffer& out, std::size_t base, const Worksheet& sheet, bool first, bool withCells)
{
    const UsedArea used = usedArea(sheet);
    writeBof(out, kWorksheetSubstream);
    // INDEX, with its offsets filled in once the cell table is written.
    const std::size_t indexAt = out.size();
    const std::vector<std::uint32_t> placeholder(usedBlocks(sheet), 0);
    writeIndex(out, used.firstRow, used.endRow, 0, placeholder);
    writeCalcSettings(out);
    writeSheetOptions(out, sheet);
    writePageSettings(out, sheet);
    const std::size_t defColWidthAt = out.size();
    writeU16Record(out, rec::DefColWidth, 8);
    writeColumnWidths(out, sheet);
    writeDimensions(out, used.firstRow, used.endRow, used.firstCol, used.endCol);
    if (withCells) {
        const std::vector<std::uint32_t> dbCells = writeCellTable(out, base, sheet);
        constexpr std::size_t kIndexOffsets = 4 + 12; // record header, reserved, first and end row
        out.patch32(indexAt + kIndexOffsets, std::uint32_t(base + defColWidthAt));
        for (std::size_t i = 0; i < dbCells.size(); ++i) {
            out.patch32(indexAt + kIndexOffsets + 4 * (i + 1), dbCells[i]);
        }
    }
    writeWindow2(out, first);
    writeSelection(out);
    writeMerges(out, sheet);
    writeEof(out);
}

} // namespace

bool writeWorkbookStream(const Workbook& book, const std::function<bool(const RecordBuffer&)>& write)
{
    const SharedStrings strings = sharedStrings(book);

    RecordBuffer globals;
    std::size_t textBytes = 0;
    for (std::uint32_t id = 0; id < strings.count; ++id) {
        textBytes += 3 + 2 * std::size_t(book.strings.text(id).size());
    }
    globals.reserve(4096 + 2 * book.sheets.size() + textBytes + textBytes / kMaxRecordData * 5);
    const std::vector<std::size_t> offsetAt = writeGlobals(globals, book, strings);

    // Each worksheet's size: its records but the cell table, written into
    // a small buffer, and the cell table counted.
    std::vector<std::size_t> sizes(book.sheets.size());
    std::size_t offset = globals.size();
    std::size_t largest = 0;
    RecordBuffer sheet;
    for (std::size_t i = 0; i < book.sheets.size(); ++i) {
        sheet.clear();
        writeWorksheet(sheet, offset, *book.sheets[i], i == 0, false);
        sizes[i] = sheet.size() + cellTableSize(*book.sheets[i]);
        globals.patch32(offsetAt[i], std::uint32_t(offset));
        offset += sizes[i];
        largest = std::max(largest, sizes[i]);
    }
    if (!write(globals)) {
        return false;
    }
    offset = globals.size();
    globals = RecordBuffer();
    sheet.reserve(largest);
    for (std::size_t i = 0; i < book.sheets.size(); ++i) {
        sheet.clear();
        writeWorksheet(sheet, offset, *book.sheets[i], i == 0, true);
        if (sheet.size() != sizes[i] || !write(sheet)) {
            return false;
        }
        offset += sizes[i];
    }
    return true;
}

} // namespace spreadsheet::biff
