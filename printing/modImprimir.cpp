#include "printing/modImprimir.h"

#include "core/EventPump.h"
#include "core/UserMessages.h"
#include "printing/PictureWindow.h"
#include "printing/ReceiptLayout.h"
#include "printing/ReceiptPrinter.h"
#include "returns/Norma.h"
#include "returns/Pain002.h"
#include "returns/Record.h"
#include "returns/ReturnsFile.h"

#include <QLocale>

#include <new>

using namespace printing;

namespace {

// Which slot of the page the next receipt takes.
enum Hueco : short { kHuecoSuperior = 1, kHuecoInferior = 2, kPaginaLlena = 3 };

// Takes the next free slot, on a new page when the page is full, and draws
// the receipt picture there. False as soon as a step fails.
bool empezarRecibo(short& nHueco, float& origen, ReceiptPrinter& printer, PictureWindow& pictureWindow)
{
    if (nHueco == kPaginaLlena) {
        if (!printer.newPage()) {
            return false;
        }
        nHueco = kHuecoSuperior;
    }
    const QImage* picture = pictureWindow.picture();
    if (!picture) {
        return false;
    }
    origen = nHueco == kHuecoSuperior ? kOrigenSuperior : kOrigenInferior;
    return printer.drawPicture(*picture, 0.0f, origen);
}

// Prints the texts of a receipt whose picture is drawn at `origen`, and
// counts its slot as taken. False as soon as a step fails or the receipt is
// incomplete.
bool imprimirTextos(const Recibo& recibo, float origen, short& nHueco, ReceiptPrinter& printer)
{
    for (const TextoRecibo& t : recibo.textos) {
        if (!printer.setCurrentX(t.x) || !printer.setCurrentY(origen + t.y)) {
            return false;
        }
        const bool impreso = t.ancho > 0.0f ? printer.printTextWithin(t.texto, t.ancho) : printer.printText(t.texto);
        if (!impreso) {
            return false;
        }
    }
    if (!recibo.completo) {
        return false;
    }
    ++nHueco;
    return true;
}

// Prints one receipt for a returned item record in the next free slot:
// picture first, then its texts. False as soon as a step fails.
bool imprimirRecibo(const std::string& sLinea, short& nHueco, const Presentador& presentador,
                    const Ordenante& ordenante, const QLocale& locale, ReceiptPrinter& printer,
                    PictureWindow& pictureWindow)
{
    float origen = 0.0f;
    if (!empezarRecibo(nHueco, origen, printer, pictureWindow)) {
        return false;
    }
    const Recibo recibo = reciboDe(sLinea, presentador, ordenante, returns::llevaFechaVto(), locale);
    return imprimirTextos(recibo, origen, nHueco, printer);
}

// Prints one receipt for a SEPA returned item in the next free slot.
bool imprimirReciboSepa(const returns::sepa::Devolucion& item, short& nHueco, const QLocale& locale,
                        ReceiptPrinter& printer, PictureWindow& pictureWindow)
{
    float origen = 0.0f;
    if (!empezarRecibo(nHueco, origen, printer, pictureWindow)) {
        return false;
    }
    return imprimirTextos(reciboSepaDe(item, locale), origen, nHueco, printer);
}

// Ends a run that failed while printing: what was drawn is thrown away, or
// its pages would come out later inside another job, and the user is told,
// unless the program is closing (a printer waiting for the spooler gives up then).
void falloImpresion(UserMessages& messages, EventPump& pump, ReceiptPrinter& printer)
{
    printer.abortDocument();
    if (pump.processEvents()) {
        messages.showMessage(QString::fromUtf8(kMsgProblemaImpresora), MessageIcon::None);
    }
}

// Prints the receipts of an opened returns file and ends the document.
void imprimir(returns::OpenedReturns& file, UserMessages& messages, EventPump& pump, ReceiptPrinter& printer,
              PictureWindow& pictureWindow)
{
    // Any failure ends the run the same way.
    if (!pictureWindow.ensureLoaded() || !printer.setScaleCentimetres()) {
        falloImpresion(messages, pump, printer);
        return;
    }

    // The separators of the amount follow the user's regional settings.
    const QLocale locale;
    short nHueco = kHuecoSuperior;
    Presentador presentador;
    Ordenante ordenante;
    bool fallo = false;
    const auto examinarLinea = [&](const std::string& sLinea) {
        switch (returns::recordKind(sLinea)) {
        case returns::RecordKind::Presentador:
            presentador = presentadorDe(sLinea);
            break;
        case returns::RecordKind::Ordenante:
            ordenante = ordenanteDe(sLinea);
            break;
        case returns::RecordKind::Devolucion:
            if (!imprimirRecibo(sLinea, nHueco, presentador, ordenante, locale, printer, pictureWindow)) {
                fallo = true;
                return false;
            }
            break;
        case returns::RecordKind::Otro:
            break;
        }
        return true;
    };
    // A SEPA report's items carry the values that header records give.
    const auto imprimirDevolucion = [&](const returns::sepa::Devolucion& item) {
        if (!imprimirReciboSepa(item, nHueco, locale, printer, pictureWindow)) {
            fallo = true;
            return false;
        }
        return true;
    };
    const returns::ReadEnd end = file.sepa ? returns::forEachSepaItem(file, pump, imprimirDevolucion)
                                           : returns::forEachRecord(file, pump, examinarLinea);

    if (fallo) {
        falloImpresion(messages, pump, printer);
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
        falloImpresion(messages, pump, printer);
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
    try {
        imprimir(*file, messages, pump, printer, pictureWindow);
    } catch (const std::bad_alloc&) {
        // Out of memory: a printing failure like any other.
        falloImpresion(messages, pump, printer);
    }
}
