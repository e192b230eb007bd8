#include "export/modMain.h"

#include "automation/ClassRegistry.h"
#include "automation/Object.h"
#include "core/EventPump.h"
#include "core/UserMessages.h"
#include "export/CrearHoja.h"
#include "export/SheetCalls.h"
#include "returns/Norma.h"
#include "returns/Pain002.h"
#include "returns/Record.h"
#include "returns/ReturnsFile.h"
#include "returns/Windows1252.h"

#include <QHash>
#include <QString>

#include <array>
#include <limits>
#include <new>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using automation::getPath;
using automation::NamedArg;
using automation::ObjectRef;
using automation::Result;
using automation::Variant;
using namespace exporting;

automation::ObjectRef oExcel;

namespace {

// An ordering party some of whose items did not fit in its worksheet.
struct Omitidos
{
    QString nombre;      // the ordering party's name, as the file gives it
    std::int16_t nHoja;  // its worksheet, 0 when it got none
    std::int64_t ordenante; // which header record of the file (1 for the first)
    std::int64_t devoluciones; // its returned items left out
};

// The state of one run while it reads the records.
struct Lectura
{
    std::int16_t nHoja = 0;  // position of the current party's worksheet
    bool bHoja = false;      // a worksheet has been started
    bool bSinHoja = false;   // the current party got no worksheet (positions ran out)
    std::int32_t nFila = 0;  // row of the next item row
    std::int64_t nTotalCentimos = 0; // the current worksheet's total, in whole cents
    std::int64_t nOrdenante = 0; // header records met so far
    std::string nombre;      // the current party's name, for the left-out report
    std::vector<Omitidos> omitidos;
    // The address and the text of the cell being written, reused cell after
    // cell: a call that keeps either shares it, and the next cell then
    // writes into storage of its own, so what a call was given never changes.
    // A text for each column of an item row (A to I): codes, dates and
    // accounts keep their length from row to row, and their text is then
    // rewritten in place without being resized.
    DireccionCelda direccion;
    std::array<QString, 9> textos;
    // The bytes of a cell the file does not hold as they are (account,
    // amount, date), built afresh for each item in the same storage.
    std::string campo;
};

// True when the text holds nothing but spaces.
bool enBlanco(const QString& text)
{
    for (const QChar c : text) {
        if (c != QLatin1Char(' ')) {
            return false;
        }
    }
    return true;
}

// Attaches to the running spreadsheet application, or starts one. `adjunta`
// tells which: an attached instance belongs to the user and is not quit.
ObjectRef conectar(const automation::ClassRegistry& registry, bool& adjunta)
{
    const QString clase = QString::fromLatin1(kClaseExcel);
    if (const ObjectRef running = objectOf(registry.attach(clase))) {
        adjunta = true;
        return running;
    }
    adjunta = false;
    return objectOf(registry.start(clase));
}

// Adds the output workbook, which becomes the active one, and turns the
// application's questions off. The workbook is kept to save and close it.
ObjectRef nuevoLibro()
{
    ObjectRef libro;
    if (const ObjectRef workbooks = objectOf(getPath(oExcel, {{"workbooks"_L1}}))) {
        libro = objectOf(workbooks->call(u"Add"));
    }
    if (const ObjectRef application = objectOf(getPath(oExcel, {{"Application"_L1}}))) {
        application->set(u"displayalerts", Variant(false));
    }
    return libro;
}

// Writes the total line under a worksheet's items (the next item row being
// nFila), then fits the columns and centres the worksheet on the page.
void escribirTotal(std::int16_t nHoja, std::int32_t nFila, std::int64_t totalCentimos)
{
    const std::int32_t fila = nFila + 1;
    const QString b = direccion('B', fila);
    const QString c = direccion('C', fila);
    setNegrita(nHoja, b);
    setValor(nHoja, b, Variant(u"Total importes"_s));
    setNegrita(nHoja, c);
    setValor(nHoja, c, Variant(static_cast<double>(totalCentimos) / 100.0));
    if (const ObjectRef columns = objectOf(getPath(oExcel, {{"worksheets"_L1, {Variant(nHoja)}},
                                                            {"cells"_L1},
                                                            {"entirecolumn"_L1}}))) {
        columns->call(u"autofit");
    }
    if (const ObjectRef pageSetup = objectOf(getPath(oExcel, {{"worksheets"_L1, {Variant(nHoja)}},
                                                              {"pagesetup"_L1}}))) {
        pageSetup->set(u"CenterHorizontally", Variant(true));
    }
}

// Writes the total line of the current worksheet of a returns file.
void escribirTotal(const Lectura& estado)
{
    escribirTotal(estado.nHoja, estado.nFila, estado.nTotalCentimos);
}

// Writes one text cell of an item row from the returns file's bytes.
void setTexto(Lectura& estado, char column, std::string_view bytes)
{
    const QString& address = estado.direccion.en(column, estado.nFila);
    QString& texto = estado.textos.at(std::size_t(column - 'A'));
    returns::fromWindows1252(bytes, texto);
    setValor(estado.nHoja, address, Variant(texto));
}

// Writes the item row of a returned item record at row nFila and adds its
// amount to the worksheet's total.
void escribirDevolucion(Lectura& estado, const std::string& sLinea)
{
    using namespace returns;
    setTexto(estado, 'A', trimmedField(sLinea, pos::CodigoReferencia));
    setTexto(estado, 'B', trimmedField(sLinea, pos::NombreTitular));
    if (importeTextoLibro(sLinea, estado.campo)) {
        setTexto(estado, 'C', estado.campo);
    }
    if (const std::optional<std::int64_t> centimos = importeCentimosLibro(sLinea)) {
        estado.nTotalCentimos += *centimos;
    }
    setTexto(estado, 'D', motivoLibro(sLinea));
    setTexto(estado, 'E', trimmedField(sLinea, pos::CodigoDevolucion));
    cuentaLibro(sLinea, estado.campo);
    setTexto(estado, 'F', estado.campo);
    setTexto(estado, 'G', trimmedField(sLinea, pos::ReferenciaInterna));
    setTexto(estado, 'H', trimmedField(sLinea, pos::Concepto));
    if (returns::llevaFechaVto()) {
        fechaVto(sLinea, estado.campo);
        setTexto(estado, 'I', estado.campo);
    }
}

// Counts an item that has no row left in its party's worksheet.
void omitirDevolucion(Lectura& estado)
{
    if (estado.omitidos.empty() || estado.omitidos.back().ordenante != estado.nOrdenante) {
        const std::int16_t nHoja = estado.bSinHoja ? std::int16_t(0) : estado.nHoja;
        estado.omitidos.push_back({returns::fromWindows1252(estado.nombre), nHoja, estado.nOrdenante, 0});
    }
    ++estado.omitidos.back().devoluciones;
}

// Starts the worksheet of an ordering party, closing the previous one.
void empezarHoja(Lectura& estado, const std::string& sLinea)
{
    if (estado.bHoja && !estado.bSinHoja) {
        escribirTotal(estado);
    }
    estado.bHoja = true;
    estado.nTotalCentimos = 0;
    estado.nFila = kPrimeraFilaDevolucion;
    ++estado.nOrdenante;
    estado.nombre = std::string(returns::trimmedField(sLinea, returns::pos::NombreOrdenante));
    // A worksheet position is a 16-bit number: a party beyond the last one
    // gets no worksheet and all its items are reported as left out.
    if (estado.bSinHoja || estado.nHoja == std::numeric_limits<std::int16_t>::max()) {
        estado.bSinHoja = true;
        return;
    }
    ++estado.nHoja;
    CrearHoja(sLinea, estado.nHoja);
}

// Examines one record by its code.
void examinar(Lectura& estado, const std::string& sLinea)
{
    switch (returns::recordKind(sLinea)) {
    case returns::RecordKind::Ordenante:
        empezarHoja(estado, sLinea);
        break;
    case returns::RecordKind::Devolucion:
        if (!estado.bHoja) {
            break; // before the first ordering party: no worksheet, no total
        }
        if (estado.bSinHoja || estado.nFila > kUltimaFilaDevolucion) {
            omitirDevolucion(estado);
            break;
        }
        escribirDevolucion(estado, sLinea);
        ++estado.nFila;
        break;
    default:
        break;
    }
}

// An ordering party of a SEPA report and its worksheet.
struct HojaSepa
{
    QString nombre;
    std::int16_t nHoja = 0;           // 0 when it got no worksheet (positions ran out)
    std::int32_t nFila = kPrimeraFilaDevolucion; // row of its next item row
    std::int64_t nTotalCentimos = 0;
    std::int64_t omitidos = 0;        // its items that did not fit
};

// The state of a run over a SEPA report: every ordering party met so far, in
// order of first appearance, each with its own worksheet.
struct LecturaSepa
{
    std::vector<HojaSepa> hojas;
    QHash<QString, std::size_t> porNombre;
    std::int16_t nHoja = 0;
    // The address of the cell being written, reused cell after cell as the
    // norm runs do.
    DireccionCelda direccion;
};

// The ordering party of an item: the one of that name met before, or a new
// one whose worksheet is prepared now.
HojaSepa& hojaSepa(LecturaSepa& estado, const QString& nombre)
{
    const auto found = estado.porNombre.constFind(nombre);
    if (found != estado.porNombre.cend()) {
        return estado.hojas[*found];
    }
    HojaSepa hoja;
    hoja.nombre = nombre;
    if (estado.nHoja < std::numeric_limits<std::int16_t>::max()) {
        hoja.nHoja = ++estado.nHoja;
        CrearHojaOrdenante(nombre, hoja.nHoja);
    }
    estado.porNombre.insert(nombre, estado.hojas.size());
    estado.hojas.push_back(hoja);
    return estado.hojas.back();
}

// Writes the item row of a SEPA returned item in its ordering party's
// worksheet, in the layout of a norm 58 item row.
void escribirDevolucionSepa(LecturaSepa& estado, const returns::sepa::Devolucion& item)
{
    namespace sepa = returns::sepa;
    HojaSepa& hoja = hojaSepa(estado, item.nombreOrdenante);
    if (hoja.nHoja == 0 || hoja.nFila > kUltimaFilaDevolucion) {
        ++hoja.omitidos;
        return;
    }
    const std::int16_t n = hoja.nHoja;
    const std::int32_t fila = hoja.nFila;
    const auto texto = [n, fila, &estado](char column, const QString& value) {
        setValor(n, estado.direccion.en(column, fila), Variant(value));
    };
    texto('A', item.codigoReferencia);
    texto('B', item.nombreTitular);
    if (const std::optional<QString> importe = sepa::importeTextoLibro(item.importe)) {
        texto('C', *importe);
    }
    if (const std::optional<std::int64_t> centimos = sepa::importeCentimos(item.importe)) {
        hoja.nTotalCentimos += *centimos;
    }
    texto('D', sepa::motivoLibro(item.codigoDevolucion));
    texto('E', item.codigoDevolucion);
    texto('F', item.cuentaCorriente);
    texto('G', item.referenciaInterna);
    texto('H', item.concepto);
    texto('I', sepa::fechaVto(item.fechaVto));
    ++hoja.nFila;
}

// Closes every worksheet of a SEPA report with its total line, in worksheet
// order, and lists the parties that lost items.
std::vector<Omitidos> cerrarHojasSepa(const LecturaSepa& estado)
{
    std::vector<Omitidos> omitidos;
    std::int64_t ordenante = 0;
    for (const HojaSepa& hoja : estado.hojas) {
        ++ordenante;
        if (hoja.nHoja > 0) {
            escribirTotal(hoja.nHoja, hoja.nFila, hoja.nTotalCentimos);
        }
        if (hoja.omitidos > 0) {
            omitidos.push_back({hoja.nombre, hoja.nHoja, ordenante, hoja.omitidos});
        }
    }
    return omitidos;
}

// Saves the run's workbook under sLibro, as given; the application's reason
// when it could not.
Result guardar(const ObjectRef& libro, const QString& sLibro)
{
    if (!libro) {
        return Result::failure({});
    }
    const NamedArg fileName{u"FileName"_s, Variant(sLibro)};
    return libro->call(u"SaveAs", {}, std::span(&fileName, 1));
}

// The save failure message, with the reason on a second line when there is one.
QString mensajeNoGuardado(const QString& motivo)
{
    const QString text = QString::fromLatin1(kMsgNoSePuedeGuardar);
    return motivo.isEmpty() ? text : text + u'\n' + motivo;
}

// Lets go of the application. One the run started is quit. In one the user
// had running, the run's workbook is closed once saved (or when the run was
// stopped) and the application's questions are turned back on, so the user's
// other workbooks are as they were.
void soltar(const ObjectRef& libro, bool adjunta, bool cerrarLibro)
{
    if (!adjunta) {
        if (oExcel) {
            oExcel->call(u"quit");
        }
        return;
    }
    if (libro && cerrarLibro) {
        const NamedArg saveChanges{u"SaveChanges"_s, Variant(false)};
        libro->call(u"Close", {}, std::span(&saveChanges, 1));
    }
    if (const ObjectRef application = objectOf(getPath(oExcel, {{"Application"_L1}}))) {
        application->set(u"displayalerts", Variant(true));
    }
}

// Ordering parties named in the left-out message; the rest are counted, so
// that the box fits on the screen with its button.
constexpr std::size_t kOmitidosNombrados = 20;

// The message that tells which ordering parties lost items and how many.
QString mensajeOmitidos(const std::vector<Omitidos>& omitidos)
{
    QString text = u"Algunos recibos devueltos no caben en la hoja de su ordenante "
                   u"y no se han escrito en el libro:\n"_s;
    for (std::size_t i = 0; i < omitidos.size(); ++i) {
        if (i == kOmitidosNombrados) {
            const std::size_t resto = omitidos.size() - i;
            text += resto == 1 ? u"\ny 1 ordenante más"_s : u"\ny %1 ordenantes más"_s.arg(resto);
            break;
        }
        const Omitidos& o = omitidos[i];
        text += u"\n"_s;
        text += o.nombre.isEmpty() ? u"(ordenante sin nombre)"_s : o.nombre;
        text += o.nHoja > 0 ? u" (hoja %1)"_s.arg(o.nHoja) : u" (sin hoja)"_s;
        text += o.devoluciones == 1 ? u": 1 recibo"_s : u": %1 recibos"_s.arg(o.devoluciones);
    }
    return text;
}

// Sets oExcel to nothing however the run leaves.
struct Liberar
{
    ~Liberar() { oExcel.reset(); }
};

// The application the run works with and the workbook it added.
struct Conexion
{
    ObjectRef libro;
    bool adjunta = false; // the user's running instance, which is not quit
};

// Reads the records into the run's workbook, saves it under sLibro and lets
// the application go, telling the user what went wrong.
void convertir(returns::OpenedReturns& file, const QString& sLibro, UserMessages& messages, EventPump& pump,
               const Conexion& conexion)
{
    const ObjectRef& libro = conexion.libro;
    const bool adjunta = conexion.adjunta;
    Lectura estado;
    LecturaSepa estadoSepa;
    const returns::ReadEnd end = file.sepa
        ? returns::forEachSepaItem(file, pump, [&estadoSepa](const returns::sepa::Devolucion& item) {
              escribirDevolucionSepa(estadoSepa, item);
              return true;
          })
        : returns::forEachRecord(file, pump, [&estado](const std::string& sLinea) {
              examinar(estado, sLinea);
              return true;
          });
    if (end == returns::ReadEnd::StoppedByUser) {
        // The program is closing: nothing is saved, a workbook already at
        // sLibro stays as it was.
        soltar(libro, adjunta, true);
        return;
    }
    if (end == returns::ReadEnd::ReadError || end == returns::ReadEnd::FormatError) {
        // A cut file, or a SEPA report broken on the way, would give a
        // workbook that lacks items and totals: nothing is saved, and a
        // workbook already at sLibro stays as it was.
        soltar(libro, adjunta, true);
        oExcel.reset();
        messages.showMessage(returns::describe(end), returns::iconOf(end));
        return;
    }
    if (file.sepa) {
        estado.omitidos = cerrarHojasSepa(estadoSepa);
    } else if (estado.bHoja && !estado.bSinHoja) {
        escribirTotal(estado);
    }
    const Result guardado = guardar(libro, sLibro);
    soltar(libro, adjunta, guardado.ok);
    oExcel.reset();

    if (!guardado.ok) {
        messages.showMessage(mensajeNoGuardado(guardado.error), MessageIcon::Critical);
    } else if (!estado.omitidos.empty()) {
        messages.showMessage(mensajeOmitidos(estado.omitidos), MessageIcon::Information);
    }
}

} // namespace

void GenerarLibro(const QString& sFileIn, const QString& sLibro, UserMessages& messages, EventPump& pump,
                  const automation::ClassRegistry& registry)
{
    std::optional<returns::OpenedReturns> file = returns::openReturnsFile(sFileIn, messages);
    if (!file) {
        return;
    }
    if (enBlanco(sLibro)) {
        return;
    }

    const Liberar liberar;
    Conexion conexion;
    try {
        oExcel = conectar(registry, conexion.adjunta);
        conexion.libro = nuevoLibro();
        convertir(*file, sLibro, messages, pump, conexion);
    } catch (const std::bad_alloc&) {
        // Out of memory: the run's workbook is let go, which frees what it
        // held, and nothing is saved; a workbook already at sLibro stays.
        try {
            soltar(conexion.libro, conexion.adjunta, true);
        } catch (const std::bad_alloc&) {
        }
        oExcel.reset();
        messages.showMessage(mensajeNoGuardado(QString::fromUtf8(kMotivoSinMemoria)), MessageIcon::Critical);
    }
}
