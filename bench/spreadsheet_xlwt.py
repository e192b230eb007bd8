#!/usr/bin/python3
"""The comparison half of the spreadsheet benchmark: writes, with xlwt, the
same workbook that bench/SpreadsheetBench.cpp writes through the embedded
spreadsheet application (title, bold headings, ROWS rows of 9 text cells,
a bold total line, column widths, horizontal centring), and prints the
seconds the writing took (the texts are made before the clock starts).

Usage: spreadsheet_xlwt.py OUTPUT.xls ROWS
"""
import sys
import time

import xlwt

REASONS = ["Incorriente", "No Domiciliado", "Entidad-Oficina inexistente",
           "Aplicacion R.D.338/90 NIF", "Desconocido"]
HEADINGS = ["Código de referencia", "Nombre del titular", "Importe", "Motivo devolución",
            "Código devolución", "Cuenta corriente", "Referencia Interna", "Concepto",
            "Fecha Vto"]


def row_texts(i):
    return ["%012d" % (i * 7919 % 1000000007),
            "Titular número %d, S.L." % i,
            "%d,%02d" % (i % 5000, i % 100),
            REASONS[i % 5],
            "%d" % (i % 5 + 1),
            "2100-%04d-%02d-%010d" % (i % 9999, i % 97, i),
            "REF-%08d" % i,
            "Cuota mensual %d" % (i % 12 + 1),
            "%02d/%02d/%02d" % (i % 28 + 1, i % 12 + 1, 26)]


def main():
    path, rows = sys.argv[1], int(sys.argv[2])
    # The texts are made beforehand, on both sides: only the writing is timed.
    texts = [row_texts(i) for i in range(rows)]
    start = time.perf_counter()
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Ordenante de prueba, S.A.")
    for name in ("Hoja2", "Hoja3", "Hoja4"):
        book.add_sheet(name)
    title = xlwt.easyxf("font: bold on, colour_index 12")
    bold = xlwt.easyxf("font: bold on")
    sheet.write_merge(0, 0, 3, 6, "Ordenante de prueba, S.A.", title)
    for c, text in enumerate(HEADINGS):
        sheet.write(2, c, text, bold)
    for i in range(rows):
        for c, text in enumerate(texts[i]):
            sheet.write(4 + i, c, text)
    sheet.write(rows + 5, 1, "Total importes", bold)
    sheet.write(rows + 5, 2, 123456.78, bold)
    for c in range(9):
        sheet.col(c).width = 256 * 20
    sheet.set_print_centered_horz(True)
    book.save(path)
    print("%.3f" % (time.perf_counter() - start))


main()
