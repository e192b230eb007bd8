#ifndef TOLVAN_PRINTING_QTRECEIPTPRINTER_H
#define TOLVAN_PRINTING_QTRECEIPTPRINTER_H

#include "printing/ReceiptPrinter.h"

#include "core/Version.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>
#include <future>
#include <memory>

class EventPump;
class QPaintDevice;
class QPageLayout;

// Prints receipts with Qt's painter. Each document is drawn into a PDF file:
// for the default printer a temporary one that endDocument() hands to the
// system's default print queue (CUPS) as one job; for a PDF output the file
// itself, written under a temporary name and put in place by endDocument(), so
// that an aborted document leaves whatever the path held before.
//
// A document begins with the first drawing and ends with endDocument() or
// abortDocument(); the next drawing begins another one. Texts come out in the
// program's one receipt font, placed by their top-left corner.
//
// The print spooler is asked on a thread of its own, and gets a few seconds
// to answer each request before the operation fails; meanwhile the window
// events are let through, so that the windows paint and "&Cerrar" works.
class QtReceiptPrinter final : public ReceiptPrinter
{
public:
    // Prints on the system's default printer. With no default printer every
    // operation fails. While waiting for the spooler the events are let
    // through `whileWaiting`, when given; when it says the program is
    // closing, the operation fails at once.
    explicit QtReceiptPrinter(EventPump* whileWaiting = nullptr);
    // Writes each document to the PDF file at `pdfPath` (A4, 5 mm margins).
    explicit QtReceiptPrinter(const QString& pdfPath);
    ~QtReceiptPrinter() override;
    QtReceiptPrinter(const QtReceiptPrinter&) = delete;
    QtReceiptPrinter& operator=(const QtReceiptPrinter&) = delete;

    void setTitle(const QString& title) override;
    PrintStatus setScaleCentimetres() override;
    PrintStatus setCurrentX(float cm) override;
    PrintStatus setCurrentY(float cm) override;
    PrintStatus printText(const QString& text) override;
    PrintStatus printTextWithin(const QString& text, const TextBox& box) override;
    PrintStatus drawPicture(const QImage& picture, float xCm, float yCm) override;
    PrintStatus newPage() override;
    PrintStatus endDocument() override;
    void abortDocument() override;

    // The font every receipt text is printed in, the same on every run.
    static QFont receiptFont();
    // A text laid out in its box: the font it prints in, its lines, and the
    // distance from one line's top to the next one's, in device units.
    struct FittedText
    {
        QFont font;
        QStringList lines;
        double lineStep = 0.0;
    };
    // Lays `text` out in `box` on `device` (`unitsPerCm` to the centimetre),
    // from the receipt font's size down to the least one: on one line when it
    // fits, else on as many lines as the box has room for. When it fits at no
    // size it takes the least one and runs past the box, up to `marginRightCm`
    // from the text's left when the box lets it, on as many lines as it needs.
    static FittedText fitText(const QFont& font, const QString& text, const TextBox& box, double marginRightCm,
                              double unitsPerCm, QPaintDevice* device);
    // The page and margins of the PDF output.
    static QPageLayout pdfPageLayout();

    // The print queue the last document went to, and its job number (0 if none).
    QString lastDestination() const { return m_destination; }
    int lastJobId() const { return m_lastJobId; }

private:
    struct Document;

    PrintStatus findDestination();
    PrintStatus beginDocument();
    PrintStatus unavailable() const;
    PrintStatus askSpooler(std::function<void()> request);

    bool m_toDefaultPrinter;
    QString m_pdfPath;
    QString m_destination;
    QString m_title = QStringLiteral(TOLVAN_NAME " - recibos");
    bool m_available;
    float m_x = 0.0f;
    float m_y = 0.0f;
    int m_lastJobId = 0;
    PrintStatus m_whyUnavailable; // why there is no printer, when the spooler said
    std::unique_ptr<Document> m_doc;
    EventPump* m_pump = nullptr;
    std::future<void> m_request; // the last request to the spooler
};

#endif
