#include "returns/Pain002.h"

#include "returns/RegularFile.h"

#include <iterator>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace returns::sepa {

namespace {

constexpr qint64 kTrozo = 64 * 1024;

// The elements the report is read for.
enum class Campo {
    Ninguno,
    Transaccion,
    CreDtTm,
    Iniciador,
    Referencia,
    Estado,
    Motivo,
    Titular,
    Importe,
    Cuenta,
    Mandato,
    Concepto,
    FechaVto,
    Ordenante,
    CuentaOrdenante,
};

// One element of the report's tree, by its parent's place in the table: the
// report is followed element by element down this tree, so that each start
// tag costs a comparison of its own name with a few short names and no path
// text is built.
struct Nodo
{
    int padre;
    QStringView nombre;
    Campo campo;
};

// Later versions of the report put the parties' names one level deeper
// (Dbtr/Pty/Nm); both are read. Transaction values are under TxInfAndSts.
constexpr int kRaiz = 0;
constexpr Nodo kNodos[] = {
    /* 0 */ {-1, u"CstmrPmtStsRpt", Campo::Ninguno},
    /* 1 */ {0, u"GrpHdr", Campo::Ninguno},
    /* 2 */ {1, u"CreDtTm", Campo::CreDtTm},
    /* 3 */ {1, u"InitgPty", Campo::Ninguno},
    /* 4 */ {3, u"Nm", Campo::Iniciador},
    /* 5 */ {0, u"OrgnlPmtInfAndSts", Campo::Ninguno},
    /* 6 */ {5, u"TxInfAndSts", Campo::Transaccion},
    /* 7 */ {6, u"OrgnlEndToEndId", Campo::Referencia},
    /* 8 */ {6, u"TxSts", Campo::Estado},
    /* 9 */ {6, u"StsRsnInf", Campo::Ninguno},
    /* 10 */ {9, u"Rsn", Campo::Ninguno},
    /* 11 */ {10, u"Cd", Campo::Motivo},
    /* 12 */ {10, u"Prtry", Campo::Motivo},
    /* 13 */ {6, u"OrgnlTxRef", Campo::Ninguno},
    /* 14 */ {13, u"Amt", Campo::Ninguno},
    /* 15 */ {14, u"InstdAmt", Campo::Importe},
    /* 16 */ {13, u"ReqdColltnDt", Campo::FechaVto},
    /* 17 */ {16, u"Dt", Campo::FechaVto},
    /* 18 */ {13, u"MndtRltdInf", Campo::Ninguno},
    /* 19 */ {18, u"MndtId", Campo::Mandato},
    /* 20 */ {13, u"RmtInf", Campo::Ninguno},
    /* 21 */ {20, u"Ustrd", Campo::Concepto},
    /* 22 */ {13, u"Dbtr", Campo::Ninguno},
    /* 23 */ {22, u"Nm", Campo::Titular},
    /* 24 */ {22, u"Pty", Campo::Ninguno},
    /* 25 */ {24, u"Nm", Campo::Titular},
    /* 26 */ {13, u"DbtrAcct", Campo::Ninguno},
    /* 27 */ {26, u"Id", Campo::Ninguno},
    /* 28 */ {27, u"IBAN", Campo::Cuenta},
    /* 29 */ {13, u"Cdtr", Campo::Ninguno},
    /* 30 */ {29, u"Nm", Campo::Ordenante},
    /* 31 */ {29, u"Pty", Campo::Ninguno},
    /* 32 */ {31, u"Nm", Campo::Ordenante},
    /* 33 */ {13, u"CdtrAcct", Campo::Ninguno},
    /* 34 */ {33, u"Id", Campo::Ninguno},
    /* 35 */ {34, u"IBAN", Campo::CuentaOrdenante},
};

// The child of element `padre` of the given name, or -1 (for -1 too).
int hijo(int padre, QStringView nombre)
{
    if (padre < 0) {
        return -1;
    }
    for (int i = padre + 1; i < int(std::size(kNodos)); ++i) {
        if (kNodos[i].padre == padre && kNodos[i].nombre == nombre) {
            return i;
        }
    }
    return -1;
}

// The report's namespace: pain.002.001.NN, version 03 or later.
bool esEspacioPain002(QStringView uri)
{
    constexpr QStringView prefijo = u"urn:iso:std:iso:20022:tech:xsd:pain.002.001.";
    if (!uri.startsWith(prefijo) || uri.size() != prefijo.size() + 2) {
        return false;
    }
    const QStringView version = uri.mid(prefijo.size());
    if (!version[0].isDigit() || !version[1].isDigit()) {
        return false;
    }
    return version.toInt() >= 3;
}

bool todoDigitos(QStringView text)
{
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return !text.isEmpty();
}

// "YYYY-MM-DD" at the start of the text: its day, month and year.
bool partesFecha(QStringView text, QStringView& dia, QStringView& mes, QStringView& anio)
{
    if (text.size() < 10 || text[4] != u'-' || text[7] != u'-') {
        return false;
    }
    anio = text.mid(0, 4);
    mes = text.mid(5, 2);
    dia = text.mid(8, 2);
    return todoDigitos(anio) && todoDigitos(mes) && todoDigitos(dia);
}

// Reason codes of SEPA direct debit returns and their two wordings.
struct Motivo
{
    QStringView codigo;
    QStringView libro;
    QStringView recibo;
};
constexpr Motivo kMotivos[] = {
    {u"AC01", u"Número de cuenta incorrecto", u"NÚMERO DE CUENTA INCORRECTO"},
    {u"AC04", u"Cuenta cancelada", u"CUENTA CANCELADA"},
    {u"AC06", u"Cuenta bloqueada", u"CUENTA BLOQUEADA"},
    {u"AC13", u"Cuenta del deudor de consumidor", u"CUENTA DEL DEUDOR DE CONSUMIDOR"},
    {u"AG01", u"Operación no permitida en la cuenta", u"OPERACIÓN NO PERMITIDA EN LA CUENTA"},
    {u"AG02", u"Código de operación incorrecto", u"CÓDIGO DE OPERACIÓN INCORRECTO"},
    {u"AM04", u"Saldo insuficiente", u"SALDO INSUFICIENTE"},
    {u"AM05", u"Adeudo duplicado", u"ADEUDO DUPLICADO"},
    {u"BE05", u"Identificador del acreedor incorrecto", u"IDENTIFICADOR DEL ACREEDOR INCORRECTO"},
    {u"CNOR", u"Entidad del acreedor no registrada", u"ENTIDAD DEL ACREEDOR NO REGISTRADA"},
    {u"DNOR", u"Entidad del deudor no registrada", u"ENTIDAD DEL DEUDOR NO REGISTRADA"},
    {u"FF01", u"Formato de fichero no válido", u"FORMATO DE FICHERO NO VÁLIDO"},
    {u"MD01", u"Sin mandato válido", u"SIN MANDATO VÁLIDO"},
    {u"MD02", u"Faltan datos obligatorios del mandato", u"FALTAN DATOS OBLIGATORIOS DEL MANDATO"},
    {u"MD06", u"Reembolso pedido por el deudor", u"REEMBOLSO PEDIDO POR EL DEUDOR"},
    {u"MD07", u"Deudor fallecido", u"DEUDOR FALLECIDO"},
    {u"MS02", u"Rechazado por el deudor", u"RECHAZADO POR EL DEUDOR"},
    {u"MS03", u"Motivo no especificado", u"MOTIVO NO ESPECIFICADO"},
    {u"RC01", u"Código de entidad (BIC) incorrecto", u"CÓDIGO DE ENTIDAD (BIC) INCORRECTO"},
    {u"RR01", u"Falta la cuenta o identificación del deudor", u"FALTA LA CUENTA O IDENTIFICACIÓN DEL DEUDOR"},
    {u"RR02", u"Falta el nombre o la dirección del deudor", u"FALTA EL NOMBRE O LA DIRECCIÓN DEL DEUDOR"},
    {u"RR03", u"Falta el nombre o la dirección del acreedor", u"FALTA EL NOMBRE O LA DIRECCIÓN DEL ACREEDOR"},
    {u"RR04", u"Motivo regulatorio", u"MOTIVO REGULATORIO"},
    {u"SL01", u"Servicio específico de la entidad del deudor", u"SERVICIO ESPECÍFICO DE LA ENTIDAD DEL DEUDOR"},
};

const Motivo* motivo(const QString& codigo)
{
    for (const Motivo& m : kMotivos) {
        if (m.codigo == codigo) {
            return &m;
        }
    }
    return nullptr;
}

// The wording of a reason as a text over the table's own characters, which
// live as long as the program: no copy is made per item.
QString textoFijo(QStringView texto)
{
    return QString::fromRawData(texto.data(), texto.size());
}

} // namespace

