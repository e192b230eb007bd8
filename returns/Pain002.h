#ifndef TOLVAN_RETURNS_PAIN002_H
#define TOLVAN_RETURNS_PAIN002_H

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QXmlStreamReader>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// The SEPA returns file: the ISO 20022 customer payment status report
// (pain.002.001.03 and later versions with the same elements), in which a
// Spanish bank reports the direct debits that came back. Every transaction
// whose status is RJCT is one returned item.
namespace returns::sepa {

// One returned item, its values as the report gives them.
struct Devolucion
{
    QString codigoReferencia;  // OrgnlEndToEndId
    QString nombreTitular;     // OrgnlTxRef/Dbtr/Nm
    QString importe;           // OrgnlTxRef/Amt/InstdAmt, e.g. "123.45"
    QString moneda;            // its Ccy attribute
    QString codigoDevolucion;  // StsRsnInf/Rsn/Cd, or Prtry
    QString cuentaCorriente;   // OrgnlTxRef/DbtrAcct/Id/IBAN
    QString referenciaInterna; // OrgnlTxRef/MndtRltdInf/MndtId
    QString concepto;          // OrgnlTxRef/RmtInf/Ustrd, several joined by a space
    QString fechaVto;          // OrgnlTxRef/ReqdColltnDt, YYYY-MM-DD
    QString nombreOrdenante;   // OrgnlTxRef/Cdtr/Nm, else GrpHdr/InitgPty/Nm
    QString cuentaOrdenante;   // OrgnlTxRef/CdtrAcct/Id/IBAN
    QString fechaCabecera;     // the report's GrpHdr/CreDtTm as dd/mm/yyyy
};

// Reads a payment status report as a stream: one transaction is held at a
// time, whatever the size of the file. No DTD is accepted and no external
// entity is ever loaded: a document with a DTD is refused as malformed.
class Pain002Reader
{
public:
    // What reading the next returned item gave.
    enum class Siguiente {
        Devolucion, // an item was read
        Otra,       // a transaction of another status was passed over
        Fin,        // the report ended well formed
        Formato,    // the XML is not well formed or not a status report
        Lectura,    // the file could not be read, or was cut while being read
    };

    // Opens a regular file and reads up to the report itself. False, with the
    // file closed, when it cannot be opened or is not a pain.002 report.
    bool open(const QString& path);
    bool isOpen() const { return m_file.isOpen(); }

    // Reads up to the next transaction: a returned item fills `item`, one of
    // any other status is only told of.
    Siguiente next(Devolucion& item);

    // Every transaction met so far, whatever its status.
    std::int64_t transacciones() const { return m_transacciones; }

    // The longest value kept of any element; the rest of a longer one is
    // dropped so that memory stays bounded.
    static constexpr qsizetype kMaxValor = 64 * 1024;
    // How far into the file the report element must begin: a file that is no
    // report is not read to its end just to be refused.
    static constexpr qint64 kMaxPrologo = 1024 * 1024;
    // The most bytes the parser is given while it hands out no token: it
    // holds a text, comment or tag whole until it ends, and a report has none
    // anywhere near this long, so a file with one is refused instead.
    static constexpr qint64 kMaxToken = 1024 * 1024;

private:
    // The next token, feeding the parser from the file as it asks for more.
    QXmlStreamReader::TokenType leer();
    Siguiente fallo() const;
    void empezarTransaccion();

    QFile m_file;
    QXmlStreamReader m_xml;
    bool m_finFichero = false;
    bool m_errorLectura = false;
    bool m_inicio = true; // still skipping a byte-order mark and white space
    qint64 m_leidos = 0;  // bytes read from the file
    qint64 m_tamano = 0;  // its size when it was opened
    qint64 m_sinToken = 0; // bytes given to the parser since its last token
    QString m_espacio;    // the document's namespace
    // The open elements from the report's root down, each by its place in the
    // tree of elements read, -1 for one that is not read.
    std::vector<int> m_nodos;
    QString* m_destino = nullptr;
    Devolucion m_actual;
    QString m_estado;
    QString m_iniciador;
    QString m_creDtTm;
    QString m_fechaCabecera;
    std::int64_t m_transacciones = 0;
};

// The amount of an item in whole cents: digits, optionally a point and up to
// two decimals (further decimals only zeros). No value for anything else.
std::optional<std::int64_t> importeCentimos(const QString& importe);

// The amount as the workbook writes it: the whole units without leading
// zeros, a comma and two decimals ("123.4" gives "123,40").
std::optional<QString> importeTextoLibro(const QString& importe);

// A date YYYY-MM-DD as dd/mm/yy; any other text as it is.
QString fechaVto(const QString& fecha);

// The reason texts of a reason code: the workbook's and the receipt's; an
// unknown code gives "Desconocido" and "DESCONOCIDO".
QString motivoLibro(const QString& codigo);
QString motivoRecibo(const QString& codigo);

// A Spanish IBAN: "ES" and 22 more characters (spaces between groups are
// passed over). Its bank, branch, control digits and account number lie at
// characters 5-8, 9-12, 13-14 and 15-24.
struct CuentaEspanola
{
    QString entidad;
    QString oficina;
    QString dc;
    QString numeroCuenta;
};
std::optional<CuentaEspanola> cuentaEspanola(const QString& iban);

} // namespace returns::sepa

#endif
