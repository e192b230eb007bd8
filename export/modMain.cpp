#include "export/modMain.h"

#include "automation/ClassRegistry.h"
#include "automation/Object.h"
#include "core/EventPump.h"
#include "core/UserMessages.h"
#include "export/CrearHoja.h"
#include "export/Excel.h"
#include "export/SheetCalls.h"
#include "returns/Devolucion.h"
#include "returns/Norma.h"
#include "returns/ReturnsFile.h"

#include <QFileInfo>
#include <QLocale>
#include <QString>

#include <array>
#include <limits>
#include <new>
#include <optional>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using automation::getPath;
using automation::NamedArg;
using automation::ObjectRef;
using automation::Result;
using automation::Variant;
using namespace exporting;

namespace {

// An ordering party some of whose items did not fit in its worksheet.
struct Omitidos
{
    QString nombre;            // the ordering party's name, as the file gives it
    std::int16_t nHoja;        // its worksheet, 0 when it got none
    std::int64_t ordenante;    // which header record of the file (1 for the first)
    std::int64_t devoluciones; // its returned items left out
};

// An ordering party of the file and its worksheet.
struct Hoja
{
    QString nombre;                              // the ordering party's name, for the left-out report
    std::int16_t nHoja = 0;                      // its worksheet's position, 0 when it got none (positions ran out)
    std::int32_t nFila = kPrimeraFilaDevolucion; // row of its next item row
    std::int64_t nTotalCentimos = 0;             // its total, in whole cents
    std::int64_t omitidos = 0;                   // its items that did not fit
    bool ultimoBloque = false;                   // complete once the next party begins
    bool cerrada = false;                        // its total line is written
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
// When neither works, `motivo` gets the reason the start failed.
ObjectRef conectar(const automation::ClassRegistry& registry, bool& adjunta, QString& motivo)
{
    const QString clase = QString::fromLatin1(kClaseExcel);
    if (const ObjectRef running = objectOf(registry.attach(clase))) {
        adjunta = true;
        return running;
    }
    adjunta = false;
    const Result started = registry.start(clase);
    const ObjectRef application = objectOf(started);
    if (!application) {
        motivo = started.error;
    }
    return application;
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
// nFila), then fits the columns and sets how the worksheet prints.
void escribirTotal(std::int16_t nHoja, std::int32_t nFila, std::int64_t totalCentimos)
{
    const std::int32_t fila = nFila + 1;
    const QString b = direccion('B', fila);
    const QString c = direccion('C', fila);
    setNegrita(nHoja, b);
    setValor(nHoja, b, Variant(u"Total importes"_s));
    setNegrita(nHoja, c);
    setValor(nHoja, c, Variant(static_cast<double>(totalCentimos) / 100.0));
    setFormatoNumero(nHoja, c, u"#,##0.00"_s); // two decimals, the reader's separators
    if (const ObjectRef columns = objectOf(
            getPath(oExcel, {{"worksheets"_L1, {Variant(nHoja)}}, {"cells"_L1}, {"entirecolumn"_L1}}))) {
        columns->call(u"autofit");
    }
    // Printed landscape, one page wide and as many tall as the rows need,
    // the title and headings (rows 1 to 3) on top of every page.
    setPagina(nHoja, u"Orientation", Variant(std::int16_t(2))); // xlLandscape
    setPagina(nHoja, u"Zoom", Variant(false));
    setPagina(nHoja, u"FitToPagesWide", Variant(std::int16_t(1)));
    setPagina(nHoja, u"FitToPagesTall", Variant(false));
    setPagina(nHoja, u"PrintTitleRows", Variant(u"$1:$3"_s));
    if (const ObjectRef pageSetup = objectOf(
            getPath(oExcel, {{"worksheets"_L1, {Variant(nHoja)}}, {"pagesetup"_L1}}))) {
        pageSetup->set(u"CenterHorizontally", Variant(true));
    }
}

// The conversion's side of the reading: every ordering party met so far, in
// order of first appearance, each with its own worksheet, and the item rows
// written into them.
class Conversion final : public returns::ItemSink
{
public:
    bool presentador(const returns::Presentador&) override { return true; }
    bool recibos() const override { return false; }

    // A party's worksheet is prepared when the party first appears; one whose
    // block is complete gets its total line as soon as the next one begins.
    bool ordenante(const returns::Ordenante& ordenante) override
    {
        if (m_actual < m_hojas.size() && m_hojas[m_actual].ultimoBloque) {
            cerrar(m_hojas[m_actual]);
        }
        if (ordenante.numero >= 1 && std::size_t(ordenante.numero) <= m_hojas.size()) {
            m_actual = std::size_t(ordenante.numero - 1);
            return true;
        }
        Hoja& hoja = m_hojas.emplace_back();
        hoja.nombre = ordenante.nombre;
        hoja.ultimoBloque = ordenante.ultimoBloque;
        // A worksheet position is a 16-bit number: a party beyond the last one
        // gets no worksheet and all its items are reported as left out.
        if (m_nHoja < std::numeric_limits<std::int16_t>::max()) {
            hoja.nHoja = ++m_nHoja;
            CrearHojaOrdenante(hoja.nombre, hoja.nHoja);
        }
        m_actual = m_hojas.size() - 1;
        return true;
    }

    // Writes the item row of a returned item at its party's next row and adds
    // its amount to the worksheet's total. An item before the first party
    // reaches nothing: no worksheet, no total.
    bool devolucion(const returns::Devolucion& item) override
    {
        if (m_actual >= m_hojas.size()) {
            return true;
        }
        Hoja& hoja = m_hojas[m_actual];
        if (hoja.nHoja == 0 || hoja.nFila > kUltimaFilaDevolucion) {
            ++hoja.omitidos;
            return true;
        }
        texto(hoja, 'A', item.codigoReferencia);
        texto(hoja, 'B', item.nombreTitular);
        if (!item.importe.isEmpty()) {
            texto(hoja, 'C', item.importe);
        }
        if (item.centimos) {
            hoja.nTotalCentimos += *item.centimos;
        }
        texto(hoja, 'D', item.motivoLibro);
        texto(hoja, 'E', item.codigoDevolucion);
        texto(hoja, 'F', item.cuentaCorriente);
        texto(hoja, 'G', item.referenciaInterna);
        texto(hoja, 'H', item.concepto);
        if (returns::llevaFechaVto()) {
            texto(hoja, 'I', item.fechaVto);
        }
        ++hoja.nFila;
        return true;
    }

    // Closes every worksheet still open with its total line, in worksheet
    // order, and lists the parties that lost items.
    std::vector<Omitidos> terminar()
    {
        std::vector<Omitidos> omitidos;
        std::int64_t ordenante = 0;
        for (Hoja& hoja : m_hojas) {
            ++ordenante;
            cerrar(hoja);
            if (hoja.omitidos > 0) {
                omitidos.push_back({hoja.nombre, hoja.nHoja, ordenante, hoja.omitidos});
            }
        }
        return omitidos;
    }

private:
    void texto(const Hoja& hoja, char column, const QString& value)
    {
        setValor(hoja.nHoja, m_direccion.en(column, hoja.nFila), Variant(value));
    }

    static void cerrar(Hoja& hoja)
    {
        if (!hoja.cerrada && hoja.nHoja > 0) {
            escribirTotal(hoja.nHoja, hoja.nFila, hoja.nTotalCentimos);
        }
        hoja.cerrada = true;
    }

    // The parties by their number; the current one by its place, as the
    // elements move when the table grows. None before the first party.
    std::vector<Hoja> m_hojas;
    std::size_t m_actual = std::numeric_limits<std::size_t>::max();
    std::int16_t m_nHoja = 0;
    // The address of the cell being written, reused cell after cell: a call
    // that keeps it shares it, and the next cell then writes into storage of
    // its own, so what a call was given never changes.
    DireccionCelda m_direccion;
};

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

// The reasons of a failed save that another folder can mend, as the
// spreadsheet application words them: a folder that may not be written, a
// full disk, a file too large for the disk's file system.
bool otraCarpetaPuedeServir(const QString& motivo)
{
    static constexpr const char* kMotivos[] = {
        "No tiene permiso para escribir en la carpeta.",
        "El disco es de solo lectura.",
        "No queda espacio en el disco.",
        "El fichero es demasiado grande.",
    };
    for (const char* m : kMotivos) {
        if (motivo == QString::fromUtf8(m)) {
            return true;
        }
    }
    return false;
}

// Saves the workbook under sLibro or, when that place refuses it for a
// reason another folder can mend, where the user then chooses, as often as
// the user asks. Tells the user of the failure; the path saved at, or
// nothing when the workbook was not saved.
std::optional<QString> guardarDonde(const ObjectRef& libro, const QString& sLibro, UserMessages& messages)
{
    QString destino = sLibro;
    Result guardado = guardar(libro, destino);
    while (!guardado.ok && otraCarpetaPuedeServir(guardado.error)) {
        destino = messages.askOtherFolder(mensajeNoGuardado(guardado.error), QFileInfo(sLibro).fileName());
        if (destino.isEmpty()) {
            return std::nullopt;
        }
        guardado = guardar(libro, destino);
    }
    if (!guardado.ok) {
        messages.showMessage(mensajeNoGuardado(guardado.error), MessageIcon::Critical);
        return std::nullopt;
    }
    return destino;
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
// Counts are grouped in thousands the Spanish way, as the message is Spanish.
QString mensajeOmitidos(const std::vector<Omitidos>& omitidos)
{
    const QLocale es(QLocale::Spanish, QLocale::Spain);
    QString text = u"Algunos recibos devueltos no caben en la hoja de su ordenante "
                   u"y no se han escrito en el libro:\n"_s;
    for (std::size_t i = 0; i < omitidos.size(); ++i) {
        if (i == kOmitidosNombrados) {
            const std::size_t resto = omitidos.size() - i;
            text += resto == 1 ? u"\ny 1 ordenante más"_s
                               : u"\ny %1 ordenantes más"_s.arg(es.toString(qulonglong(resto)));
            break;
        }
        const Omitidos& o = omitidos[i];
        text += u"\n"_s;
        text += o.nombre.isEmpty() ? u"(ordenante sin nombre)"_s : o.nombre;
        text += o.nHoja > 0 ? u" (hoja %1)"_s.arg(o.nHoja) : u" (sin hoja)"_s;
        text += o.devoluciones == 1 ? u": 1 recibo"_s : u": %1 recibos"_s.arg(es.toString(qlonglong(o.devoluciones)));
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
    bool adjunta = false;  // the user's running instance, which is not quit
    QString sinAplicacion; // why no application could be had, if so
};

// Reads the records into the run's workbook, saves it under sLibro and lets
// the application go, telling the user what went wrong.
void convertir(returns::OpenedReturns& file, const QString& sLibro, UserMessages& messages, EventPump& pump,
               const Conexion& conexion)
{
    const ObjectRef& libro = conexion.libro;
    const bool adjunta = conexion.adjunta;
    Conversion conversion;
    const returns::ReadEnd end = returns::forEachItem(file, pump, conversion);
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
    const std::vector<Omitidos> omitidos = conversion.terminar();
    // The application is held until the workbook is saved, wherever that
    // ends up being; the conversion is not read again. With no application
    // there is no workbook: the save fails with the reason the application
    // could not be started.
    std::optional<QString> guardado;
    if (oExcel) {
        guardado = guardarDonde(libro, sLibro, messages);
    } else {
        messages.showMessage(mensajeNoGuardado(conexion.sinAplicacion), MessageIcon::Critical);
    }
    soltar(libro, adjunta, guardado.has_value());
    oExcel.reset();

    if (guardado && *guardado != sLibro) {
        messages.savedElsewhere(*guardado);
    }
    if (guardado && !omitidos.empty()) {
        messages.showMessage(mensajeOmitidos(omitidos), MessageIcon::Information);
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
        oExcel = conectar(registry, conexion.adjunta, conexion.sinAplicacion);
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
