#include "returns/Pain002.h"

#include "returns/RegularFile.h"

#include <QStringDecoder>

#include <libxml/parser.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace returns::sepa {

namespace {

// The file is read in pieces of this size, and given to the parser in parts
// of the second size.
constexpr qint64 kTrozo = 64 * 1024;
constexpr qsizetype kParte = 16 * 1024;
// The most bytes of a value kept until it is decoded: enough for the longest
// value kept whatever its characters (up to three bytes each, four for two
// UTF-16 code units).
constexpr qsizetype kMaxBytesValor = 3 * Pain002Reader::kMaxValor + 3;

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
    std::string_view nombre;
    Campo campo;
};

// The status and the reason may be given for the original group, for a batch
// (OrgnlPmtInfAndSts) or for a transaction (TxInfAndSts). Later versions of
// the report put the parties' names one level deeper (Dbtr/Pty/Nm) and the
// mandate inside DrctDbtMndt; both are read. A parent always comes before its
// children.
constexpr int kRaiz = 0;
constexpr Nodo kNodos[] = {
    /* 0 */ {-1, "CstmrPmtStsRpt", Campo::Informe},
    /* 1 */ {0, "GrpHdr", Campo::Ninguno},
    /* 2 */ {1, "CreDtTm", Campo::CreDtTm},
    /* 3 */ {1, "InitgPty", Campo::Ninguno},
    /* 4 */ {3, "Nm", Campo::Iniciador},
    /* 5 */ {0, "OrgnlGrpInfAndSts", Campo::Grupo},
    /* 6 */ {5, "OrgnlMsgId", Campo::IdMensaje},
    /* 7 */ {5, "OrgnlNbOfTxs", Campo::AdeudosGrupo},
    /* 8 */ {5, "OrgnlCtrlSum", Campo::SumaGrupo},
    /* 9 */ {5, "GrpSts", Campo::EstadoGrupo},
    /* 10 */ {5, "StsRsnInf", Campo::Ninguno},
    /* 11 */ {10, "Rsn", Campo::Ninguno},
    /* 12 */ {11, "Cd", Campo::MotivoGrupo},
    /* 13 */ {11, "Prtry", Campo::MotivoGrupo},
    /* 14 */ {0, "OrgnlPmtInfAndSts", Campo::Remesa},
    /* 15 */ {14, "TxInfAndSts", Campo::Transaccion},
    /* 16 */ {14, "OrgnlPmtInfId", Campo::IdRemesa},
    /* 17 */ {14, "OrgnlNbOfTxs", Campo::AdeudosRemesa},
    /* 18 */ {14, "OrgnlCtrlSum", Campo::SumaRemesa},
    /* 19 */ {14, "PmtInfSts", Campo::EstadoRemesa},
    /* 20 */ {14, "StsRsnInf", Campo::Ninguno},
    /* 21 */ {20, "Rsn", Campo::Ninguno},
    /* 22 */ {21, "Cd", Campo::MotivoRemesa},
    /* 23 */ {21, "Prtry", Campo::MotivoRemesa},
    /* 24 */ {15, "OrgnlEndToEndId", Campo::Referencia},
    /* 25 */ {15, "TxSts", Campo::Estado},
    /* 26 */ {15, "StsRsnInf", Campo::Ninguno},
    /* 27 */ {26, "Rsn", Campo::Ninguno},
    /* 28 */ {27, "Cd", Campo::Motivo},
    /* 29 */ {27, "Prtry", Campo::Motivo},
    /* 30 */ {15, "OrgnlTxRef", Campo::Ninguno},
    /* 31 */ {30, "Amt", Campo::Ninguno},
    /* 32 */ {31, "InstdAmt", Campo::Importe},
    /* 33 */ {30, "ReqdColltnDt", Campo::FechaVto},
    /* 34 */ {33, "Dt", Campo::FechaVto},
    /* 35 */ {30, "MndtRltdInf", Campo::Ninguno},
    /* 36 */ {35, "MndtId", Campo::Mandato},
    /* 37 */ {35, "DrctDbtMndt", Campo::Ninguno},
    /* 38 */ {37, "MndtId", Campo::Mandato},
    /* 39 */ {30, "RmtInf", Campo::Ninguno},
    /* 40 */ {39, "Ustrd", Campo::Concepto},
    /* 41 */ {30, "Dbtr", Campo::Ninguno},
    /* 42 */ {41, "Nm", Campo::Titular},
    /* 43 */ {41, "Pty", Campo::Ninguno},
    /* 44 */ {43, "Nm", Campo::Titular},
    /* 45 */ {30, "DbtrAcct", Campo::Ninguno},
    /* 46 */ {45, "Id", Campo::Ninguno},
    /* 47 */ {46, "IBAN", Campo::Cuenta},
    /* 48 */ {30, "Cdtr", Campo::Ninguno},
    /* 49 */ {48, "Nm", Campo::Ordenante},
    /* 50 */ {48, "Pty", Campo::Ninguno},
    /* 51 */ {50, "Nm", Campo::Ordenante},
    /* 52 */ {30, "CdtrAcct", Campo::Ninguno},
    /* 53 */ {52, "Id", Campo::Ninguno},
    /* 54 */ {53, "IBAN", Campo::CuentaOrdenante},
};

