#ifndef TOLVAN_PRINTING_MODIMPRIMIR_H
#define TOLVAN_PRINTING_MODIMPRIMIR_H

class QString;
class UserMessages;
class EventPump;
class ReceiptPrinter;
class PictureWindow;

namespace printing {
// Told when a run cannot finish printing; no icon.
inline constexpr const char* kMsgProblemaImpresora = "Hubo un problema al imprimir en su impresora.";
// Told, with the information icon, after a run whose file holds batches the
// bank rejected whole, which get no receipt; their ids follow, separated by
// kSeparadorRemesas.
inline constexpr const char* kMsgRemesasCompletas = "Hay remesas rechazadas completas, sin recibo: ";
inline constexpr const char* kSeparadorRemesas = ", ";
} // namespace printing

// Prints one receipt for every returned item of the returns file at sFileIn,
// two to a page, on `printer`. Failures are told through `messages`: those of
// opening, reading and recognising the file, and one for anything that goes wrong
// while printing, after which the half-drawn document is thrown away. After
// the file's first line has been accepted the file stays open (the completion
// window closes it) and sNorma holds its norm. The items of a SEPA report
// carry the values that header records give; a report that turns out broken
// on the way is told as a file of the wrong format and prints nothing. A
// batch rejected whole prints no receipt; the run names such batches once
// it has printed the others.
void ImprimirRecibos(const QString& sFileIn, UserMessages& messages, EventPump& pump, ReceiptPrinter& printer,
                     PictureWindow& pictureWindow);

#endif
