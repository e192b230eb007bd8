#include "printing/modImprimir.h"

#include "core/EventPump.h"
#include "core/UserMessages.h"
#include "core/Version.h"
#include "printing/PictureWindow.h"
#include "printing/ReceiptBoxes.h"
#include "printing/ReceiptLayout.h"
#include "printing/ReceiptPrinter.h"
#include "returns/Devolucion.h"
#include "returns/Norma.h"
#include "returns/ReturnsFile.h"

#include <QFileInfo>
#include <QLocale>
#include <QStringList>

#include <cstdint>
#include <new>
#include <utility>

using namespace printing;

namespace {

// Why a run stopped while printing, for the second line of its message:
// the printer's own reason, or a cause of the run's.
enum class Causa : std::uint8_t { Ninguna, Impresora, Imagen, Importe, Memoria };

// How a step of the run ended; `impresora` says why the printer failed.
struct Fallo
{
    Causa causa = Causa::Ninguna;
    PrintStatus impresora;

    bool ok() const { return causa == Causa::Ninguna; }
};

// The run's outcome of a printer operation.
Fallo deImpresora(PrintStatus status)
{
    if (status.ok()) {
        return {};
    }
    return {Causa::Impresora, std::move(status)};
}

// Which slot of the page the next receipt takes.
enum Hueco : short { kHuecoSuperior = 1, kHuecoInferior = 2, kPaginaLlena = 3 };

// Takes the next free slot, on a new page when the page is full, and draws
// the receipt picture there. Stops at the first step that fails.
Fallo empezarRecibo(short& nHueco, float& origen, ReceiptPrinter& printer, PictureWindow& pictureWindow)
{
    if (nHueco == kPaginaLlena) {
        if (Fallo fallo = deImpresora(printer.newPage()); !fallo.ok()) {
            return fallo;
        }
        nHueco = kHuecoSuperior;
    }
    const QImage* picture = pictureWindow.picture();
    if (!picture) {
        return {Causa::Imagen, {}};
    }
    origen = nHueco == kHuecoSuperior ? kOrigenSuperior : kOrigenInferior;
    return deImpresora(printer.drawPicture(*picture, 0.0f, origen));
}

// Prints the texts of a receipt whose picture is drawn at `origen`, and
// counts its slot as taken. Stops at the first step that fails, or after the
// texts of a receipt that is incomplete.
Fallo imprimirTextos(const Recibo& recibo, float origen, short& nHueco, ReceiptPrinter& printer)
{
    for (const TextoRecibo& t : recibo.textos) {
        PrintStatus status = printer.setCurrentX(t.x);
        if (status.ok()) {
            status = printer.setCurrentY(origen + t.y);
        }
        if (status.ok()) {
            status = t.ancho > 0.0f ? printer.printTextWithin(t.texto, cajaTexto(t)) : printer.printText(t.texto);
        }
        if (!status.ok()) {
            return deImpresora(std::move(status));
        }
    }
    if (!recibo.completo) {
        return {Causa::Importe, {}};
    }
    ++nHueco;
    return {};
}

// Prints one receipt for a returned item in the next free slot: picture
// first, then its texts. Stops at the first step that fails.
Fallo imprimirRecibo(const returns::Devolucion& item, const returns::Presentador& presentador,
                     const returns::Ordenante& ordenante, short& nHueco, const QLocale& locale, ReceiptPrinter& printer,
                     PictureWindow& pictureWindow)
{
    float origen = 0.0f;
    if (Fallo fallo = empezarRecibo(nHueco, origen, printer, pictureWindow); !fallo.ok()) {
        return fallo;
    }
    const Recibo recibo = reciboDe(item, presentador, ordenante, returns::llevaFechaVto(), locale);
    return imprimirTextos(recibo, origen, nHueco, printer);
}

// The print run's side of the reading: the latest presenter and ordering
// party are kept for the receipts of the items after them.
class Impresion final : public returns::ItemSink
{
public:
    Impresion(ReceiptPrinter& printer, PictureWindow& pictureWindow)
        : m_printer(printer)
        , m_pictureWindow(pictureWindow)
    {
    }

    bool presentador(const returns::Presentador& presentador) override
    {
        m_presentador = presentador;
        return true;
    }
    bool ordenante(const returns::Ordenante& ordenante) override
    {
        m_ordenante = ordenante;
        return true;
    }
    bool devolucion(const returns::Devolucion& item) override
    {
        if (item.remesaCompleta) {
            remesasCompletas.push_back(item.codigoReferencia);
            return true;
        }
        fallo = imprimirRecibo(item, m_presentador, m_ordenante, m_nHueco, m_locale, m_printer, m_pictureWindow);
        return fallo.ok();
    }

