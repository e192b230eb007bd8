#ifndef TOLVAN_SPREADSHEET_BIFF_RECORDS_H
#define TOLVAN_SPREADSHEET_BIFF_RECORDS_H

// The writers of single BIFF8 records, each appending one whole record
// (header included) to a RecordBuffer. Internal to the .xls writer; the
// tests check each against its exact bytes.

#include "spreadsheet/CellAddress.h"
#include "spreadsheet/Workbook.h"
#include "spreadsheet/biff/RecordBuffer.h"

#include <QStringView>

#include <cstdint>
#include <optional>
#include <span>

namespace spreadsheet::biff {

constexpr std::uint16_t kGlobalsSubstream = 0x0005;
constexpr std::uint16_t kWorksheetSubstream = 0x0010;
// The palette's entries start at colour number 8: colour index n is 7 + n.
constexpr std::uint16_t kPaletteBase = 7;
constexpr std::uint16_t kAutomaticColour = 0x7FFF;
// Rows per row block: each block's ROW records, then its cells, then a DBCELL.
constexpr int kRowsPerBlock = 32;
constexpr std::size_t kMergesPerRecord = 1026;

// BOF: BIFF8 and the kind of substream that follows.
void writeBof(RecordBuffer& out, std::uint16_t kind);
// EOF: closes a substream.
void writeEof(RecordBuffer& out);
// A record of one 16-bit value (CODEPAGE, HCENTER, CALCMODE, ...).
void writeU16Record(RecordBuffer& out, std::uint16_t type, std::uint16_t value);
// A record without data (INTERFACEEND, an empty HEADER or FOOTER).
void writeEmptyRecord(RecordBuffer& out, std::uint16_t type);

// WRITEACCESS: who saved the workbook, padded with spaces to 112 bytes.
void writeWriteAccess(RecordBuffer& out, QStringView user);
// WINDOW1: the workbook window, showing the first worksheet's tab, selected.
void writeWindow1(RecordBuffer& out);
// FONT: Arial 10, bold or not, in a palette colour (1..56) or automatic (0).
void writeFont(RecordBuffer& out, bool bold, std::uint8_t colorIndex);
// FORMAT: number format `index` (164 on for the workbook's own) and its code.
void writeFormat(RecordBuffer& out, std::uint16_t index, QStringView code);
// XF: a style XF (no parent) or a cell XF of the Normal style, in number
// format `numberFormat` (0 General), bottom-aligned, no borders or fill;
// `usedAttributes` are the attribute groups it sets itself (a style XF:
// those it leaves alone).
void writeXf(RecordBuffer& out, std::uint16_t font, bool isStyle, std::uint8_t usedAttributes,
             std::uint16_t numberFormat = 0);
// STYLE: the built-in style Normal on XF 0.
void writeNormalStyle(RecordBuffer& out);
// BOUNDSHEET: a visible worksheet named `name`, its BOF at stream offset
// `offset`. Returns where the offset lies, to be filled in later.
std::size_t writeBoundSheet(RecordBuffer& out, QStringView name, std::uint32_t offset);
// COUNTRY: the user interface's and the system's country (Spain, 34).
void writeCountry(RecordBuffer& out);
// SUPBOOK: the workbook itself, of `sheets` worksheets, as the book that
// the references of its names point into.
void writeOwnSupBook(RecordBuffer& out, std::uint16_t sheets);
// EXTERNSHEET: one reference per entry of `sheets`, each to that worksheet
// (0-based) of the workbook's own SUPBOOK; continued in CONTINUE records,
// whole references to a record, when there are more than one holds.
void writeExternSheet(RecordBuffer& out, std::span<const std::uint16_t> sheets);
// NAME: the built-in name Print_Titles of worksheet `sheet` (0-based): rows
// firstRow..lastRow (0-based), every column, through EXTERNSHEET reference `ref`.
void writePrintTitles(RecordBuffer& out, std::uint16_t sheet, std::uint16_t ref, std::uint16_t firstRow,
                      std::uint16_t lastRow);

// INDEX: the rows first..end-1 that hold cells, the stream offset of
// DEFCOLWIDTH and those of the row blocks' DBCELL records.
void writeIndex(RecordBuffer& out, std::uint32_t firstRow, std::uint32_t endRow, std::uint32_t defColWidthAt,
                std::span<const std::uint32_t> dbCells);
// DELTA: the largest change between two iterations of a circular calculation.
void writeDelta(RecordBuffer& out, double delta);
// GUTS: no outline levels, so no room for outline symbols.
void writeGuts(RecordBuffer& out);
// DEFAULTROWHEIGHT: rows of 255 twentieths of a point (12.75 points).
void writeDefaultRowHeight(RecordBuffer& out);
// SETUP: A4, the orientation, scale and pages to fit to of `page`, 600 dots
// per inch, half-inch header and footer, one copy.
void writeSetup(RecordBuffer& out, const PageSetup& page);
// WSBOOL: page breaks shown, outline summaries below and right, outline
// symbols shown, and the printout fitted to pages when `fitToPages`.
void writeWsBool(RecordBuffer& out, bool fitToPages);
// COLINFO: columns first..last `width` wide (1/256 of a digit), fitted.
void writeColInfo(RecordBuffer& out, std::uint16_t first, std::uint16_t last, std::uint16_t width, std::uint16_t xf);
// DIMENSIONS: first used row, last used row + 1, first column, last column + 1.
void writeDimensions(RecordBuffer& out, std::uint32_t firstRow, std::uint32_t endRow, std::uint16_t firstCol,
                     std::uint16_t endCol);
// ROW: row `row` of the default height holding cells in columns first..end-1.
void writeRow(RecordBuffer& out, std::uint16_t row, std::uint16_t firstCol, std::uint16_t endCol);
// DBCELL: from this record back to the block's first ROW, then for each row
// where its first cell starts (the first from the end of the first ROW, the
// others from the previous row's first cell).
void writeDbCell(RecordBuffer& out, std::uint32_t toFirstRow, std::span<const std::uint16_t> cellOffsets);
// A cell record of `length` bytes of data: row, column and XF filled in;
// returns where the rest of its data goes.
inline std::uint8_t* cellRecord(RecordBuffer& out, std::uint16_t type, std::uint16_t length, std::uint16_t row,
                                std::uint16_t col, std::uint16_t xf)
{
    std::uint8_t* p = out.fixed(type, length);
    RecordBuffer::put16(p, row);
    RecordBuffer::put16(p + 2, col);
    RecordBuffer::put16(p + 4, xf);
    return p + 6;
}
// LABELSST: a text cell showing shared string `sst`. Inline: most cells of
// a workbook are this one record.
inline void writeLabelSst(RecordBuffer& out, std::uint16_t row, std::uint16_t col, std::uint16_t xf, std::uint32_t sst)
{
    RecordBuffer::put32(cellRecord(out, rec::LabelSst, 10, row, col, xf), sst);
}
// RK: a number cell in the compact 30-bit form of `rkValue`.
void writeRk(RecordBuffer& out, std::uint16_t row, std::uint16_t col, std::uint16_t xf, std::uint32_t rk);
// NUMBER: a number cell as a whole double.
void writeNumber(RecordBuffer& out, std::uint16_t row, std::uint16_t col, std::uint16_t xf, double value);
// BLANK: a cell with a format and no value.
void writeBlank(RecordBuffer& out, std::uint16_t row, std::uint16_t col, std::uint16_t xf);
// The cell's number as an RK value when the compact form gives it back
// exactly: a 30-bit integer, the top 30 bits of the double, or either of
// them standing for a hundredth of the value.
std::optional<std::uint32_t> rkValue(double value);
// WINDOW2: grid, headers, zeros and outline symbols shown; `selected` for
// the worksheet that the workbook opens on.
void writeWindow2(RecordBuffer& out, bool selected);
// SELECTION: the cursor on A1, the only cell selected.
void writeSelection(RecordBuffer& out);
// MERGEDCELLS: up to 1026 merged areas in one record.
void writeMergedCells(RecordBuffer& out, std::span<const CellArea> areas);

} // namespace spreadsheet::biff

#endif