bool Pain002Reader::open(const QString& path)
{
    m_file.close();
    const int fd = openRegularFile(path).fd;
    if (fd < 0 || !m_file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0) {
            ::close(fd);
        }
        return false;
    }
    m_xml.clear();
    m_finFichero = m_errorLectura = false;
    m_inicio = true;
    m_leidos = 0;
    m_sinToken = 0;
    m_tamano = m_file.size();
    m_destino = nullptr;
    m_transacciones = 0;
    m_iniciador.clear();
    m_fechaCabecera.clear();

    // The root element must be the report's Document, and its first child the
    // status report itself; a DTD before it is refused.
    bool raiz = false;
    for (;;) {
        const QXmlStreamReader::TokenType token = leer();
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::Invalid
            || token == QXmlStreamReader::EndElement || token == QXmlStreamReader::EndDocument) {
            break;
        }
        if (m_leidos > kMaxPrologo) {
            break;
        }
        if (token != QXmlStreamReader::StartElement) {
            continue;
        }
        if (!raiz) {
            if (m_xml.name() != u"Document" || !esEspacioPain002(m_xml.namespaceUri())) {
                break;
            }
            m_espacio = m_xml.namespaceUri().toString();
            raiz = true;
            continue;
        }
        if (m_xml.name() != u"CstmrPmtStsRpt" || m_xml.namespaceUri() != m_espacio) {
            break;
        }
        m_nodos = {kRaiz};
        return true;
    }
    m_file.close();
    m_xml.clear();
    return false;
}

