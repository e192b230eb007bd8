#!/usr/bin/python3
"""Reads an .xls workbook with xlrd (an independent reader) and prints what
it holds as JSON: per worksheet its name, cells (row, column, kind, value,
bold, font colour number), merged areas and column widths, plus what xlrd
does not report, read from the raw records of the Workbook stream: the
horizontal centring and WINDOW2 flags of each sheet, the sheet shown on
opening (WINDOW1), the longest record and the size of the stream.

Usage: read_xls.py WORKBOOK.xls
"""
import json
import struct
import sys

import xlrd
from xlrd import compdoc

KINDS = {xlrd.XL_CELL_TEXT: "text", xlrd.XL_CELL_NUMBER: "number",
         xlrd.XL_CELL_BLANK: "blank", xlrd.XL_CELL_EMPTY: "empty",
         xlrd.XL_CELL_BOOLEAN: "boolean", xlrd.XL_CELL_ERROR: "error",
         xlrd.XL_CELL_DATE: "date"}


def records(stream, at):
    """Yields (type, data) from offset `at` up to and including the next EOF."""
    while at + 4 <= len(stream):
        kind, length = struct.unpack_from("<HH", stream, at)
        yield kind, stream[at + 4:at + 4 + length]
        at += 4 + length
        if kind == 0x000A:
            return


def raw_facts(path):
    data = open(path, "rb").read()
    doc = compdoc.CompDoc(data, logfile=sys.stderr)
    stream = doc.get_named_stream("Workbook")
    facts = {"active_tab": None, "sheets": [], "longest_record": 0, "stream_size": len(stream)}
    offsets = []
    at = 0
    while at + 4 <= len(stream):
        kind, length = struct.unpack_from("<HH", stream, at)
        facts["longest_record"] = max(facts["longest_record"], length)
        at += 4 + length
    for kind, rec in records(stream, 0):
        if kind == 0x003D:
            facts["active_tab"] = struct.unpack_from("<H", rec, 10)[0]
        elif kind == 0x0085:
            offsets.append(struct.unpack_from("<I", rec, 0)[0])
    for offset in offsets:
        sheet = {"bof": False, "hcenter": None, "window2": None}
        first = True
        for kind, rec in records(stream, offset):
            if first:
                sheet["bof"] = kind == 0x0809 and struct.unpack_from("<H", rec, 2)[0] == 0x0010
                first = False
            if kind == 0x0083:
                sheet["hcenter"] = struct.unpack_from("<H", rec, 0)[0] == 1
            elif kind == 0x023E:
                sheet["window2"] = struct.unpack_from("<H", rec, 0)[0]
        facts["sheets"].append(sheet)
    return facts


def main():
    path = sys.argv[1]
    book = xlrd.open_workbook(path, formatting_info=True, ragged_rows=True)
    raw = raw_facts(path)
    out = {"sheets": [], "active_tab": raw["active_tab"],
           "longest_record": raw["longest_record"], "stream_size": raw["stream_size"]}
    for index, sheet in enumerate(book.sheets()):
        cells = []
        for r in range(sheet.nrows):
            for c in range(sheet.row_len(r)):
                cell = sheet.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_EMPTY:
                    continue
                font = book.font_list[book.xf_list[cell.xf_index].font_index]
                cells.append([r, c, KINDS[cell.ctype], cell.value, bool(font.bold),
                              font.colour_index])
        widths = {str(c): info.width for c, info in sheet.colinfo_map.items()}
        facts = raw["sheets"][index]
        out["sheets"].append({
            "name": sheet.name,
            "nrows": sheet.nrows,
            "cells": cells,
            "merged": [list(m) for m in sheet.merged_cells],
            "widths": widths,
            "hcenter": facts["hcenter"],
            "bof": facts["bof"],
            "selected": bool((facts["window2"] or 0) & 0x0200),
            "shown": bool((facts["window2"] or 0) & 0x0400),
        })
    out["colour_12"] = list(book.colour_map.get(12) or [])
    json.dump(out, sys.stdout, ensure_ascii=False)


main()
