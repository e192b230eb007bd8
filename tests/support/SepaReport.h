#ifndef TOLVAN_TESTS_SUPPORT_SEPAREPORT_H
#define TOLVAN_TESTS_SUPPORT_SEPAREPORT_H

#include <QByteArray>
#include <QByteArrayView>

// The bytes of a payment status report (pain.002.001.03) of one block with
// `count` returned items; each item's original transaction holds the
// elements `originalTransaction`. Large enough reports for the tests that
// cut or break a file while a run reads it.
inline QByteArray sepaReport(int count, QByteArrayView originalTransaction)
{
    QByteArray bytes("<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.002.001.03\">"
                     "<CstmrPmtStsRpt><OrgnlPmtInfAndSts>");
    for (int i = 0; i < count; ++i) {
        bytes += "<TxInfAndSts><TxSts>RJCT</TxSts><OrgnlTxRef>";
        bytes += originalTransaction;
        bytes += "</OrgnlTxRef></TxInfAndSts>";
    }
    bytes += "</OrgnlPmtInfAndSts></CstmrPmtStsRpt></Document>";
    return bytes;
}

#endif