QXmlStreamReader::TokenType Pain002Reader::leer()
{
    for (;;) {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        if (token != QXmlStreamReader::Invalid || m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError
            || m_finFichero) {
            m_sinToken = 0;
            return token;
        }
        if (m_sinToken > kMaxToken) {
            m_xml.raiseError(QStringLiteral("un texto o una etiqueta demasiado largos"));
            return QXmlStreamReader::Invalid;
        }
        QByteArray trozo(kTrozo, Qt::Uninitialized);
        const qint64 leidos = m_file.read(trozo.data(), kTrozo);
        if (leidos <= 0) {
            // A file that ends before the size it had is one cut while being
            // read: its end is no end of the report.
            m_errorLectura = leidos < 0 || m_leidos < m_tamano;
            m_finFichero = true;
            // Once more, so that the parser tells what the end left unfinished.
            return m_xml.readNext();
        }
        trozo.truncate(leidos);
        m_leidos += leidos;
        m_sinToken += leidos;
        if (m_inicio) {
            // A byte-order mark and white space before the document are passed over.
            qsizetype desde = trozo.startsWith("\xEF\xBB\xBF") ? 3 : 0;
            while (desde < trozo.size()
                   && (trozo[desde] == ' ' || trozo[desde] == '\t' || trozo[desde] == '\r' || trozo[desde] == '\n')) {
                ++desde;
            }
            trozo.remove(0, desde);
            if (trozo.isEmpty()) {
                continue;
            }
            m_inicio = false;
        }
        m_xml.addData(trozo);
    }
}