    // Why printing stopped, when it did.
    Fallo fallo;
    // The ids of the batches rejected whole, which got no receipt.
    QStringList remesasCompletas;

private:
    ReceiptPrinter& m_printer;
    PictureWindow& m_pictureWindow;
    // The separators of the amount follow the user's regional settings.
    const QLocale m_locale;
    short m_nHueco = kHuecoSuperior;
    returns::Presentador m_presentador;
    returns::Ordenante m_ordenante;
};

// The second line of the printing failure message: why the run stopped.
QString motivoDe(const Fallo& fallo)
{
    switch (fallo.causa) {
    case Causa::Ninguna:
        break;
    case Causa::Impresora:
        return describe(fallo.impresora);
    case Causa::Imagen:
        return QStringLiteral("No se puede cargar la imagen del recibo.");
    case Causa::Importe:
        return QStringLiteral("El importe de un recibo no es un número.");
    case Causa::Memoria:
        return QStringLiteral("No hay memoria suficiente.");
    }
    return {};
}

// Ends a run that failed while printing: what was drawn is thrown away, or
// its pages would come out later inside another job, and the user is told
// why, unless the program is closing (a printer waiting for the spooler gives
// up then).
void falloImpresion(UserMessages& messages, EventPump& pump, ReceiptPrinter& printer, const Fallo& fallo)
{
    printer.abortDocument();
    if (pump.processEvents()) {
        const QString motivo = motivoDe(fallo);
        QString text = QString::fromUtf8(kMsgProblemaImpresora);
        if (!motivo.isEmpty()) {
            text += QLatin1Char('\n') + motivo;
        }
        messages.showMessage(text, MessageIcon::None);
    }
}

// Batches named in the message on batches rejected whole; the rest are
// counted, so that the box fits on the screen with its button.
constexpr qsizetype kRemesasNombradas = 20;

// The message that names the batches rejected whole.
QString mensajeRemesasCompletas(const QStringList& ids)
{
    QString text = QString::fromUtf8(kMsgRemesasCompletas);
    const QString separador = QString::fromLatin1(kSeparadorRemesas);
    for (qsizetype i = 0; i < ids.size() && i < kRemesasNombradas; ++i) {
        if (i > 0) {
            text += separador;
        }
        text += ids[i].isEmpty() ? QStringLiteral("(sin identificador)") : ids[i];
    }
    if (const qsizetype resto = ids.size() - kRemesasNombradas; resto > 0) {
        text += resto == 1 ? QStringLiteral(" y 1 más") : QStringLiteral(" y %1 más").arg(resto);
    }
    return text;
}

// Prints the receipts of an opened returns file and ends the document.
void imprimir(returns::OpenedReturns& file, UserMessages& messages, EventPump& pump, ReceiptPrinter& printer,
              PictureWindow& pictureWindow)
{
    // Any failure ends the run the same way.
    if (!pictureWindow.ensureLoaded()) {
        falloImpresion(messages, pump, printer, {Causa::Imagen, {}});
        return;
    }
    if (Fallo fallo = deImpresora(printer.setScaleCentimetres()); !fallo.ok()) {
        falloImpresion(messages, pump, printer, fallo);
        return;
    }

    Impresion impresion(printer, pictureWindow);
    const returns::ReadEnd end = returns::forEachItem(file, pump, impresion);

    if (!impresion.fallo.ok()) {
        falloImpresion(messages, pump, printer, impresion.fallo);
        return;
    }
    if (end == returns::ReadEnd::ReadError || end == returns::ReadEnd::FormatError) {
        // The receipts of the part that could not be read would be missing:
        // a cut file, or a SEPA report broken on the way, prints nothing.
        printer.abortDocument();
        messages.showMessage(returns::describe(end), returns::iconOf(end));
        return;
    }
    if (end == returns::ReadEnd::StoppedByUser) {
        // The program is closing: leave no half job behind, and say nothing.
        printer.abortDocument();
        return;
    }
    if (Fallo fallo = deImpresora(printer.endDocument()); !fallo.ok()) {
        falloImpresion(messages, pump, printer, fallo);
        return;
    }
    if (!impresion.remesasCompletas.isEmpty()) {
        messages.showMessage(mensajeRemesasCompletas(impresion.remesasCompletas), MessageIcon::Information);
    }
}

} // namespace

void ImprimirRecibos(const QString& sFileIn, UserMessages& messages, EventPump& pump, ReceiptPrinter& printer,
                     PictureWindow& pictureWindow)
{
    // Opening and the norm check tell their own failures and leave no file open.
    std::optional<returns::OpenedReturns> file = returns::openReturnsFile(sFileIn, messages);
    if (!file) {
        return;
    }
    // The job goes by the returns file's name, so that the runs of two files
    // are told apart in the queue and by a PDF printer.
    printer.setTitle(QStringLiteral(TOLVAN_NAME " - recibos - ") + QFileInfo(sFileIn).fileName());
    try {
        imprimir(*file, messages, pump, printer, pictureWindow);
    } catch (const std::bad_alloc&) {
        // Out of memory: a printing failure like any other.
        falloImpresion(messages, pump, printer, {Causa::Memoria, {}});
    }
}
