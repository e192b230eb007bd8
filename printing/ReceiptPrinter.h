#ifndef TOLVAN_PRINTING_RECEIPTPRINTER_H
#define TOLVAN_PRINTING_RECEIPTPRINTER_H

#include <QString>

#include <cstdint>

class QImage;

// Why a printer operation failed.
enum class PrintError : std::uint8_t {
    None,
    NoPrinter,      // there is no default printer
    PrinterStopped, // the default printer is stopped or does not accept jobs
    NoSpooler,      // the print spooler cannot be reached or does not answer
    Closing,        // the program is closing while the spooler is asked
    NoPicture,      // the picture to draw is empty
    SpoolFile,      // the temporary print file could not be made
    PageLayout,     // the page and margins were refused
    Begin,          // the document could not be started in its file
    NewPage,        // a new page was refused
    Finish,         // the document could not be finished
    Incomplete,     // the document's file was not written whole (a full disk, a size limit)
    Replace,        // the finished PDF could not be put in its place
    JobRefused,     // the spooler did not take the job
    NoModule,       // the printer module could not be loaded (detail: its file)
};

// A printer operation's outcome: what failed, and the file or the spooler's
// own reason that goes with it (empty if none).
struct PrintStatus
{
    PrintError error = PrintError::None;
    QString detail;

    bool ok() const { return error == PrintError::None; }
};

// Why the operation failed, in Spanish: the line the user is shown under the
// printing failure message (empty for None).
QString describe(const PrintStatus& status);

// The room a text has on the receipt picture, in centimetres from the text's
// top-left corner: to its box's right edge and to its bottom edge. Past the
// right edge of a box at the form's right edge lies the page's free margin.
struct TextBox
{
    float width = 0.0f;
    float height = 0.0f;
    bool marginOnTheRight = false;
};

// The printer the receipts go to, with the few operations the print run uses.
// Positions are centimetres from the top-left corner of the page's printable
// area. The document begins with the first drawing; there is no begin call.
// Every operation returns its outcome: when it failed, the run stops
// printing and tells the user the reason that came with it.
class ReceiptPrinter
{
public:
    virtual ~ReceiptPrinter() = default;

    // The name the next document goes by: the print job's title, the PDF's title.
    virtual void setTitle(const QString& title) = 0;
    // Makes centimetres, with fractions, the unit of every later position.
    // Fails when there is no printer to print on, or it takes no jobs.
    [[nodiscard]] virtual PrintStatus setScaleCentimetres() = 0;
    // The position of the next text, from the left and from the top.
    [[nodiscard]] virtual PrintStatus setCurrentX(float cm) = 0;
    [[nodiscard]] virtual PrintStatus setCurrentY(float cm) = 0;
    // Prints the text on one line with its top-left corner at the current position.
    [[nodiscard]] virtual PrintStatus printText(const QString& text) = 0;
    // Prints the text from the current position inside `box`, in the receipt
    // font's size when it fits; else wrapped onto the lines the box has room
    // for, and smaller, down to the least size a receipt prints. A text that
    // still does not fit runs on past the box's right edge into the free
    // margin, and onto lines below: every character is printed.
    [[nodiscard]] virtual PrintStatus printTextWithin(const QString& text, const TextBox& box) = 0;
    // Draws the receipt picture at the receipt form's size (kAnchoReciboCm x
    // kAltoReciboCm, whatever its pixels) with its top-left corner at (xCm, yCm).
    [[nodiscard]] virtual PrintStatus drawPicture(const QImage& picture, float xCm, float yCm) = 0;
    // Ends the page being drawn; what follows goes on a new one.
    [[nodiscard]] virtual PrintStatus newPage() = 0;
    // Hands the document to the printer. Nothing is printed when nothing was drawn.
    [[nodiscard]] virtual PrintStatus endDocument() = 0;
    // Throws away the document being drawn, so that none of it comes out.
    virtual void abortDocument() = 0;
};

#endif
