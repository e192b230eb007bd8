#ifndef TOLVAN_PRINTING_PRINTERMODULE_H
#define TOLVAN_PRINTING_PRINTERMODULE_H

class EventPump;
class ReceiptPrinter;

// The Qt printer as a module of its own (tolvan-printer.so), which the
// program loads at its first print run: the printing libraries (Qt's print
// support, CUPS) come with it, not with the program's start.
namespace printing {
inline constexpr const char* kPrinterModule = "tolvan-printer.so";
inline constexpr const char* kPrinterEntry = "tolvanDefaultPrinter";
using DefaultPrinterEntry = ReceiptPrinter* (*)(EventPump* whileWaiting);
} // namespace printing

// The module's one entry: a new printer on the system's default printer,
// letting events through `whileWaiting` while the spooler is asked; the
// caller owns it.
extern "C" ReceiptPrinter* tolvanDefaultPrinter(EventPump* whileWaiting);

#endif
