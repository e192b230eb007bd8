#ifndef TOLVAN_PRINTING_RECEIPTPRINTER_H
#define TOLVAN_PRINTING_RECEIPTPRINTER_H

class QImage;
class QString;

// The printer the receipts go to, with the few operations the print run uses.
// Positions are centimetres from the top-left corner of the page's printable
// area. The document begins with the first drawing; there is no begin call.
// Every operation returns false when it failed: the run then stops printing.
class ReceiptPrinter
{
public:
    virtual ~ReceiptPrinter() = default;

    // Makes centimetres, with fractions, the unit of every later position.
    virtual bool setScaleCentimetres() = 0;
    // The position of the next text, from the left and from the top.
    virtual bool setCurrentX(float cm) = 0;
    virtual bool setCurrentY(float cm) = 0;
    // Prints the text on one line with its top-left corner at the current position.
    virtual bool printText(const QString& text) = 0;
    // Prints the text as printText() does, in a smaller size of the receipt
    // font when at its own size it would be wider than `widthCm`: every
    // character stays, inside the width.
    virtual bool printTextWithin(const QString& text, float widthCm) = 0;
    // Draws the picture at its natural size with its top-left corner at (xCm, yCm).
    virtual bool drawPicture(const QImage& picture, float xCm, float yCm) = 0;
    // Ends the page being drawn; what follows goes on a new one.
    virtual bool newPage() = 0;
    // Hands the document to the printer. Nothing is printed when nothing was drawn.
    virtual bool endDocument() = 0;
    // Throws away the document being drawn, so that none of it comes out.
    virtual void abortDocument() = 0;
};

#endif
