#!/usr/bin/python3
"""Reads an .xls workbook with xlrd (an independent reader) and prints what
it holds as JSON: per worksheet its name, cells (row, column, kind, value,
bold, font colour number), the number format codes of the cells not in
General, merged areas, column widths and the rows of its Print_Titles name, plus what xlrd does not report, read
from the raw records of the Workbook stream: the horizontal centring,
WINDOW2 flags and printed page (SETUP, WSBOOL) of each sheet, the sheet shown on
opening (WINDOW1), the longest record, the size of the stream and
whether the EXTSST index matches the shared strings.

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


def extsst_matches(stream):
    """Whether the EXTSST index points where the shared strings really start:
    walks SST and its CONTINUE records string by string (a string's
    characters may run on into the next record, which then starts with a
    flags byte) and compares each bucket's stream offset and offset within
    its record."""
    at = 0
    records = []  # (stream offset of the header, data) of SST and its CONTINUEs
    index = None
    while at + 4 <= len(stream):
        kind, length = struct.unpack_from("<HH", stream, at)
        data = stream[at + 4:at + 4 + length]
        if kind == 0x00FC or (kind == 0x003C and records and index is None):
            records.append((at, data))
        elif kind == 0x00FF:
            index = data
            break
        elif records:
            return False
        at += 4 + length
    if not records or index is None:
        return False
    unique = struct.unpack_from("<I", records[0][1], 4)[0]
    starts = []
    r, off = 0, 8
    for _ in range(unique):
        if off == len(records[r][1]):
            r, off = r + 1, 0
        starts.append((records[r][0] + 4 + off, 4 + off))
        cch, flags = struct.unpack_from("<HB", records[r][1], off)
        off += 3
        size = 2 if flags & 1 else 1
        left = cch
        while left:
            room = (len(records[r][1]) - off) // size
            if room == 0:
                r += 1
                size = 2 if records[r][1][0] & 1 else 1
                off = 1
                continue
            n = min(room, left)
            off += n * size
            left -= n
    per_bucket = struct.unpack_from("<H", index, 0)[0]
    buckets = (len(index) - 2) // 8
    if buckets != (unique + per_bucket - 1) // per_bucket:
        return False
    for b in range(buckets):
        ib, cb = struct.unpack_from("<IH", index, 2 + 8 * b)
        if (ib, cb) != starts[b * per_bucket]:
            return False
    return True


def raw_facts(path):
    data = open(path, "rb").read()
    doc = compdoc.CompDoc(data, logfile=sys.stderr)
    stream = doc.get_named_stream("Workbook")
    facts = {"active_tab": None, "sheets": [], "longest_record": 0, "stream_size": len(stream),
             "extsst_ok": extsst_matches(stream)}
    offsets = []
    at = 0
    while at + 4 <= len(stream):
        kind, length = struct.unpack_from("<HH", stream, at)
        facts["longest_record"] = max(facts["longest_record"], length)
        at += 4 + length
    for kind, rec in records(stream, 0):
        if kind == 0x003D:
            facts["active_tab"] = struct.unpack_from("<H", rec, 10)[0]
        elif kind == 0x00FC:
            facts["sst_total"], facts["sst_unique"] = struct.unpack_from("<II", rec, 0)
        elif kind == 0x0085:
            offsets.append(struct.unpack_from("<I", rec, 0)[0])
    for offset in offsets:
        sheet = {"bof": False, "hcenter": None, "window2": None, "page": None}
        first = True
        for kind, rec in records(stream, offset):
            if first:
                sheet["bof"] = kind == 0x0809 and struct.unpack_from("<H", rec, 2)[0] == 0x0010
                first = False
            if kind == 0x0083:
                sheet["hcenter"] = struct.unpack_from("<H", rec, 0)[0] == 1
            elif kind == 0x023E:
                sheet["window2"] = struct.unpack_from("<H", rec, 0)[0]
            elif kind == 0x00A1:
                scale, _, wide, tall, flags = struct.unpack_from("<HHHHH", rec, 2)
                sheet["page"] = dict(sheet["page"] or {}, scale=scale, fit_wide=wide, fit_tall=tall,
                                     landscape=not flags & 0x0002, valid=not flags & 0x0044)
            elif kind == 0x0081:
                flags = struct.unpack_from("<H", rec, 0)[0]
                sheet["page"] = dict(sheet["page"] or {}, fit_to_pages=bool(flags & 0x0100))
        facts["sheets"].append(sheet)
    return facts


def main():
    path = sys.argv[1]
    book = xlrd.open_workbook(path, formatting_info=True, ragged_rows=True)
    raw = raw_facts(path)
    out = {"sheets": [], "active_tab": raw["active_tab"],
           "longest_record": raw["longest_record"], "stream_size": raw["stream_size"],
           "extsst_ok": raw["extsst_ok"], "sst_total": raw.get("sst_total"),
           "sst_unique": raw.get("sst_unique")}
    for index, sheet in enumerate(book.sheets()):
        cells = []
        formats = {}
        for r in range(sheet.nrows):
            for c in range(sheet.row_len(r)):
                cell = sheet.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_EMPTY:
                    continue
                xf = book.xf_list[cell.xf_index]
                font = book.font_list[xf.font_index]
                cells.append([r, c, KINDS[cell.ctype], cell.value, bool(font.bold),
                              font.colour_index])
                code = book.format_map[xf.format_key].format_str
                if code != "General":
                    formats["%d,%d" % (r, c)] = code
        widths = {str(c): info.width for c, info in sheet.colinfo_map.items()}
        facts = raw["sheets"][index]
        titles = None
        for name in book.name_obj_list:
            if name.name == "Print_Titles" and name.scope == index:
                _, _, rlo, rhi, clo, chi = name.result.value[0].coords
                titles = [rlo, rhi - 1, clo, chi - 1]
        out["sheets"].append({
            "name": sheet.name,
            "nrows": sheet.nrows,
            "cells": cells,
            "merged": [list(m) for m in sheet.merged_cells],
            "number_formats": formats,
            "widths": widths,
            "hcenter": facts["hcenter"],
            "page": facts["page"],
            "print_titles": titles,
            "bof": facts["bof"],
            "selected": bool((facts["window2"] or 0) & 0x0200),
            "shown": bool((facts["window2"] or 0) & 0x0400),
        })
    out["colour_12"] = list(book.colour_map.get(12) or [])
    json.dump(out, sys.stdout, ensure_ascii=False)


main()
