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
        if (++digits > 5 || r > kMaxRows) {
            return false;
        }
        ++i;
    }
    row = r - 1;
    column = col - 1;
    at = i;
    return true;
}

} // namespace

std::optional<CellArea> parseArea(QStringView address)
{
    qsizetype at = 0;
    int r1 = 0;
    int c1 = 0;
    if (!parseCell(address, at, r1, c1)) {
        return std::nullopt;
    }
    int r2 = r1;
    int c2 = c1;
    if (at < address.size()) {
        if (address[at] != u':') {
            return std::nullopt;
        }
        ++at;
        if (!parseCell(address, at, r2, c2) || at != address.size()) {
            return std::nullopt;
        }
    }
    return CellArea{std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
}

} // namespace spreadsheet
