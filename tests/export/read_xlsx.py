#!/usr/bin/python3
"""Prints, as JSON, what an .xlsx workbook written by LibreOffice says of
its sheets: each sheet's name, in tab order, and whether it is centred
across the printed page.

Usage: read_xlsx.py WORKBOOK.xlsx
"""
import json
import posixpath
import sys
import xml.etree.ElementTree as ET
import zipfile

MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
REL = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"
PKG = "{http://schemas.openxmlformats.org/package/2006/relationships}"


def main(path):
    with zipfile.ZipFile(path) as z:
        book = ET.fromstring(z.read("xl/workbook.xml"))
        rels = ET.fromstring(z.read("xl/_rels/workbook.xml.rels"))
        targets = {r.get("Id"): r.get("Target") for r in rels.iter(PKG + "Relationship")}
        sheets = []
        for s in book.iter(MAIN + "sheet"):
            target = targets[s.get(REL + "id")]
            part = target.lstrip("/") if target.startswith("/") else posixpath.join("xl", target)
            sheet = ET.fromstring(z.read(part))
            options = sheet.find(MAIN + "printOptions")
            centred = options is not None and options.get("horizontalCentered") in ("true", "1")
            sheets.append({"name": s.get("name"), "hcenter": centred})
    json.dump({"sheets": sheets}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv[1])