// Each name of the table by the place where it first stands, and each
// element's child of each name (-1 for none): a start tag is matched with
// two lookups, whatever the number of children.
constexpr int kTotalNodos = int(std::size(kNodos));
constexpr std::array<int, kTotalNodos> kNombreDe = [] {
    std::array<int, kTotalNodos> primero{};
    for (int i = 0; i < kTotalNodos; ++i) {
        primero[i] = i;
        for (int j = 0; j < i; ++j) {
            if (kNodos[j].nombre == kNodos[i].nombre) {
                primero[i] = j;
                break;
            }
        }
    }
    return primero;
}();
using TablaHijos = std::array<std::array<signed char, kTotalNodos>, kTotalNodos>;
constexpr TablaHijos kHijo = [] {
    TablaHijos hijo{};
    for (auto& fila : hijo) {
        fila.fill(-1);
    }
    for (int i = 1; i < kTotalNodos; ++i) {
        hijo[kNodos[i].padre][kNombreDe[i]] = static_cast<signed char>(i);
    }
    return hijo;
}();
static_assert(kTotalNodos < 128);

// XML white space: what a pretty-printed report puts around its values.
bool esBlancoXml(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool esBlancoXml(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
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

// The most code units a value's storage keeps from one item to the next:
// more than a value of a report mostly holds. A larger one is let go, so
// that what the reader keeps stays small.
constexpr qsizetype kGuardado = 256;

// Empties a text, keeping its storage for the next value when no one else
// holds it and it is not large.
void vaciar(QString& texto)
{
    if (texto.isDetached() && texto.capacity() <= kGuardado) {
        texto.resize(0);
    } else {
        texto.clear();
    }
}

// Every value of an item emptied so.
void vaciar(Devolucion& item)
{
    paraCadaValor(item, [](QString& valor) { vaciar(valor); });
    item.remesaCompleta = false;
}

// Lets go of an item's large values. The others are kept as they are, also
// those someone else still holds: once let go there, their storage serves
// a later transaction.
void soltarGrandes(Devolucion& item)
{
    paraCadaValor(item, [](QString& valor) {
        if (valor.capacity() > kGuardado) {
            valor.clear();
        }
    });
}

// UTF-8 bytes as a text, every character kept: also a U+FEFF that starts
// them, which QString::fromUtf8 takes for a byte-order mark and drops (a
// value is all the element holds inside its white space).
QString desdeUtf8(const char* bytes, qsizetype n)
{
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return utf8(QByteArrayView(bytes, n));
}

// Writes UTF-8 bytes as UTF-16 into `destino` from its place `desde` on, in
// the storage it has when no one else holds it: a report has many short
// values, and decoding each into a text of its own would cost an allocation
// each. False, with `destino` cut back to `desde`, for bytes that are not
// well-formed UTF-8, which desdeUtf8 is left to decode.
bool escribirUtf8(QString& destino, qsizetype desde, const char* bytes, qsizetype n)
{
    destino.resize(desde + n); // UTF-16 never needs more code units than UTF-8 bytes
    char16_t* const inicio = reinterpret_cast<char16_t*>(destino.data());
    char16_t* out = inicio + desde;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const auto* const fin = p + n;
    const auto continua = [&p, fin](qsizetype i) { return fin - p > i && (p[i] & 0xC0) == 0x80; };
    while (p < fin) {
        const unsigned c = *p;
        if (c < 0x80) {
            *out++ = char16_t(c);
            ++p;
        } else if (c >= 0xC2 && c < 0xE0 && continua(1)) {
            *out++ = char16_t(((c & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else if (c >= 0xE0 && c < 0xF0 && continua(1) && continua(2)) {
            const char32_t punto = ((c & 0x0F) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
            if (punto < 0x800 || (punto >= 0xD800 && punto < 0xE000)) {
                break;
            }
            *out++ = char16_t(punto);
            p += 3;
        } else if (c >= 0xF0 && c < 0xF5 && continua(1) && continua(2) && continua(3)) {
            const char32_t punto = ((c & 0x07) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
            if (punto < 0x10000 || punto > 0x10FFFF) {
                break;
            }
            *out++ = char16_t(0xD800 + ((punto - 0x10000) >> 10));
            *out++ = char16_t(0xDC00 + ((punto - 0x10000) & 0x3FF));
            p += 4;
        } else {
            break;
        }
    }
    if (p != fin) {
        destino.resize(desde);
        return false;
    }
    if (out - inicio != destino.size()) {
        destino.resize(out - inicio); // fewer code units than bytes
    }
    return true;
}

// The report's namespace: pain.002.001.NN, version 03 or later.
bool esEspacioPain002(std::string_view uri)
{
    constexpr std::string_view prefijo = "urn:iso:std:iso:20022:tech:xsd:pain.002.001.";
    if (!uri.starts_with(prefijo) || uri.size() != prefijo.size() + 2) {
        return false;
    }
    const char decenas = uri[prefijo.size()];
    const char unidades = uri[prefijo.size() + 1];
    if (decenas < '0' || decenas > '9' || unidades < '0' || unidades > '9') {
        return false;
    }
    return (decenas - '0') * 10 + (unidades - '0') >= 3;
}

// Gives the parser a part of the document. The few errors it tells outside
// the handlers (a byte of no character in the declared encoding) go nowhere
// meanwhile instead of to the standard error output; the reader learns of
// them through the handlers.
void sinMensaje(void*, const char*, ...) { }

void darAlParser(xmlParserCtxtPtr parser, const char* parte, int longitud, bool fin)
{
    const xmlGenericErrorFunc antes = xmlGenericError;
    void* const contextoAntes = xmlGenericErrorContext;
    xmlSetGenericErrorFunc(nullptr, &sinMensaje);
    xmlParseChunk(parser, parte, longitud, fin ? 1 : 0);
    xmlSetGenericErrorFunc(contextoAntes, antes);
}

// Where a name the parser holds goes in the reader's table of names.
std::size_t huecoDe(const xmlChar* nombre)
{
    const auto valor = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(nombre));
    return std::size_t(((valor >> 3) * 0x9E3779B97F4A7C15ULL) >> 57); // 0-127
}

// Two namespaces as the parser hands them out: the same text is mostly the
// same pointer.
bool mismoEspacio(const xmlChar* a, const xmlChar* b)
{
    return a == b || (a && b && std::strcmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b)) == 0);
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

// The table is kept in the order of its codes, so a code is looked up by
// halves: each item asks for its reason twice. Every code of the table has
// four characters, which make one number whose order is that of the codes,
// so the halves compare numbers.
constexpr std::uint64_t claveMotivo(QStringView codigo)
{
    std::uint64_t clave = 0;
    for (qsizetype i = 0; i < codigo.size(); ++i) {
        clave = clave << 16 | codigo.utf16()[i];
    }
    return clave;
}
constexpr auto kClavesMotivos = [] {
    std::array<std::uint64_t, std::size(kMotivos)> claves{};
    for (std::size_t i = 0; i < claves.size(); ++i) {
        claves[i] = claveMotivo(kMotivos[i].codigo);
    }
    return claves;
}();
static_assert(std::all_of(std::begin(kMotivos), std::end(kMotivos),
                          [](const Motivo& m) { return m.codigo.size() == 4; }));
static_assert(std::is_sorted(kClavesMotivos.begin(), kClavesMotivos.end()));

const Motivo* motivo(const QString& codigo)
{
    if (codigo.size() != 4) {
        return nullptr;
    }
    const std::uint64_t clave = claveMotivo(codigo);
    const auto m = std::lower_bound(kClavesMotivos.begin(), kClavesMotivos.end(), clave);
    return m != kClavesMotivos.end() && *m == clave ? &kMotivos[m - kClavesMotivos.begin()] : nullptr;
}

// The wording of a reason as a text over the table's own characters, which
// live as long as the program: no copy is made per item.
QString textoFijo(QStringView texto)
{
    return QString::fromRawData(texto.data(), texto.size());
}

} // namespace

void Pain002Reader::LiberarParser::operator()(_xmlParserCtxt* parser) const
{
    xmlFreeParserCtxt(parser);
}

bool Pain002Reader::open(const QString& path)
{
    cerrar();
    const int fd = openRegularFile(path).fd;
    if (fd < 0 || !m_file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0) {
            ::close(fd);
        }
        return false;
    }
    // The parser reads the document's encoding from its first bytes and its
    // XML declaration; the handlers are all it calls.
    xmlSAXHandler handlers{};
    handlers.initialized = XML_SAX2_MAGIC;
    handlers.startElementNs = &Pain002Reader::alEmpezar;
    handlers.endElementNs = &Pain002Reader::alTerminar;
    handlers.characters = &Pain002Reader::alTexto;
    handlers.ignorableWhitespace = &Pain002Reader::alTexto;
    handlers.comment = [](void* datos, const xmlChar*) { alMarcar(datos); };
    handlers.processingInstruction = [](void* datos, const xmlChar*, const xmlChar*) { alMarcar(datos); };
    // No DTD: the parse stops at the start of one, before any of its
    // declarations is read, so no entity is ever declared, expanded or
    // loaded; nor does the parser resolve or load anything else.
    handlers.internalSubset = [](void* datos, const xmlChar*, const xmlChar*, const xmlChar*) { alDoctype(datos); };
    handlers.externalSubset = [](void* datos, const xmlChar*, const xmlChar*, const xmlChar*) { alDoctype(datos); };
    handlers.entityDecl = [](void* datos, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
        alDoctype(datos);
    };
    handlers.resolveEntity = [](void* datos, const xmlChar*, const xmlChar*) -> xmlParserInputPtr {
        alDoctype(datos);
        return nullptr;
    };
    handlers.getEntity = [](void*, const xmlChar*) -> xmlEntityPtr { return nullptr; };
    handlers.getParameterEntity = [](void*, const xmlChar*) -> xmlEntityPtr { return nullptr; };
    // Errors reach the reader instead of the standard error output.
    handlers.serror = [](void* datos, xmlErrorPtr error) { alError(datos, error ? int(error->level) : XML_ERR_FATAL); };
    xmlInitParser();
    m_xml.reset(xmlCreatePushParserCtxt(&handlers, this, nullptr, 0, nullptr));
    if (!m_xml) {
        cerrar();
        return false;
    }
    // No network, and the parser's own bounds on names and texts.
    xmlCtxtUseOptions(m_xml.get(), XML_PARSE_NONET);
    // The names of the tree, looked up once where the parser keeps the names it reads.
    xmlDictPtr diccionario = m_xml->dict;
    const auto nombre = [diccionario](std::string_view n) {
        return xmlDictLookup(diccionario, reinterpret_cast<const xmlChar*>(n.data()), int(n.size()));
    };
    m_nombres.fill({nullptr, -1});
    for (int i = 0; i < kTotalNodos; ++i) {
        const xmlChar* const interno = nombre(kNodos[i].nombre);
        if (!interno) {
            cerrar();
            return false;
        }
        std::size_t hueco = huecoDe(interno);
        while (m_nombres[hueco].first && m_nombres[hueco].first != interno) {
            hueco = (hueco + 1) % m_nombres.size();
        }
        m_nombres[hueco] = {interno, kNombreDe[i]};
    }
    m_nombreDocumento = nombre("Document");
    m_nombreInforme = nombre(kNodos[kRaiz].nombre);
    if (!m_nombreDocumento) {
        cerrar();
        return false;
    }

    m_fase = Fase::Prologo;
    m_profundidad = 0;
    m_error = m_fin = false;
    m_cola.clear();
    m_primera = m_entregas = 0;
    m_espacio = nullptr;
    m_finFichero = m_errorLectura = false;
    m_inicio = true;
    m_leidos = 0;
    m_sinToken = 0;
    m_texto = 0;
    m_trozo.clear();
    m_dado = 0;
    m_tamano = m_file.size();
    m_destino = nullptr;
    m_valor.clear();
    m_separar = false;
    m_nodos.clear();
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
    // status report itself. What follows it in the same part, a failure too,
    // waits for next().
    while (m_fase == Fase::Prologo) {
        if (!avanzar() && m_fase == Fase::Prologo) {
            cerrar();
            return false;
        }
    }
    return true;
}

void Pain002Reader::cerrar()
{
    m_file.close();
    m_xml.reset();
    m_cola.clear();
    m_primera = m_entregas = 0;
}

bool Pain002Reader::avanzar()
{
    if (m_error || m_fin || m_finFichero) {
        return false;
    }
    if (m_dado == m_trozo.size()) {
        m_trozo.resize(kTrozo);
        const qint64 leidos = m_file.read(m_trozo.data(), kTrozo);
        if (leidos <= 0) {
            // A file that ends before the size it had is one cut while
            // being read: its end is no end of the report.
            m_errorLectura = leidos < 0 || m_leidos < m_tamano;
            m_finFichero = true;
            m_trozo.clear();
            m_dado = 0;
            // The end, so that the parser tells what it left unfinished.
            darAlParser(m_xml.get(), nullptr, 0, true);
            return !m_error;
        }
        m_trozo.truncate(leidos);
        m_dado = 0;
        const bool primero = m_leidos == 0;
        m_leidos += leidos;
        if (m_inicio) {
            // A byte-order mark and white space before the document are passed over.
            qsizetype desde = primero && m_trozo.startsWith("\xEF\xBB\xBF") ? 3 : 0;
            while (desde < m_trozo.size() && esBlancoXml(m_trozo.at(desde))) {
                ++desde;
            }
            m_dado = desde;
            if (m_dado == m_trozo.size()) {
                return true;
            }
            m_inicio = false;
        }
    }
    // The parser is given the piece a part at a time, so that what one
    // part holds is handed out before the next is read.
    const int parte = int(std::min<qsizetype>(kParte, m_trozo.size() - m_dado));
    m_sinToken += parte;
    darAlParser(m_xml.get(), m_trozo.constData() + m_dado, parte, false);
    m_dado += parte;
    // The parser holds a text, comment or tag whole until it ends: one this
    // long is refused before it is read any further. Nor is a file read far
    // for a report that has not begun.
    if (m_sinToken > kMaxToken || (m_fase == Fase::Prologo && m_leidos > kMaxPrologo)) {
        abortar();
    }
    return !m_error;
}

ReportRead Pain002Reader::fallo() const
{
    return m_errorLectura ? ReportRead::Failed : ReportRead::Malformed;
}

void Pain002Reader::abortar()
{
    if (!m_error) {
        m_error = true;
        xmlStopParser(m_xml.get());
    }
}

// The queue's entries stay from one part to the next, each item with the
// storage of its values.
Pain002Reader::Entrega& Pain002Reader::entregar(ReportRead paso)
{
    if (m_entregas == m_cola.size()) {
        m_cola.emplace_back();
    }
    Entrega& entrega = m_cola[m_entregas++];
    entrega.paso = paso;
    return entrega;
}

void Pain002Reader::alEmpezar(void* datos, const xmlChar* nombre, const xmlChar*, const xmlChar* espacio, int,
                              const xmlChar**, int atributos, int, const xmlChar** valores)
{
    auto& lector = *static_cast<Pain002Reader*>(datos);
    if (lector.m_error || lector.m_fin) {
        return;
    }
    lector.m_sinToken = 0;
    lector.m_texto = 0;
    if (lector.m_fase == Fase::Prologo) {
        lector.empezarPrologo(espacio, nombre);
    } else {
        lector.empezarElemento(espacio, nombre, atributos, valores);
    }
}

void Pain002Reader::alTerminar(void* datos, const xmlChar*, const xmlChar*, const xmlChar*)
{
    auto& lector = *static_cast<Pain002Reader*>(datos);
    if (lector.m_error || lector.m_fin) {
        return;
    }
    lector.m_sinToken = 0;
    lector.m_texto = 0;
    if (lector.m_fase == Fase::Prologo) {
        lector.abortar(); // an element closed before the report began
    } else {
        lector.terminarElemento();
    }
}

void Pain002Reader::alTexto(void* datos, const xmlChar* texto, int longitud)
{
    auto& lector = *static_cast<Pain002Reader*>(datos);
    if (lector.m_error || lector.m_fin) {
        return;
    }
    lector.m_sinToken = 0;
    // The parser may hand a long text out in pieces, but no report holds
    // one anywhere near this long.
    lector.m_texto += longitud;
    if (lector.m_texto > kMaxToken) {
        lector.abortar();
        return;
    }
    if (lector.m_destino) {
        lector.anadirTexto(reinterpret_cast<const char*>(texto), longitud);
    }
}

void Pain002Reader::alMarcar(void* datos)
{
    static_cast<Pain002Reader*>(datos)->m_sinToken = 0;
}

void Pain002Reader::alDoctype(void* datos)
{
    static_cast<Pain002Reader*>(datos)->abortar();
}

// Any error refuses the document, those the parser would read past too (a
// prefix of no namespace, say); a warning does not. The parser stops by
// itself at a fatal error, and the handlers stop taking anything at once.
void Pain002Reader::alError(void* datos, int nivel)
{
    if (nivel >= XML_ERR_ERROR) {
        static_cast<Pain002Reader*>(datos)->m_error = true;
    }
}

void Pain002Reader::empezarPrologo(const xmlChar* espacio, const xmlChar* nombre)
{
    if (m_profundidad++ == 0) {
        if (nombre != m_nombreDocumento || !espacio || !esEspacioPain002(reinterpret_cast<const char*>(espacio))) {
            abortar();
            return;
        }
        m_espacio = espacio;
        return;
    }
    if (nombre != m_nombreInforme || !mismoEspacio(espacio, m_espacio)) {
        abortar();
        return;
    }
    m_nodos = {kRaiz};
    m_fase = Fase::Informe;
}

// The transaction's values start empty, in the storage of those of a
// transaction already handed out.
void Pain002Reader::empezarTransaccion()
{
    vaciar(m_actual);
    vaciar(m_estado);
}

// The currency of an amount: the attribute's value without the XML white
// space around it.
void Pain002Reader::leerMoneda(const char* desde, const char* hasta)
{
    while (desde < hasta && esBlancoXml(*desde)) {
        ++desde;
    }
    while (hasta > desde && esBlancoXml(hasta[-1])) {
        --hasta;
    }
    // The parser leaves an ampersand of the value as its character reference.
    if (std::find(desde, hasta, '&') == hasta && escribirUtf8(m_actual.moneda, 0, desde, hasta - desde)) {
        return;
    }
    QString moneda = desdeUtf8(desde, hasta - desde);
    moneda.replace(u"&#38;"_s, u"&"_s);
    m_actual.moneda = sinBlancosXml(moneda).toString();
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
    m_valor.clear();
}

// The characters of the element that starts replace what `destino` holds.
void Pain002Reader::reemplazarValor(QString& destino)
{
    vaciar(destino);
    empezarValor(destino);
}

// Bytes of the value's text: from its first character that is not white
// space, and no more than a value can keep.
void Pain002Reader::anadirTexto(const char* texto, int longitud)
{
    if (m_valor.empty()) {
        while (longitud > 0 && esBlancoXml(*texto)) {
            ++texto;
            --longitud;
        }
        if (longitud == 0) {
            return;
        }
    }
    const qsizetype cabe = kMaxBytesValor - qsizetype(m_valor.size());
    if (cabe <= 0) {
        return;
    }
    if (longitud <= cabe) {
        m_valor.append(texto, std::size_t(longitud));
        return;
    }
    // Cut before the character that would not fit whole.
    qsizetype corte = cabe;
    while (corte > 0 && (static_cast<unsigned char>(texto[corte]) & 0xC0) == 0x80) {
        --corte;
    }
    m_valor.append(texto, std::size_t(corte));
}

// The value ends: its bytes are decoded once, cut to the longest value kept,
// and the white space after its last character goes.
void Pain002Reader::terminarValor()
{
    if (m_destino && !m_valor.empty()) {
        QString& destino = *m_destino;
        const bool separar = m_separar && !destino.isEmpty();
        const qsizetype cabe = kMaxValor - destino.size() - (separar ? 1 : 0);
        // Without the white space after its last character, which is never
        // part of one of several bytes; a value that fits whole is decoded
        // straight into its place.
        qsizetype bytes = qsizetype(m_valor.size());
        while (bytes > 0 && esBlancoXml(m_valor[std::size_t(bytes - 1)])) {
            --bytes;
        }
        const qsizetype antes = destino.size();
        if (cabe > 0 && bytes <= cabe && escribirUtf8(destino, antes + (separar ? 1 : 0), m_valor.data(), bytes)) {
            if (separar) {
                destino[antes] = u' ';
            }
        } else if (cabe > 0) {
            destino.resize(antes);
            QString texto = desdeUtf8(m_valor.data(), qsizetype(m_valor.size()));
            if (texto.size() > cabe) {
                // Not between the two halves of a character beyond U+FFFF.
                texto.truncate(texto.at(cabe - 1).isHighSurrogate() ? cabe - 1 : cabe);
            }
            qsizetype fin = texto.size();
            while (fin > 0 && esBlancoXml(texto.at(fin - 1))) {
                --fin;
            }
            texto.truncate(fin);
            if (destino.isEmpty()) {
                destino = std::move(texto);
            } else if (!texto.isEmpty()) {
                if (separar) {
                    destino.append(u' ');
                }
                destino.append(texto);
            }
        }
    }
    m_destino = nullptr;
    m_valor.clear();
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

ReportRead Pain002Reader::next(Devolucion& item)
{
    if (!m_file.isOpen() || !m_xml) {
        return m_terminado ? ReportRead::End : fallo();
    }
    while (m_primera == m_entregas) {
        m_primera = m_entregas = 0;
        if (m_cola.size() > kEntregasGuardadas) {
            m_cola.resize(kEntregasGuardadas);
        }
        if (!avanzar()) {
            if (m_entregas == 0) {
                cerrar();
                return fallo();
            }
            break; // what came before the failure first
        }
    }
    Entrega& entrega = m_cola[m_primera++];
    const ReportRead paso = entrega.paso;
    if (paso == ReportRead::Item) {
        // The caller's earlier values go back to the queue, to be written
        // over by a later transaction's.
        std::swap(item, entrega.item);
        soltarGrandes(entrega.item);
    } else if (paso == ReportRead::End) {
        m_terminado = true;
        cerrar();
    }
    return paso;
}

void Pain002Reader::empezarElemento(const xmlChar* espacio, const xmlChar* nombre, int atributos,
                                    const xmlChar** valores)
{
    if (m_destino) {
        terminarValor(); // nothing to end otherwise: no value is being read
    }
    // Elements of another namespace, and everything inside an element not
    // read, belong to no element of the report's tree.
    int nodo = -1;
    if (!m_nodos.empty() && m_nodos.back() >= 0) {
        // The name's place in the table, if it is one of the table's names.
        for (std::size_t hueco = huecoDe(nombre); m_nombres[hueco].first; hueco = (hueco + 1) % m_nombres.size()) {
            if (m_nombres[hueco].first == nombre) {
                nodo = kHijo[std::size_t(m_nodos.back())][std::size_t(m_nombres[hueco].second)];
                break;
            }
        }
    }
    if (nodo >= 0 && !mismoEspacio(espacio, m_espacio)) {
        nodo = -1;
    }
    m_nodos.push_back(nodo);
    if (nodo < 0) {
        return;
    }
    // A status or reason given for the group or a batch holds for what
    // follows it: one given after the transactions it would hold for could
    // change their status when they have already been handed on, and such a
    // report is refused rather than read another way than it says.
    switch (kNodos[nodo].campo) {
    case Campo::Ninguno:
    case Campo::Informe:
        break;
    case Campo::CreDtTm:
        reemplazarValor(m_creDtTm);
        break;
    case Campo::Iniciador:
        reemplazarValor(m_iniciador);
        break;
    case Campo::Grupo:
        if (m_remesas > 0) {
            abortar();
        }
        break;
    case Campo::IdMensaje:
        reemplazarValor(m_idMensaje);
        break;
    case Campo::AdeudosGrupo:
        reemplazarValor(m_adeudosGrupo);
        break;
    case Campo::SumaGrupo:
        reemplazarValor(m_sumaGrupo);
        break;
    case Campo::EstadoGrupo:
        reemplazarValor(m_estadoGrupo);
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
        reemplazarValor(m_idRemesa);
        break;
    case Campo::AdeudosRemesa:
        reemplazarValor(m_adeudosRemesa);
        break;
    case Campo::SumaRemesa:
        reemplazarValor(m_sumaRemesa);
        break;
    case Campo::EstadoRemesa:
        if (m_transaccionesRemesa > 0) {
            abortar();
            break;
        }
        reemplazarValor(m_estadoRemesa);
        break;
    case Campo::MotivoRemesa:
        if (m_transaccionesRemesa > 0) {
            abortar();
            break;
        }
        if (m_motivoRemesa.isEmpty()) {
            empezarValor(m_motivoRemesa);
        }
        break;
    case Campo::Transaccion:
        ++m_transaccionesRemesa;
        empezarTransaccion();
        break;
    case Campo::Referencia:
        empezarValor(m_actual.codigoReferencia);
        break;
    case Campo::Estado:
        reemplazarValor(m_estado);
        break;
    case Campo::Motivo:
        if (m_actual.codigoDevolucion.isEmpty()) {
            empezarValor(m_actual.codigoDevolucion);
        }
        break;
    case Campo::Titular:
        empezarValor(m_actual.nombreTitular);
        break;
    case Campo::Importe:
        vaciar(m_actual.moneda);
        // Each attribute as its name, prefix, namespace, and the start and
        // end of its value; the currency's has no namespace.
        for (int i = 0; i < atributos; ++i) {
            const xmlChar* const* a = valores + 5 * i;
            if (!a[2] && std::strcmp(reinterpret_cast<const char*>(a[0]), "Ccy") == 0) {
                leerMoneda(reinterpret_cast<const char*>(a[3]), reinterpret_cast<const char*>(a[4]));
            }
        }
        empezarValor(m_actual.importe);
        break;
    case Campo::Cuenta:
        empezarValor(m_actual.cuentaCorriente);
        break;
    case Campo::Mandato:
        empezarValor(m_actual.referenciaInterna);
        break;
    case Campo::Concepto:
        m_separar = true;
        empezarValor(m_actual.concepto);
        break;
    case Campo::FechaVto:
        empezarValor(m_actual.fechaVto);
        break;
    case Campo::Ordenante:
        empezarValor(m_actual.nombreOrdenante);
        break;
    case Campo::CuentaOrdenante:
        empezarValor(m_actual.cuentaOrdenante);
        break;
    }
}

void Pain002Reader::terminarElemento()
{
    if (m_destino) {
        terminarValor(); // nothing to end otherwise: no value is being read
    }
    if (m_nodos.empty()) {
        // The document's root closed: the report is complete, and what
        // follows it is not read.
        m_fin = true;
        entregar(ReportRead::End);
        xmlStopParser(m_xml.get());
        return;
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
        // The transaction's own status, else its batch's, else its group's.
        const QString& estado = !m_estado.isEmpty()         ? m_estado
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
            std::swap(entregar(ReportRead::Item).item, m_actual);
            return;
        }
        entregar(ReportRead::OtherStatus);
        return;
    }
    if (campo == Campo::Remesa && m_transaccionesRemesa == 0) {
        // A batch rejected with none of its transactions listed.
        const QString& estado = !m_estadoRemesa.isEmpty() ? m_estadoRemesa : m_estadoGrupo;
        if (estado == u"RJCT") {
            entregar(ReportRead::Item).item = remesaCompleta(
                !m_idRemesa.isEmpty() ? m_idRemesa : m_idMensaje, m_adeudosRemesa, m_sumaRemesa,
                !m_motivoRemesa.isEmpty() ? m_motivoRemesa : m_motivoGrupo);
        }
        return;
    }
    if (campo == Campo::Informe && m_remesas == 0 && m_estadoGrupo == u"RJCT") {
        // A report rejected at group level with no batch listed.
        entregar(ReportRead::Item).item = remesaCompleta(m_idMensaje, m_adeudosGrupo, m_sumaGrupo, m_motivoGrupo);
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

namespace {

// An amount in cents as the workbook writes it, into `texto`: written
// backwards, then into the text's storage at its final size (no allocation
// when it has room, as it is made once per returned item).
void centimosLibro(std::int64_t centimos, QString& texto)
{
    char16_t cifras[24];
    qsizetype n = 0;
    std::int64_t resto = centimos;
    cifras[n++] = char16_t(u'0' + resto % 10);
    resto /= 10;
    cifras[n++] = char16_t(u'0' + resto % 10);
    resto /= 10;
    cifras[n++] = u',';
    do {
        cifras[n++] = char16_t(u'0' + resto % 10);
        resto /= 10;
    } while (resto > 0);
    texto.resize(n);
    QChar* out = texto.data();
    for (qsizetype i = 0; i < n; ++i) {
        out[i] = QChar(cifras[n - 1 - i]);
    }
}

} // namespace

std::optional<QString> importeTextoLibro(const QString& importe)
{
    const std::optional<std::int64_t> centimos = importeCentimos(importe);
    if (!centimos) {
        return std::nullopt;
    }
    QString texto;
    centimosLibro(*centimos, texto);
    return texto;
}

bool enEuros(const QString& moneda)
{
    return moneda.isEmpty() || moneda == u"EUR";
}

QString importeLibro(const QString& importe, const QString& moneda)
{
    QString texto;
    importeLibro(importe, moneda, importeCentimos(importe), texto);
    return texto;
}

void importeLibro(const QString& importe, const QString& moneda, std::optional<std::int64_t> centimos, QString& texto)
{
    if (centimos) {
        centimosLibro(*centimos, texto);
    } else {
        texto = importe;
    }
    if (!enEuros(moneda) && !texto.isEmpty()) {
        texto += u' ';
        texto += moneda;
    }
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
    QString texto;
    fechaVto(fecha, texto);
    return texto;
}

void fechaVto(const QString& fecha, QString& texto)
{
    QStringView dia, mes, anio;
    if (fecha.size() != 10 || !partesFecha(fecha, dia, mes, anio)) {
        texto = fecha;
        return;
    }
    const QChar partes[] = {dia[0], dia[1], u'/', mes[0], mes[1], u'/', anio[2], anio[3]};
    texto.resize(qsizetype(std::size(partes)));
    std::copy(std::begin(partes), std::end(partes), texto.data());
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
