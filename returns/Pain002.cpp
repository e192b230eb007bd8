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
    Informe,
    CreDtTm,
    Iniciador,
    Grupo,
    IdMensaje,
    AdeudosGrupo,
    SumaGrupo,
    EstadoGrupo,
    MotivoGrupo,
    Remesa,
    IdRemesa,
    AdeudosRemesa,
    SumaRemesa,
    EstadoRemesa,
    MotivoRemesa,
    Transaccion,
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

// The status and the reason may be given for the original group, for a batch
// (OrgnlPmtInfAndSts) or for a transaction (TxInfAndSts). Later versions of
// the report put the parties' names one level deeper (Dbtr/Pty/Nm) and the
// mandate inside DrctDbtMndt; both are read. A parent always comes before its
// children.
constexpr int kRaiz = 0;
constexpr Nodo kNodos[] = {
    /* 0 */ {-1, u"CstmrPmtStsRpt", Campo::Informe},
    /* 1 */ {0, u"GrpHdr", Campo::Ninguno},
    /* 2 */ {1, u"CreDtTm", Campo::CreDtTm},
    /* 3 */ {1, u"InitgPty", Campo::Ninguno},
    /* 4 */ {3, u"Nm", Campo::Iniciador},
    /* 5 */ {0, u"OrgnlGrpInfAndSts", Campo::Grupo},
    /* 6 */ {5, u"OrgnlMsgId", Campo::IdMensaje},
    /* 7 */ {5, u"OrgnlNbOfTxs", Campo::AdeudosGrupo},
    /* 8 */ {5, u"OrgnlCtrlSum", Campo::SumaGrupo},
    /* 9 */ {5, u"GrpSts", Campo::EstadoGrupo},
    /* 10 */ {5, u"StsRsnInf", Campo::Ninguno},
    /* 11 */ {10, u"Rsn", Campo::Ninguno},
    /* 12 */ {11, u"Cd", Campo::MotivoGrupo},
    /* 13 */ {11, u"Prtry", Campo::MotivoGrupo},
    /* 14 */ {0, u"OrgnlPmtInfAndSts", Campo::Remesa},
    /* 15 */ {14, u"TxInfAndSts", Campo::Transaccion},
    /* 16 */ {14, u"OrgnlPmtInfId", Campo::IdRemesa},
    /* 17 */ {14, u"OrgnlNbOfTxs", Campo::AdeudosRemesa},
    /* 18 */ {14, u"OrgnlCtrlSum", Campo::SumaRemesa},
    /* 19 */ {14, u"PmtInfSts", Campo::EstadoRemesa},
    /* 20 */ {14, u"StsRsnInf", Campo::Ninguno},
    /* 21 */ {20, u"Rsn", Campo::Ninguno},
    /* 22 */ {21, u"Cd", Campo::MotivoRemesa},
    /* 23 */ {21, u"Prtry", Campo::MotivoRemesa},
    /* 24 */ {15, u"OrgnlEndToEndId", Campo::Referencia},
    /* 25 */ {15, u"TxSts", Campo::Estado},
    /* 26 */ {15, u"StsRsnInf", Campo::Ninguno},
    /* 27 */ {26, u"Rsn", Campo::Ninguno},
    /* 28 */ {27, u"Cd", Campo::Motivo},
    /* 29 */ {27, u"Prtry", Campo::Motivo},
    /* 30 */ {15, u"OrgnlTxRef", Campo::Ninguno},
    /* 31 */ {30, u"Amt", Campo::Ninguno},
    /* 32 */ {31, u"InstdAmt", Campo::Importe},
    /* 33 */ {30, u"ReqdColltnDt", Campo::FechaVto},
    /* 34 */ {33, u"Dt", Campo::FechaVto},
    /* 35 */ {30, u"MndtRltdInf", Campo::Ninguno},
    /* 36 */ {35, u"MndtId", Campo::Mandato},
    /* 37 */ {35, u"DrctDbtMndt", Campo::Ninguno},
    /* 38 */ {37, u"MndtId", Campo::Mandato},
    /* 39 */ {30, u"RmtInf", Campo::Ninguno},
    /* 40 */ {39, u"Ustrd", Campo::Concepto},
    /* 41 */ {30, u"Dbtr", Campo::Ninguno},
    /* 42 */ {41, u"Nm", Campo::Titular},
    /* 43 */ {41, u"Pty", Campo::Ninguno},
    /* 44 */ {43, u"Nm", Campo::Titular},
    /* 45 */ {30, u"DbtrAcct", Campo::Ninguno},
    /* 46 */ {45, u"Id", Campo::Ninguno},
    /* 47 */ {46, u"IBAN", Campo::Cuenta},
    /* 48 */ {30, u"Cdtr", Campo::Ninguno},
    /* 49 */ {48, u"Nm", Campo::Ordenante},
    /* 50 */ {48, u"Pty", Campo::Ninguno},
    /* 51 */ {50, u"Nm", Campo::Ordenante},
    /* 52 */ {30, u"CdtrAcct", Campo::Ninguno},
    /* 53 */ {52, u"Id", Campo::Ninguno},
    /* 54 */ {53, u"IBAN", Campo::CuentaOrdenante},
};

