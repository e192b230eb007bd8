#!/usr/bin/python3
"""Converts a returns file into a workbook with xlwt, the way Tolvan's
conversion run lays it out: one worksheet per ordering party with its title
and headings, one row per returned item from row 5, a bold total line, the
columns fitted and the sheet centred on the page, and the spare worksheets
behind them. The conversion benchmark times it against the program.

Usage: conversion_xlwt.py RETURNS_FILE WORKBOOK
"""
import sys

import xlwt

HEADINGS = ["Código de referencia", "Nombre del titular", "Importe", "Motivo devolución",
            "Código devolución", "Cuenta corriente", "Referencia Interna", "Concepto"]
REASONS = {"1": "Incorriente", "2": "No Domiciliado", "3": "Entidad-Oficina inexistente",
           "4": "Aplicacion R.D.338/90 NIF"}
FIRST_SHEETS = 3  # a new workbook's worksheets


def field(line, first, length):
    """The bytes of a field at 1-based `first`, as far as the line reaches."""
    return line[first - 1:first - 1 + length]


def trimmed(text):
    return text.strip(" ")


def amount(line):
    """The amount text and its value in cents, or None for either."""
    whole, cents = trimmed(field(line, 89, 8)), trimmed(field(line, 97, 2))
    if not whole.isdigit() or (cents and not cents.isdigit()):
        return None, None
    text = str(int(whole)) + "," + cents
    return text, int(whole) * 100 + (int(cents.ljust(2, "0")) if cents else 0)


def item_row(line, norma58):
    account = "-".join(trimmed(field(line, first, length))
                       for first, length in ((69, 4), (73, 4), (77, 2), (79, 10)))
    text, cents = amount(line)
    values = [trimmed(field(line, 17, 12)), trimmed(field(line, 29, 40)), text,
              REASONS.get(field(line, 155, 1), "Desconocido"), trimmed(field(line, 99, 6)),
              account, trimmed(field(line, 105, 10)), trimmed(field(line, 115, 40))]
    if norma58:
        values.append("/".join(trimmed(field(line, first, 2)) for first in (156, 158, 160)))
    return values, cents


class Sheet:
    def __init__(self, name, norma58):
        self.name = name
        self.rows = []
        self.total = 0
        self.norma58 = norma58


def read(path):
    with open(path, "rb") as f:
        lines = [line.decode("cp1252", errors="replace") for line in f.read().splitlines()]
    if not lines or field(lines[0], 3, 2) not in ("95", "90"):
        sys.exit("El fichero no tiene el formato correcto")
    norma58 = field(lines[0], 3, 2) == "95"
    sheets = []
    for line in lines:
        kind = line[:2]
        if kind == "53":
            sheets.append(Sheet(trimmed(field(line, 29, 40)), norma58))
        elif kind == "56" and sheets:
            values, cents = item_row(line, norma58)
            sheets[-1].rows.append(values)
            if cents is not None:
                sheets[-1].total += cents
    return sheets


def write(sheets, path):
    book = xlwt.Workbook(encoding="utf-8")
    bold = xlwt.easyxf("font: bold on")
    title = xlwt.easyxf("font: bold on, colour_index 12")  # blue in xlwt's palette
    plain = xlwt.easyxf("")
    for sheet in sheets:
        ws = book.add_sheet(sheet.name[:31] or "Hoja", cell_overwrite_ok=True)
        ws.write_merge(0, 0, 3, 6, sheet.name, title)
        headings = HEADINGS + (["Fecha Vto"] if sheet.norma58 else [])
        widths = [len(h) for h in headings]
        for col, heading in enumerate(headings):
            ws.write(2, col, heading, bold)
        for r, values in enumerate(sheet.rows):
            for col, value in enumerate(values):
                if value is not None:
                    ws.write(4 + r, col, value, plain)
                    widths[col] = max(widths[col], len(value))
        total_row = 4 + len(sheet.rows) + 1
        ws.write(total_row, 1, "Total importes", bold)
        ws.write(total_row, 2, sheet.total / 100.0, bold)
        for col, width in enumerate(widths):
            ws.col(col).width = 256 * (width + 1)
        ws.horz_center = True
    for n in range(FIRST_SHEETS):
        book.add_sheet("Hoja%d" % (len(sheets) + n + 1))
    book.save(path)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    write(read(sys.argv[1]), sys.argv[2])