Pain002Reader::Siguiente Pain002Reader::fallo() const
{
    return m_errorLectura ? Siguiente::Lectura : Siguiente::Formato;
}

void Pain002Reader::empezarTransaccion()
{
    m_actual = Devolucion{};
    m_estado.clear();
}

Pain002Reader::Siguiente Pain002Reader::next(Devolucion& item)
{
    if (!m_file.isOpen()) {
        return Siguiente::Fin;
    }
    for (;;) {
        switch (leer()) {
        case QXmlStreamReader::StartElement: {
            m_destino = nullptr;
            // Elements of another namespace, and everything inside an element
            // not read, belong to no element of the report's tree.
            int nodo = hijo(m_nodos.empty() ? -1 : m_nodos.back(), m_xml.name());
            if (nodo >= 0 && m_xml.namespaceUri() != m_espacio) {
                nodo = -1;
            }
            m_nodos.push_back(nodo);
            if (nodo < 0) {
                break;
            }
            switch (kNodos[nodo].campo) {
            case Campo::Transaccion: empezarTransaccion(); break;
            case Campo::CreDtTm:
                m_creDtTm.clear();
                m_destino = &m_creDtTm;
                break;
            case Campo::Iniciador:
                m_iniciador.clear();
                m_destino = &m_iniciador;
                break;
            case Campo::Ninguno: break;
            case Campo::Referencia: m_destino = &m_actual.codigoReferencia; break;
            case Campo::Estado: m_destino = &m_estado; break;
            case Campo::Motivo:
                // The first reason given is the one reported.
                if (m_actual.codigoDevolucion.isEmpty()) {
                    m_destino = &m_actual.codigoDevolucion;
                }
                break;
            case Campo::Titular: m_destino = &m_actual.nombreTitular; break;
            case Campo::Importe:
                m_actual.moneda = m_xml.attributes().value(QString(), u"Ccy"_s).toString();
                m_destino = &m_actual.importe;
                break;
            case Campo::Cuenta: m_destino = &m_actual.cuentaCorriente; break;
            case Campo::Mandato: m_destino = &m_actual.referenciaInterna; break;
            case Campo::Concepto:
                if (!m_actual.concepto.isEmpty()) {
                    m_actual.concepto += u' ';
                }
                m_destino = &m_actual.concepto;
                break;
            case Campo::FechaVto: m_destino = &m_actual.fechaVto; break;
            case Campo::Ordenante: m_destino = &m_actual.nombreOrdenante; break;
            case Campo::CuentaOrdenante: m_destino = &m_actual.cuentaOrdenante; break;
            }
            break;
        }
        case QXmlStreamReader::Characters:
            if (m_destino && m_destino->size() < kMaxValor) {
                m_destino->append(m_xml.text().left(kMaxValor - m_destino->size()));
            }
            break;
        case QXmlStreamReader::EndElement: {
            m_destino = nullptr;
            if (m_nodos.empty()) {
                // The root element closed: the report is complete.
                m_file.close();
                return Siguiente::Fin;
            }
            const int nodo = m_nodos.back();
            m_nodos.pop_back();
            const Campo campo = nodo < 0 ? Campo::Ninguno : kNodos[nodo].campo;
            if (campo == Campo::CreDtTm) {
                // dd/mm/yyyy; a text that is no date stays as it is.
                QStringView dia, mes, anio;
                m_fechaCabecera = partesFecha(m_creDtTm, dia, mes, anio)
                                      ? dia.toString() + u'/' + mes.toString() + u'/' + anio.toString()
                                      : m_creDtTm;
            }
            if (campo == Campo::Transaccion) {
                ++m_transacciones;
                if (m_estado == u"RJCT") {
                    if (m_actual.nombreOrdenante.isEmpty()) {
                        m_actual.nombreOrdenante = m_iniciador;
                    }
                    m_actual.fechaCabecera = m_fechaCabecera;
                    item = std::move(m_actual);
                    m_actual = Devolucion{};
                    return Siguiente::Devolucion;
                }
                return Siguiente::Otra;
            }
            break;
        }
        case QXmlStreamReader::EndDocument:
            m_file.close();
            return Siguiente::Fin;
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
        case QXmlStreamReader::Invalid:
            m_file.close();
            return fallo();
        default:
            break;
        }
    }
}

