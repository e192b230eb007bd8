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

using namespace printing;

namespace {

// Why a run stopped while printing, for the second line of its message.
enum class Fallo : std::uint8_t { Impresora, Imagen, Importe, Memoria };

// Which slot of the page the next receipt takes.
enum Hueco : short { kHuecoSuperior = 1, kHuecoInferior = 2, kPaginaLlena = 3 };

// Takes the next free slot, on a new page when the page is full, and draws
// the receipt picture there. False as soon as a step fails.
bool empezarRecibo(short& nHueco, float& origen, ReceiptPrinter& printer, PictureWindow& pictureWindow,
                   Fallo& fallo)
{
    if (nHueco == kPaginaLlena) {
        if (!printer.newPage()) {
            return false;
        }
        nHueco = kHuecoSuperior;
    }
    const QImage* picture = pictureWindow.picture();
    if (!picture) {
        fallo = Fallo::Imagen;
        return false;
    }
    origen = nHueco == kHuecoSuperior ? kOrigenSuperior : kOrigenInferior;
    return printer.drawPicture(*picture, 0.0f, origen);
}

// Prints the texts of a receipt whose picture is drawn at `origen`, and
// counts its slot as taken. False as soon as a step fails or the receipt is
// incomplete.
bool imprimirTextos(const Recibo& recibo, float origen, short& nHueco, ReceiptPrinter& printer, Fallo& fallo)
{
    for (const TextoRecibo& t : recibo.textos) {
        if (!printer.setCurrentX(t.x) || !printer.setCurrentY(origen + t.y)) {
            return false;
        }
        const bool impreso = t.ancho > 0.0f ? printer.printTextWithin(t.texto, cajaTexto(t))
                                            : printer.printText(t.texto);
        if (!impreso) {
            return false;
        }
    }
    if (!recibo.completo) {
        fallo = Fallo::Importe;
        return false;
    }
    ++nHueco;
    return true;
}

// Prints one receipt for a returned item in the next free slot: picture
// first, then its texts. False as soon as a step fails.
bool imprimirRecibo(const returns::Devolucion& item, const returns::Presentador& presentador,
                    const returns::Ordenante& ordenante, short& nHueco, const QLocale& locale,
                    ReceiptPrinter& printer, PictureWindow& pictureWindow, Fallo& fallo)
{
    float origen = 0.0f;
    if (!empezarRecibo(nHueco, origen, printer, pictureWindow, fallo)) {
        return false;
    }
    const Recibo recibo = reciboDe(item, presentador, ordenante, returns::llevaFechaVto(), locale);
    return imprimirTextos(recibo, origen, nHueco, printer, fallo);
}

// The print run's side of the reading: the latest presenter and ordering
// party are kept for the receipts of the items after them.
class Impresion final : public returns::ItemSink
{
public:
    Impresion(ReceiptPrinter& printer, PictureWindow& pictureWindow) : m_printer(printer), m_pictureWindow(pictureWindow)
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
        if (!imprimirRecibo(item, m_presentador, m_ordenante, m_nHueco, m_locale, m_printer, m_pictureWindow,
                            motivo)) {
            fallo = true;
            return false;
        }
        return true;
    }

    bool fallo = false;
    // Why it failed, when it did.
    Fallo motivo = Fallo::Impresora;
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
QString motivoDe(Fallo fallo, const ReceiptPrinter& printer)
{
    switch (fallo) {
    case Fallo::Impresora:
        return describe(printer.lastError());
    case Fallo::Imagen:
        return QStringLiteral("No se puede cargar la imagen del recibo.");
    case Fallo::Importe:
        return QStringLiteral("El importe de un recibo no es un número.");
    case Fallo::Memoria:
        return QStringLiteral("No hay memoria suficiente.");
    }
    return {};
}

// Ends a run that failed while printing: what was drawn is thrown away, or
// its pages would come out later inside another job, and the user is told
// why, unless the program is closing (a printer waiting for the spooler gives
// up then).
void falloImpresion(UserMessages& messages, EventPump& pump, ReceiptPrinter& printer, Fallo fallo)
{
    printer.abortDocument();
    if (pump.processEvents()) {
        const QString motivo = motivoDe(fallo, printer);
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
        falloImpresion(messages, pump, printer, Fallo::Imagen);
        return;
    }
    if (!printer.setScaleCentimetres()) {
        falloImpresion(messages, pump, printer, Fallo::Impresora);
        return;
    }

    Impresion impresion(printer, pictureWindow);
    const returns::ReadEnd end = returns::forEachItem(file, pump, impresion);

    if (impresion.fallo) {
        falloImpresion(messages, pump, printer, impresion.motivo);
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
    if (!printer.endDocument()) {
        falloImpresion(messages, pump, printer, Fallo::Impresora);
        return;
    }
    if (!impresion.remesasCompletas.isEmpty()) {
        messages.showMessage(mensajeRemesasCompletas(impresion.remesasCompletas), MessageIcon::Information);
    }
}

} // namespace

void ImprimirRecibos(const QString& sFileIn, UserMessages& messages, EventPump& pump,
                     ReceiptPrinter& printer, PictureWindow& pictureWindow)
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
        falloImpresion(messages, pump, printer, Fallo::Memoria);
    }
}
