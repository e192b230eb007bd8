#!/usr/bin/python3
"""Converts a SEPA payment status report (pain.002) into a workbook with lxml
and xlwt, the way Tolvan's conversion run lays it out: one worksheet per
ordering party (the creditor, else the report's initiating party), one row
per rejected transaction, a bold total line, the columns fitted and the
spare worksheets behind them (the workbook is written by conversion_xlwt.py).
The report is read as a stream with lxml's iterparse, each transaction
dropped once its row is taken. The SEPA conversion benchmark times it
against the program.

Usage: conversion_lxml_xlwt.py REPORT WORKBOOK
"""
import os
import sys

from lxml import etree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from conversion_xlwt import Sheet, write  # noqa: E402

REASONS = {
    "AC01": "Número de cuenta incorrecto", "AC04": "Cuenta cancelada", "AC06": "Cuenta bloqueada",
    "AC13": "Cuenta del deudor de consumidor", "AG01": "Operación no permitida en la cuenta",
    "AG02": "Código de operación incorrecto", "AM04": "Saldo insuficiente", "AM05": "Adeudo duplicado",
    "BE01": "El titular de la cuenta no coincide con el deudor",
    "BE05": "Identificador del acreedor incorrecto", "CNOR": "Entidad del acreedor no registrada",
    "DNOR": "Entidad del deudor no registrada", "ED05": "Liquidación fallida",
    "FF01": "Formato de fichero no válido", "FF05": "Tipo de adeudo incorrecto", "MD01": "Sin mandato válido",
    "MD02": "Faltan datos obligatorios del mandato", "MD06": "Reembolso pedido por el deudor",
    "MD07": "Deudor fallecido", "MS02": "Rechazado por el deudor", "MS03": "Motivo no especificado",
    "RC01": "Código de entidad (BIC) incorrecto", "RR01": "Falta la cuenta o identificación del deudor",
    "RR02": "Falta el nombre o la dirección del deudor", "RR03": "Falta el nombre o la dirección del acreedor",
    "RR04": "Motivo regulatorio", "SL01": "Servicio específico de la entidad del deudor",
}
PREFIX = "urn:iso:std:iso:20022:tech:xsd:pain.002.001."


def namespace(path):
    """The report's namespace, from its root element; None for any other document."""
    for _, root in etree.iterparse(path, events=("start",)):
        tag = etree.QName(root)
        if tag.localname == "Document" and (tag.namespace or "").startswith(PREFIX):
            return tag.namespace
        return None
    return None


def amount(value):
    """The amount as the workbook writes it and its cents, or the text and None."""
    whole, _, decimals = value.partition(".")
    if not whole.isdigit() or (decimals and not decimals.isdigit()) or decimals[2:].strip("0"):
        return value, None
    cents = int(whole) * 100 + int((decimals[:2] or "0").ljust(2, "0"))
    return "%d,%02d" % (cents // 100, cents % 100), cents


def due_date(value):
    if len(value) == 10 and value[4] == "-" and value[7] == "-":
        return value[8:10] + "/" + value[5:7] + "/" + value[2:4]
    return value


def read(path):
    ns = namespace(path)
    if ns is None:
        sys.exit("El fichero no tiene el formato correcto")

    def q(*names):
        """A path of elements of the report's namespace."""
        return "/".join("{%s}%s" % (ns, n) for n in names)

    def text(element, *names):
        return (element.findtext(q(*names)) or "").strip() if element is not None else ""

    def reason(element):
        return text(element, "StsRsnInf", "Rsn", "Cd") or text(element, "StsRsnInf", "Rsn", "Prtry")

    grp_hdr, group, batch, tx = q("GrpHdr"), q("OrgnlGrpInfAndSts"), q("OrgnlPmtInfAndSts"), q("TxInfAndSts")
    batch_status_tag, reason_tag = q("PmtInfSts"), q("StsRsnInf")
    sheets, by_name = [], {}
    initiator, group_status, group_reason = "", "", ""
    batch_status, batch_reason = "", ""
    tags = (grp_hdr, group, batch, tx, batch_status_tag, reason_tag)
    for _, element in etree.iterparse(path, events=("end",), tag=tags):
        name = element.tag
        if name == tx:
            status = text(element, "TxSts") or batch_status or group_status
            if status == "RJCT":
                ref = element.find(q("OrgnlTxRef"))
                code = reason(element) or batch_reason or group_reason
                creditor = text(ref, "Cdtr", "Nm") or text(ref, "Cdtr", "Pty", "Nm") or initiator
                shown, cents = amount(text(ref, "Amt", "InstdAmt"))
                concept = "" if ref is None else " ".join(
                    filter(None, ((u.text or "").strip() for u in ref.iterfind(q("RmtInf", "Ustrd")))))
                values = [text(element, "OrgnlEndToEndId"), text(ref, "Dbtr", "Nm") or text(ref, "Dbtr", "Pty", "Nm"),
                          shown, REASONS.get(code, "Desconocido"), code, text(ref, "DbtrAcct", "Id", "IBAN"),
                          text(ref, "MndtRltdInf", "MndtId") or text(ref, "MndtRltdInf", "DrctDbtMndt", "MndtId"),
                          concept, due_date(text(ref, "ReqdColltnDt") or text(ref, "ReqdColltnDt", "Dt"))]
                sheet = by_name.get(creditor)
                if sheet is None:
                    sheet = by_name[creditor] = Sheet(creditor, True)
                    sheets.append(sheet)
                sheet.rows.append(values)
                if cents is not None:
                    sheet.total += cents
            # The transaction is done with: it and what came before it go.
            element.clear()
            parent = element.getparent()
            while element.getprevious() is not None:
                del parent[0]
        elif name == batch_status_tag or name == reason_tag:
            # A batch's own status and first reason, read as they end.
            if element.getparent().tag == batch:
                if name == batch_status_tag:
                    batch_status = (element.text or "").strip()
                elif not batch_reason:
                    batch_reason = reason(element.getparent())
        elif name == grp_hdr:
            initiator = text(element, "InitgPty", "Nm")
            element.clear()
        elif name == group:
            group_status, group_reason = text(element, "GrpSts"), reason(element)
            element.clear()
        elif name == batch:
            batch_status, batch_reason = "", ""
            element.clear()
    if not sheets:
        sys.exit("El fichero no tiene el formato correcto")
    return sheets


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    write(read(sys.argv[1]), sys.argv[2])
