#!/usr/bin/python3
"""Prints a saved .xls workbook as JSON, for the tests to compare with what
the conversion should have written: the worksheets in order, each with its
name, its cells (value, kind, bold, font colour index and its RGB), its merged ranges,
its column widths and whether it prints centred across the page.

Usage: read_workbook.py WORKBOOK
"""
import json
import struct
import sys

import xlrd

HCENTER = 0x83  # the sheet record that centres the sheet across the page
EOF_RECORD = 0x0A


def centred_on_page(book, index):
    """Reads the sheet's own records for the centring flag (xlrd skips it)."""
    mem, pos = book.mem, book._sh_abs_posn[index]
    while pos + 4 <= len(mem):
        code, length = struct.unpack("<HH", mem[pos:pos + 4])
        if code == HCENTER:
            return struct.unpack("<H", mem[pos + 4:pos + 6])[0] == 1
        if code == EOF_RECORD:
            break
        pos += 4 + length
    return False


def cell(book, sheet, row, col):
    c = sheet.cell(row, col)
    font = book.font_list[book.xf_list[c.xf_index].font_index]
    kind = {xlrd.XL_CELL_TEXT: "text", xlrd.XL_CELL_NUMBER: "number",
            xlrd.XL_CELL_BLANK: "blank", xlrd.XL_CELL_BOOLEAN: "bool"}.get(c.ctype, str(c.ctype))
    rgb = book.colour_map.get(font.colour_index)
    return {"value": c.value, "kind": kind, "bold": bool(font.bold), "colour": font.colour_index,
            "rgb": list(rgb) if rgb else None}


def sheet_json(book, index):
    sheet = book.sheet_by_index(index)
    cells = {}
    for row in range(sheet.nrows):
        for col in range(sheet.ncols):
            if sheet.cell_type(row, col) != xlrd.XL_CELL_EMPTY:
                cells[xlrd.cellname(row, col)] = cell(book, sheet, row, col)
    merges = [xlrd.cellname(r0, c0) + ":" + xlrd.cellname(r1 - 1, c1 - 1)
              for r0, r1, c0, c1 in sheet.merged_cells]
    widths = {xlrd.colname(col): info.width for col, info in sorted(sheet.colinfo_map.items())}
    return {"name": sheet.name, "rows": sheet.nrows, "cells": cells, "merges": merges,
            "widths": widths, "centred": centred_on_page(book, index)}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    book = xlrd.open_workbook(sys.argv[1], formatting_info=True, on_demand=True)
    print(json.dumps({"sheets": [sheet_json(book, i) for i in range(book.nsheets)]}, ensure_ascii=False))


if __name__ == "__main__":
    main()
