#ifndef TOLVAN_RETURNS_PAIN002_H
#define TOLVAN_RETURNS_PAIN002_H

#include <QByteArray>
#include <QFile>
#include <QString>

#include <array>
#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

struct _xmlParserCtxt; // libxml2's parser

// The SEPA returns file: the ISO 20022 customer payment status report
// (pain.002.001.03 and later versions with the same elements), in which a
// Spanish bank reports the direct debits that came back. Every transaction
// whose status is RJCT (its own, else its batch's, else its group's) is one
// returned item, and so is every rejected batch that lists no transaction.
namespace returns::sepa {

// One returned item, its values as the report gives them, each without the
// XML white space around it. The status and the reason of a transaction may
// come from its batch or its group when it has none of its own.
struct Devolucion
{
    QString codigoReferencia;  // OrgnlEndToEndId; of a whole batch, its id
    QString nombreTitular;     // OrgnlTxRef/Dbtr/Nm
    QString importe;           // OrgnlTxRef/Amt/InstdAmt, e.g. "123.45"; of a whole batch, OrgnlCtrlSum
    QString moneda;            // its Ccy attribute (empty: euros)
    QString codigoDevolucion;  // StsRsnInf/Rsn/Cd, or Prtry: the transaction's, its batch's or its group's
    QString cuentaCorriente;   // OrgnlTxRef/DbtrAcct/Id/IBAN
    QString referenciaInterna; // OrgnlTxRef/MndtRltdInf/MndtId (or DrctDbtMndt/MndtId)
    QString concepto;          // OrgnlTxRef/RmtInf/Ustrd, several joined by a space
    QString fechaVto;          // OrgnlTxRef/ReqdColltnDt, YYYY-MM-DD
    QString nombreOrdenante;   // OrgnlTxRef/Cdtr/Nm, else GrpHdr/InitgPty/Nm
    QString cuentaOrdenante;   // OrgnlTxRef/CdtrAcct/Id/IBAN
    QString fechaCabecera;     // the report's GrpHdr/CreDtTm as dd/mm/yyyy
    // A batch the bank rejected whole without listing its transactions (or a
    // report rejected at group level with no batch listed): the item stands
    // for all of them. It has no debtor; its id is the batch's OrgnlPmtInfId
    // (else the report's OrgnlMsgId), `importe` its OrgnlCtrlSum and
    // `numeroAdeudos` its OrgnlNbOfTxs, each empty when absent; the ordering
    // party is the report's GrpHdr/InitgPty/Nm.
    bool remesaCompleta = false;
    QString numeroAdeudos;
};

// Calls `accion` on every text of an item (a Devolucion, const or not): the
// reader empties them so for each transaction, and a check of an item's
// values goes through them so.
template <typename Item, typename Accion>
requires std::same_as<std::remove_const_t<Item>, Devolucion>
void paraCadaValor(Item& item, Accion accion)
{
    // A text added to the item must be added here too, or a transaction
    // would keep the value of one before it.
    static_assert(sizeof(Devolucion) == 13 * sizeof(QString) + alignof(QString));
    for (auto* valor :
         {&item.codigoReferencia, &item.nombreTitular, &item.importe, &item.moneda, &item.codigoDevolucion,
          &item.cuentaCorriente, &item.referenciaInterna, &item.concepto, &item.fechaVto, &item.nombreOrdenante,
          &item.cuentaOrdenante, &item.fechaCabecera, &item.numeroAdeudos}) {
        accion(*valor);
    }
}

// What reading up to the next transaction of a report gave.
enum class ReportRead : std::uint8_t {
    Item,        // a returned item
    OtherStatus, // nothing: a transaction of another status was passed over
    End,         // nothing: the report had ended well formed
    Malformed,   // nothing: the XML is not well formed or not a status report
    Failed,      // nothing: the file could not be read, or was cut while being read
};

// Reads a payment status report as a stream with libxml2's push parser: the
// items are handed out one at a time, and only the few transactions of the
// last 16 KiB given to the parser are held, whatever the size of the file. No
// DTD is accepted and no external entity is ever loaded: a document with a
// DTD is refused as malformed.
class Pain002Reader
{
public:
    // Opens a regular file and reads up to the report itself. False, with the
    // file closed, when it cannot be opened or is not a pain.002 report.
    bool open(const QString& path);
    bool isOpen() const { return m_file.isOpen(); }

    // Reads up to the next transaction: a returned item fills `item`, one of
    // any other status is only told of. Once the report has been refused,
    // every later call tells the same failure again, so that no caller takes
    // a refused report for a whole one.
    ReportRead next(Devolucion& item);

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
    // How far the document has been read.
    enum class Fase {
        Prologo, // opening: before the report element
        Informe, // inside the report
    };
    struct LiberarParser
    {
        void operator()(_xmlParserCtxt* parser) const;
    };
    // What one next() hands out, in the order the parser met them.
    struct Entrega
    {
        ReportRead paso = ReportRead::End;
        Devolucion item;
    };

    // Gives the parser the file's next part. False when the document failed
    // or ended, or when the whole file had been given already.
    bool avanzar();
    ReportRead fallo() const;
    void cerrar();
    // Stops the parser for good: the document is refused.
    void abortar();
    // The queue's next entry, its item as the last one left it.
    Entrega& entregar(ReportRead paso);

    // The parser's handlers, `datos` being the reader.
    static void alEmpezar(void* datos, const unsigned char* nombre, const unsigned char* prefijo,
                          const unsigned char* espacio, int espacios, const unsigned char** declarados, int atributos,
                          int porDefecto, const unsigned char** valores);
    static void alTerminar(void* datos, const unsigned char* nombre, const unsigned char* prefijo,
                           const unsigned char* espacio);
    static void alTexto(void* datos, const unsigned char* texto, int longitud);
    static void alMarcar(void* datos); // a comment or processing instruction
    static void alDoctype(void* datos);
    static void alError(void* datos, int nivel);