// XML white space: what a pretty-printed report puts around its values.
bool esBlancoXml(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

QStringView sinBlancosXml(QStringView text)
{
    while (!text.isEmpty() && esBlancoXml(text.front())) {
        text = text.mid(1);
    }
    while (!text.isEmpty() && esBlancoXml(text.back())) {
        text.chop(1);
    }
    return text;
}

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

// Reason codes of SEPA direct debit returns and rejections, as the Spanish
// lists hold them, and their two wordings; every SEPA returns file reads its
// codes here.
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
    {u"BE01", u"El titular de la cuenta no coincide con el deudor",
     u"EL TITULAR DE LA CUENTA NO COINCIDE CON EL DEUDOR"},
    {u"BE05", u"Identificador del acreedor incorrecto", u"IDENTIFICADOR DEL ACREEDOR INCORRECTO"},
    {u"CNOR", u"Entidad del acreedor no registrada", u"ENTIDAD DEL ACREEDOR NO REGISTRADA"},
    {u"DNOR", u"Entidad del deudor no registrada", u"ENTIDAD DEL DEUDOR NO REGISTRADA"},
    {u"ED05", u"Liquidación fallida", u"LIQUIDACIÓN FALLIDA"},
    {u"FF01", u"Formato de fichero no válido", u"FORMATO DE FICHERO NO VÁLIDO"},
    {u"FF05", u"Tipo de adeudo incorrecto", u"TIPO DE ADEUDO INCORRECTO"},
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
    m_idMensaje.clear();
    m_adeudosGrupo.clear();
    m_sumaGrupo.clear();
    m_estadoGrupo.clear();
    m_motivoGrupo.clear();
    m_remesas = 0;
    empezarRemesa();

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

void Pain002Reader::empezarRemesa()
{
    m_idRemesa.clear();
    m_adeudosRemesa.clear();
    m_sumaRemesa.clear();
    m_estadoRemesa.clear();
    m_motivoRemesa.clear();
    m_transaccionesRemesa = 0;
}

// The characters of the element that starts go to `destino`, after what it
// holds.
void Pain002Reader::empezarValor(QString& destino)
{
    m_destino = &destino;
    m_inicioValor = destino.size();
}

// The value ends: the white space after its last character goes (the white
// space before its first one was never kept).
void Pain002Reader::terminarValor()
{
    if (m_destino) {
        qsizetype fin = m_destino->size();
        while (fin > m_inicioValor && esBlancoXml(m_destino->at(fin - 1))) {
            --fin;
        }
        m_destino->truncate(fin);
    }
    m_destino = nullptr;
    m_separar = false;
}

Devolucion Pain002Reader::remesaCompleta(const QString& id, const QString& adeudos, const QString& suma,
                                         const QString& motivo) const
{
    Devolucion item;
    item.remesaCompleta = true;
    item.codigoReferencia = id;
    item.numeroAdeudos = adeudos;
    item.importe = suma;
    item.codigoDevolucion = motivo;
    item.nombreOrdenante = m_iniciador;
    item.fechaCabecera = m_fechaCabecera;
    return item;
}

Pain002Reader::Siguiente Pain002Reader::next(Devolucion& item)
{
    if (!m_file.isOpen()) {
        return Siguiente::Fin;
    }
    // A status or reason given for the group or a batch holds for what
    // follows it: one given after the transactions it would hold for could
    // change their status when they have already been handed on, and such a
    // report is refused rather than read another way than it says.
    const auto fueraDeOrden = [this] {
        m_file.close();
        return Siguiente::Formato;
    };
    for (;;) {
        switch (leer()) {
        case QXmlStreamReader::StartElement: {
            terminarValor();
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
            case Campo::Ninguno:
            case Campo::Informe: break;
            case Campo::CreDtTm:
                m_creDtTm.clear();
                empezarValor(m_creDtTm);
                break;
            case Campo::Iniciador:
                m_iniciador.clear();
                empezarValor(m_iniciador);
                break;
            case Campo::Grupo:
                if (m_remesas > 0) {
                    return fueraDeOrden();
                }
                break;
            case Campo::IdMensaje:
                m_idMensaje.clear();
                empezarValor(m_idMensaje);
                break;
            case Campo::AdeudosGrupo:
                m_adeudosGrupo.clear();
                empezarValor(m_adeudosGrupo);
                break;
            case Campo::SumaGrupo:
                m_sumaGrupo.clear();
                empezarValor(m_sumaGrupo);
                break;
            case Campo::EstadoGrupo:
                m_estadoGrupo.clear();
                empezarValor(m_estadoGrupo);
                break;
            case Campo::MotivoGrupo:
                // At each level the first reason given is the one reported.
                if (m_motivoGrupo.isEmpty()) {
                    empezarValor(m_motivoGrupo);
                }
                break;
            case Campo::Remesa:
                ++m_remesas;
                empezarRemesa();
                break;
            case Campo::IdRemesa:
                m_idRemesa.clear();
                empezarValor(m_idRemesa);
                break;
            case Campo::AdeudosRemesa:
                m_adeudosRemesa.clear();
                empezarValor(m_adeudosRemesa);
                break;
            case Campo::SumaRemesa:
                m_sumaRemesa.clear();
                empezarValor(m_sumaRemesa);
                break;
            case Campo::EstadoRemesa:
                if (m_transaccionesRemesa > 0) {
                    return fueraDeOrden();
                }
                m_estadoRemesa.clear();
                empezarValor(m_estadoRemesa);
                break;
            case Campo::MotivoRemesa:
                if (m_transaccionesRemesa > 0) {
                    return fueraDeOrden();
                }
                if (m_motivoRemesa.isEmpty()) {
                    empezarValor(m_motivoRemesa);
                }
                break;
            case Campo::Transaccion:
                ++m_transaccionesRemesa;
                empezarTransaccion();
                break;
            case Campo::Referencia: empezarValor(m_actual.codigoReferencia); break;
            case Campo::Estado:
                m_estado.clear();
                empezarValor(m_estado);
                break;
            case Campo::Motivo:
                if (m_actual.codigoDevolucion.isEmpty()) {
                    empezarValor(m_actual.codigoDevolucion);
                }
                break;
            case Campo::Titular: empezarValor(m_actual.nombreTitular); break;
            case Campo::Importe:
                m_actual.moneda =
                    sinBlancosXml(m_xml.attributes().value(QString(), u"Ccy"_s)).toString();
                empezarValor(m_actual.importe);
                break;
            case Campo::Cuenta: empezarValor(m_actual.cuentaCorriente); break;
            case Campo::Mandato: empezarValor(m_actual.referenciaInterna); break;
            case Campo::Concepto:
                m_separar = !m_actual.concepto.isEmpty();
                empezarValor(m_actual.concepto);
                break;
            case Campo::FechaVto: empezarValor(m_actual.fechaVto); break;
            case Campo::Ordenante: empezarValor(m_actual.nombreOrdenante); break;
            case Campo::CuentaOrdenante: empezarValor(m_actual.cuentaOrdenante); break;
            }
            break;
        }
        case QXmlStreamReader::Characters:
            if (m_destino && m_destino->size() < kMaxValor) {
                QStringView texto = m_xml.text();
                if (m_destino->size() == m_inicioValor) {
                    // White space before the value's first character is no part of it.
                    while (!texto.isEmpty() && esBlancoXml(texto.front())) {
                        texto = texto.mid(1);
                    }
                    if (texto.isEmpty()) {
                        break;
                    }
                    if (m_separar) {
                        m_destino->append(u' ');
                        m_inicioValor = m_destino->size();
                        m_separar = false;
                    }
                }
                m_destino->append(texto.left(kMaxValor - m_destino->size()));
            }
            break;
        case QXmlStreamReader::EndElement: {
            terminarValor();
            if (m_nodos.empty()) {
                // The document's root closed: the report is complete.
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
                // The transaction's own status, else its batch's, else its group's.
                const QString& estado = !m_estado.isEmpty()        ? m_estado
                                        : !m_estadoRemesa.isEmpty() ? m_estadoRemesa
                                                                    : m_estadoGrupo;
                if (estado == u"RJCT") {
                    if (m_actual.codigoDevolucion.isEmpty()) {
                        m_actual.codigoDevolucion = !m_motivoRemesa.isEmpty() ? m_motivoRemesa : m_motivoGrupo;
                    }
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
            if (campo == Campo::Remesa && m_transaccionesRemesa == 0) {
                // A batch rejected with none of its transactions listed.
                const QString& estado = !m_estadoRemesa.isEmpty() ? m_estadoRemesa : m_estadoGrupo;
                if (estado == u"RJCT") {
                    item = remesaCompleta(!m_idRemesa.isEmpty() ? m_idRemesa : m_idMensaje, m_adeudosRemesa,
                                          m_sumaRemesa, !m_motivoRemesa.isEmpty() ? m_motivoRemesa : m_motivoGrupo);
                    return Siguiente::Devolucion;
                }
            }
            if (campo == Campo::Informe && m_remesas == 0 && m_estadoGrupo == u"RJCT") {
                // A report rejected at group level with no batch listed.
                item = remesaCompleta(m_idMensaje, m_adeudosGrupo, m_sumaGrupo, m_motivoGrupo);
                return Siguiente::Devolucion;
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

bool enEuros(const QString& moneda)
{
    return moneda.isEmpty() || moneda == u"EUR";
}

QString importeLibro(const QString& importe, const QString& moneda)
{
    QString texto = importeTextoLibro(importe).value_or(importe);
    if (!enEuros(moneda) && !texto.isEmpty()) {
        texto += u' ';
        texto += moneda;
    }
    return texto;
}

std::optional<std::int64_t> importeTotalCentimos(const QString& importe, const QString& moneda)
{
    return enEuros(moneda) ? importeCentimos(importe) : std::nullopt;
}

std::optional<QString> importeTalRecibo(const QString& importe)
{
    return importeCentimos(importe) ? std::nullopt : std::optional<QString>(importe);
}

QString remesaCompletaLibro(const QString& numeroAdeudos)
{
    if (numeroAdeudos.isEmpty()) {
        return u"Remesa completa"_s;
    }
    return u"Remesa completa: "_s + numeroAdeudos + (numeroAdeudos == u"1" ? u" adeudo"_s : u" adeudos"_s);
}

QString importeRemesaLibro(const QString& suma)
{
    return suma.isEmpty() ? u"0,00"_s : importeLibro(suma, QString());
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