std::optional<std::int64_t> importeCentimos(const QString& importe)
{
    const QStringView texto = QStringView(importe).trimmed();
    const qsizetype punto = texto.indexOf(u'.');
    const QStringView enteros = punto < 0 ? texto : texto.left(punto);
    const QStringView decimales = punto < 0 ? QStringView() : texto.mid(punto + 1);
    // Up to 15 whole digits: the amount stays exact as a double too.
    if (!todoDigitos(enteros) || enteros.size() > 15 || (punto >= 0 && !todoDigitos(decimales))) {
        return std::nullopt;
    }
    for (qsizetype i = 2; i < decimales.size(); ++i) {
        if (decimales[i] != u'0') {
            return std::nullopt; // a fraction of a cent
        }
    }
    std::int64_t centimos = 0;
    for (const QChar c : enteros) {
        centimos = centimos * 10 + (c.unicode() - u'0');
    }
    centimos *= 100;
    if (!decimales.isEmpty()) {
        centimos += (decimales[0].unicode() - u'0') * 10;
    }
    if (decimales.size() > 1) {
        centimos += decimales[1].unicode() - u'0';
    }
    return centimos;
}

std::optional<QString> importeTextoLibro(const QString& importe)
{
    const std::optional<std::int64_t> centimos = importeCentimos(importe);
    if (!centimos) {
        return std::nullopt;
    }
    // Written backwards into one text of its final size: one allocation per
    // amount, as it is made once per returned item.
    char16_t cifras[24];
    qsizetype n = 0;
    std::int64_t resto = *centimos;
    cifras[n++] = char16_t(u'0' + resto % 10);
    resto /= 10;
    cifras[n++] = char16_t(u'0' + resto % 10);
    resto /= 10;
    cifras[n++] = u',';
    do {
        cifras[n++] = char16_t(u'0' + resto % 10);
        resto /= 10;
    } while (resto > 0);
    QString texto(n, Qt::Uninitialized);
    QChar* out = texto.data();
    for (qsizetype i = 0; i < n; ++i) {
        out[i] = QChar(cifras[n - 1 - i]);
    }
    return texto;
}

QString fechaVto(const QString& fecha)
{
    QStringView dia, mes, anio;
    if (fecha.size() != 10 || !partesFecha(fecha, dia, mes, anio)) {
        return fecha;
    }
    const QChar partes[] = {dia[0], dia[1], u'/', mes[0], mes[1], u'/', anio[2], anio[3]};
    return QString(partes, std::size(partes));
}

QString motivoLibro(const QString& codigo)
{
    const Motivo* m = motivo(codigo);
    return m ? textoFijo(m->libro) : u"Desconocido"_s;
}

QString motivoRecibo(const QString& codigo)
{
    const Motivo* m = motivo(codigo);
    return m ? textoFijo(m->recibo) : u"DESCONOCIDO"_s;
}

std::optional<CuentaEspanola> cuentaEspanola(const QString& iban)
{
    QString compacto = iban;
    compacto.remove(u' ');
    if (compacto.size() != 24 || !compacto.startsWith(u"ES")) {
        return std::nullopt;
    }
    return CuentaEspanola{compacto.mid(4, 4), compacto.mid(8, 4), compacto.mid(12, 2), compacto.mid(14, 10)};
}

} // namespace returns::sepa
