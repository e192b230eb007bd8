#ifndef TOLVAN_PRINTING_RECEIPTBOXES_H
#define TOLVAN_PRINTING_RECEIPTBOXES_H

#include "printing/ReceiptLayout.h"
#include "printing/ReceiptPrinter.h"

namespace printing {

// The room a text has in its box of the receipt picture, from its top-left
// corner: the width the layout gives it, down to the box's bottom line (the
// concept down to the internal reference's line), and whether the page's free
// margin lies past the box's right edge (the boxes at the form's right edge).
TextBox cajaTexto(const TextoRecibo& texto);

} // namespace printing

#endif
