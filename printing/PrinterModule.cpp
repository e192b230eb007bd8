/*
 * Hands out a heap-allocated Qt printer through an unmangled, exported symbol.
 */
#include "printing/PrinterModule.h"

#include "printing/QtReceiptPrinter.h"

extern "C" __attribute__((visibility("default"))) ReceiptPrinter* tolvanDefaultPrinter(EventPump* whileWaiting)
{
    return new QtReceiptPrinter(whileWaiting);
}
