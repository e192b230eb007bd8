#ifndef TOLVAN_SPREADSHEET_CELLADDRESS_H
#define TOLVAN_SPREADSHEET_CELLADDRESS_H

#include <QStringView>

#include <optional>

namespace spreadsheet {

// The size of a worksheet in the .xls format.
constexpr int kMaxRows = 65536;
constexpr int kMaxColumns = 256;

// A rectangle of cells, zero-based and inclusive at both ends.
struct CellArea
{
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;

    int rows() const { return lastRow - firstRow + 1; }
    int columns() const { return lastColumn - firstColumn + 1; }
    bool isSingleCell() const { return firstRow == lastRow && firstColumn == lastColumn; }
    bool contains(int row, int column) const
    {
        return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
    }
    bool overlaps(const CellArea& o) const
    {
        return firstRow <= o.lastRow && o.firstRow <= lastRow && firstColumn <= o.lastColumn
               && o.firstColumn <= lastColumn;
    }
    bool operator==(const CellArea&) const = default;
};

// Reads an A1 address ("D1", "$D$1", "d1") or an area of two of them
// ("D1:G1", in either corner order). Nothing outside the sheet (past IV or
// row 65536), no spaces, no leading zeros in row numbers. No allocation.
std::optional<CellArea> parseArea(QStringView address);

// Reads whole rows as a print title names them: "$1:$3", "1:3" (in either
// order), or one row "$2" or "2:2". The rows come back 0-based in an area
// of every column.
std::optional<CellArea> parseRows(QStringView rows);

// The two ways parseArea reads an address. The quick one takes only the
// plain form that the conversion writes, capital letters then a row number
// ("C12"), and gives nothing for anything else, so the full one reads it;
// both give the same cell for an address both take.
std::optional<CellArea> parsePlainCell(QStringView address);
std::optional<CellArea> parseAreaFully(QStringView address);

} // namespace spreadsheet

#endif
