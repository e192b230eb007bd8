/*
 * Fills a RunParts with a factory that makes a new Qt printer at each call and with the embedded
 * spreadsheet's own registration function.
 */
#include "ui/LinkedRunParts.h"

#include "printing/QtReceiptPrinter.h"
#include "spreadsheet/EmbeddedExcel.h"

namespace ui {

RunParts linkedRunParts()
{
    RunParts parts;
    parts.defaultPrinter = [](EventPump* whileWaiting) -> std::unique_ptr<ReceiptPrinter> {
        return std::make_unique<QtReceiptPrinter>(whileWaiting);
    };
    parts.registerSpreadsheet = registerEmbeddedExcel;
    return parts;
}

} // namespace ui
