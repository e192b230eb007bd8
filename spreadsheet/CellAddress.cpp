/*
 * Turns the text of cell addresses and row ranges into zero-based, inclusive areas, or into
 * nothing when any character does not fit. parseArea tries a single-pass reader for bare capital
 * addresses first and falls back on the full grammar, which reads one reference at a time through
 * a shared position. Row ranges use the same moving position with a reader of their own.
 * Everything works on the caller's text and keeps no state between calls.
 */
#include "spreadsheet/CellAddress.h"

#include <algorithm>

namespace spreadsheet {

namespace {

// Reads one cell reference at `text[at...]`; on success moves `at` past it.
bool parseCell(QStringView text, qsizetype& at, int& row, int& column)
{
    const qsizetype n = text.size();
    qsizetype i = at;
    if (i < n && text[i] == u'$') {
        ++i;
    }
    int col = 0;
    int letters = 0;
    while (i < n) {
        const char16_t c = text[i].unicode();
        int v = 0;
        if (c >= u'A' && c <= u'Z') {
            v = c - u'A' + 1;
        } else if (c >= u'a' && c <= u'z') {
            v = c - u'a' + 1;
        } else {
            break;
        }
        // Letters count from A = 1, with no zero digit: "AB" is 1 * 26 + 2 = 28, and "IV" is 9 *
        // 26 + 22 = 256, the last column.
        col = col * 26 + v;
        if (++letters > 2) {
            return false; // three letters is past IV
        }
        ++i;
    }
    if (letters == 0 || col > kMaxColumns) {
        return false;
    }
    if (i < n && text[i] == u'$') {
        ++i;
    }
    if (i >= n || text[i] < u'1' || text[i] > u'9') {
        return false; // a row number, without leading zeros
    }
    int r = 0;
    int digits = 0;
    while (i < n && text[i] >= u'0' && text[i] <= u'9') {
        r = r * 10 + (text[i].unicode() - u'0');
        // Checked at each digit, so a long run of digits stops here before `r` can overflow.
        if (++digits > 5 || r > kMaxRows) {
            return false;
        }
        ++i;
    }
    // The outputs and `at` are set only on success; a failed read leaves all three untouched.
    row = r - 1;
    column = col - 1;
    at = i;
    return true;
}

} // namespace

std::optional<CellArea> parsePlainCell(QStringView address)
{
    const qsizetype n = address.size();
    // From "A1" up to two letters and five digits, as in "IV65536"; the lower bound also makes
    // p[1] below readable.
    if (n < 2 || n > 7) {
        return std::nullopt;
    }
    const char16_t* p = address.utf16();
    const auto letter = [](char16_t c) { return c >= u'A' && c <= u'Z'; };
    if (!letter(p[0])) {
        return std::nullopt;
    }
    int col = p[0] - u'A' + 1;
    qsizetype i = 1;
    if (letter(p[1])) {
        col = col * 26 + (p[1] - u'A' + 1);
        i = 2;
    }
    // A row number of one to five digits without a leading zero, to the end.
    if (i >= n || n - i > 5 || p[i] < u'1' || p[i] > u'9') {
        return std::nullopt;
    }
    int row = 0;
    for (; i < n; ++i) {
        if (p[i] < u'0' || p[i] > u'9') {
            return std::nullopt;
        }
        row = row * 10 + (p[i] - u'0');
    }
    // Five digits reach at most 99999, so testing the limit once after the loop is enough.
    if (col > kMaxColumns || row > kMaxRows) {
        return std::nullopt;
    }
    return CellArea{row - 1, col - 1, row - 1, col - 1};
}

std::optional<CellArea> parseArea(QStringView address)
{
    if (const std::optional<CellArea> cell = parsePlainCell(address)) {
        return cell;
    }
    return parseAreaFully(address);
}

std::optional<CellArea> parseAreaFully(QStringView address)
{
    qsizetype at = 0;
    int r1 = 0;
    int c1 = 0;
    if (!parseCell(address, at, r1, c1)) {
        return std::nullopt;
    }
    int r2 = r1;
    int c2 = c1;
    // Text left after the first cell must be ":" and a second cell that ends the address, so "A1:"
    // and "A1:B2:C3" both fail.
    if (at < address.size()) {
        if (address[at] != u':') {
            return std::nullopt;
        }
        ++at;
        if (!parseCell(address, at, r2, c2) || at != address.size()) {
            return std::nullopt;
        }
    }
    // Sorting rows and columns separately accepts any two opposite corners: "G1:D3" gives rows 0
    // to 2 and columns 3 to 6.
    return CellArea{std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
}

namespace {

// Reads one row number, with or without "$", at `text[at...]`: 1..65536,
// no leading zero; on success moves `at` past it.
std::optional<int> parseRowNumber(QStringView text, qsizetype& at)
{
    qsizetype i = at;
    if (i < text.size() && text[i] == u'$') {
        ++i;
    }
    const qsizetype start = i;
    int row = 0;
    // Six digits without a leading zero already exceed the last row, so stopping there rejects
    // longer numbers without overflow.
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9' && i - start < 6) {
        row = row * 10 + (text[i].unicode() - u'0');
        ++i;
    }
    if (i == start || text[start] == u'0' || row > kMaxRows) {
        return std::nullopt;
    }
    at = i;
    return row;
}

} // namespace

std::optional<CellArea> parseRows(QStringView rows)
{
    qsizetype at = 0;
    const std::optional<int> first = parseRowNumber(rows, at);
    if (!first) {
        return std::nullopt;
    }
    std::optional<int> last = first;
    if (at < rows.size() && rows[at] == u':') {
        ++at;
        last = parseRowNumber(rows, at);
    }
    // A missing second number, as in "2:", empties `last`; leftover text, as in "1:3x", leaves
    // `at` short of the end.
    if (!last || at != rows.size()) {
        return std::nullopt;
    }
    return CellArea{std::min(*first, *last) - 1, 0, std::max(*first, *last) - 1, kMaxColumns - 1};
}

} // namespace spreadsheet