    void empezarPrologo(const unsigned char* espacio, const unsigned char* nombre);
    void empezarElemento(const unsigned char* espacio, const unsigned char* nombre, int atributos,
                         const unsigned char** valores);
    void terminarElemento();
    void empezarTransaccion();
    void empezarRemesa();
    void leerMoneda(const char* desde, const char* hasta);
    void empezarValor(QString& destino);
    void reemplazarValor(QString& destino);
    void anadirTexto(const char* texto, int longitud);
    void terminarValor();
    // A whole rejected batch, or the whole rejected report, as one item.
    Devolucion remesaCompleta(const QString& id, const QString& adeudos, const QString& suma,
                              const QString& motivo) const;

    QFile m_file;
    std::unique_ptr<_xmlParserCtxt, LiberarParser> m_xml;
    // The names of the tree's elements as the parser holds them, each with
    // its place in the tree's table of names, by a hash of the pointer: a
    // name read is one of them when it is the same pointer.
    std::array<std::pair<const unsigned char*, int>, 128> m_nombres{};
    const unsigned char* m_nombreDocumento = nullptr;
    const unsigned char* m_nombreInforme = nullptr;
    const unsigned char* m_espacio = nullptr; // the document's namespace, as the parser holds it
    Fase m_fase = Fase::Prologo;
    int m_profundidad = 0;    // elements open while opening
    bool m_error = false;     // refused
    bool m_fin = false;       // the document's root closed
    bool m_terminado = false; // the end of the report has been handed out
    // What the parser met in the last piece it was given, handed out one at
    // a time from m_primera on: the pieces are small, so that only a few
    // transactions are held at a time.
    // Its entries from m_entregas on are free, their values' storage kept
    // for the next part's (for the first kEntregasGuardadas only, so that a
    // part of many transactions leaves nothing large behind).
    std::vector<Entrega> m_cola;
    std::size_t m_primera = 0;
    std::size_t m_entregas = 0;
    static constexpr std::size_t kEntregasGuardadas = 64;
    bool m_finFichero = false;
    bool m_errorLectura = false;
    bool m_inicio = true;  // still skipping a byte-order mark and white space
    qint64 m_leidos = 0;   // bytes read from the file
    qint64 m_tamano = 0;   // its size when it was opened
    qint64 m_sinToken = 0; // bytes given to the parser since it last reported anything
    qint64 m_texto = 0;    // bytes of text since the last tag
    QByteArray m_trozo;    // the piece of the file being given to the parser
    qsizetype m_dado = 0;  // how much of it the parser has been given
    // The open elements from the report's root down, each by its place in the
    // tree of elements read, -1 for one that is not read.
    std::vector<int> m_nodos;
    // The value being read: its UTF-8 bytes from its first character that is
    // not white space, decoded into m_destino when its element ends.
    QString* m_destino = nullptr;
    std::string m_valor;
    bool m_separar = false; // a space goes before the value when it is not empty
    Devolucion m_actual;
    QString m_estado;
    QString m_iniciador;
    QString m_creDtTm;
    QString m_fechaCabecera;
    // The original group: its message id, count, sum, status and first reason.
    QString m_idMensaje;
    QString m_adeudosGrupo;
    QString m_sumaGrupo;
    QString m_estadoGrupo;
    QString m_motivoGrupo;
    // The batch being read: the same, and how many transactions it listed.
    QString m_idRemesa;
    QString m_adeudosRemesa;
    QString m_sumaRemesa;
    QString m_estadoRemesa;
    QString m_motivoRemesa;
    std::int64_t m_transaccionesRemesa = 0;
    std::int64_t m_remesas = 0; // batches met so far
};

// The amount of an item in whole cents: digits, optionally a point and up to
// two decimals (further decimals only zeros). No value for anything else.
std::optional<std::int64_t> importeCentimos(const QString& importe);

// The amount as the workbook writes it: the whole units without leading
// zeros, a comma and two decimals ("123.4" gives "123,40").
std::optional<QString> importeTextoLibro(const QString& importe);

// True for an amount in euros: a Ccy of "EUR", or none.
bool enEuros(const QString& moneda);

// An item's amount as column C holds it: a plain amount as importeTextoLibro
// gives it, any other as the report sent it ("1.5E2"); either followed by its
// currency code when it is not in euros ("8,00 USD").
QString importeLibro(const QString& importe, const QString& moneda);
// The same into `texto`, in the storage it has when no one else holds it (one
// amount per returned item); `centimos` is importeCentimos(importe).
void importeLibro(const QString& importe, const QString& moneda, std::optional<std::int64_t> centimos, QString& texto);

// What an item's amount adds to its worksheet's total, which is in euros, in
// cents: nothing for an amount that is not plain or not in euros.
std::optional<std::int64_t> importeTotalCentimos(const QString& importe, const QString& moneda);

// An amount the receipt prints as the report sent it: none for a plain
// amount, which the receipt writes from its cents with the separators of the
// user's regional settings; the text itself for any other. The currency has
// a box of its own on the receipt.
std::optional<QString> importeTalRecibo(const QString& importe);

// Column B and column C of a whole rejected batch: "Remesa completa: N
// adeudos" ("Remesa completa" when the report gives no count), and its sum as
// the workbook writes amounts ("0,00" when the report gives none).
QString remesaCompletaLibro(const QString& numeroAdeudos);
QString importeRemesaLibro(const QString& suma);

// A date YYYY-MM-DD as dd/mm/yy; any other text as it is.
QString fechaVto(const QString& fecha);
void fechaVto(const QString& fecha, QString& texto); // the same into `texto`'s storage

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
