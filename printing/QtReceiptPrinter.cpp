#include "printing/QtReceiptPrinter.h"

#include "core/Version.h"
#include "printing/ReceiptLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include <cups/cups.h>

#include <cstdio>

namespace {

constexpr double kCmPerInch = 2.54;
constexpr const char* kJobTitle = TOLVAN_NAME " - recibos";

// The name of the system's default print queue, or empty when there is none.
QString defaultDestination()
{
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest) {
        return {};
    }
    QString name = QString::fromLocal8Bit(dest->name);
    cupsFreeDests(1, dest);
    return name;
}

} // namespace

// One document being drawn: the PDF it goes into and the painter drawing it.
struct QtReceiptPrinter::Document
{
    QPrinter printer{QPrinter::HighResolution};
    QPainter painter;
    QString file;                        // where the PDF is being written
    std::unique_ptr<QTemporaryFile> spool; // for the default printer
    double unitsPerCm = 0.0;
    double ascent = 0.0;

    double toDevice(float cm) const { return static_cast<double>(cm) * unitsPerCm; }

    // Ends the painting; the file stays for the caller to hand on or remove.
    bool finish() { return painter.isActive() ? painter.end() : true; }
};

QtReceiptPrinter::QtReceiptPrinter()
    : m_toDefaultPrinter(true)
    , m_available(false)
{
}

QtReceiptPrinter::QtReceiptPrinter(const QString& pdfPath)
    : m_toDefaultPrinter(false)
    , m_pdfPath(pdfPath)
    , m_available(!pdfPath.isEmpty())
{
}

QtReceiptPrinter::~QtReceiptPrinter()
{
    abortDocument();
}

QFont QtReceiptPrinter::receiptFont()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(printing::kPuntosTexto);
    font.setKerning(false);
    return font;
}

QPageLayout QtReceiptPrinter::pdfPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 5, 5, 5),
                       QPageLayout::Millimeter);
}

bool QtReceiptPrinter::fail(const QString& why)
{
    m_lastError = why;
    return false;
}

// Looks the default print queue up again, so that a printer set up while the
// program runs is found by the next run.
bool QtReceiptPrinter::findDestination()
{
    if (!m_toDefaultPrinter) {
        return m_available;
    }
    m_destination = defaultDestination();
    m_available = !m_destination.isEmpty();
    if (!m_available) {
        m_lastError = QStringLiteral("no default printer");
    }
    return m_available;
}

// Starts a document at the first drawing: opens its PDF and the painter.
bool QtReceiptPrinter::beginDocument()
{
    if (m_doc) {
        return true;
    }
    if (!m_available && !findDestination()) {
        return false;
    }
    auto doc = std::make_unique<Document>();
    QPrinter& printer = doc->printer;
    QPageLayout layout = pdfPageLayout();
    if (m_toDefaultPrinter) {
        // The queue's own paper and printable area, so that positions on the
        // PDF page are positions on the printer's page.
        const QPrinterInfo info = QPrinterInfo::printerInfo(m_destination);
        if (!info.isNull()) {
            QPrinter native(info, QPrinter::HighResolution);
            layout = native.pageLayout();
        }
        doc->spool = std::make_unique<QTemporaryFile>();
        doc->spool->setFileTemplate(QDir::tempPath() + QStringLiteral("/tolvan-recibos-XXXXXX.pdf"));
        if (!doc->spool->open()) {
            return fail(QStringLiteral("cannot create the spool file"));
        }
        doc->spool->close();
        doc->file = doc->spool->fileName();
    } else {
        doc->file = m_pdfPath + QStringLiteral(".part");
    }
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(doc->file);
    printer.setCreator(QStringLiteral(TOLVAN_NAME));
    printer.setDocName(QString::fromLatin1(kJobTitle));
    printer.setFullPage(false);
    if (!printer.setPageLayout(layout)) {
        return fail(QStringLiteral("page layout refused"));
    }
    if (!doc->painter.begin(&printer)) {
        QFile::remove(doc->file);
        return fail(QStringLiteral("cannot begin the document in ") + doc->file);
    }
    doc->unitsPerCm = printer.resolution() / kCmPerInch;
    const QFont font = receiptFont();
    doc->painter.setFont(font);
    doc->ascent = QFontMetricsF(font, &printer).ascent();
    m_doc = std::move(doc);
    return true;
}

bool QtReceiptPrinter::setScaleCentimetres()
{
    // Positions are always centimetres here; what is left is whether there is
    // a printer to print on at all.
    return findDestination();
}

bool QtReceiptPrinter::setCurrentX(float cm)
{
    m_x = cm;
    return m_available;
}

bool QtReceiptPrinter::setCurrentY(float cm)
{
    m_y = cm;
    return m_available;
}

bool QtReceiptPrinter::printText(const QString& text)
{
    if (!beginDocument()) {
        return false;
    }
    // The painter puts text on its baseline; the text's top is one ascent above.
    m_doc->painter.drawText(QPointF(m_doc->toDevice(m_x), m_doc->toDevice(m_y) + m_doc->ascent), text);
    return true;
}

QFont QtReceiptPrinter::fittedFont(const QFont& font, const QString& text, double widthDevice, QPaintDevice* device)
{
    const double natural = QFontMetricsF(font, device).horizontalAdvance(text);
    if (natural <= widthDevice || text.isEmpty() || widthDevice <= 0.0) {
        return font;
    }
    QFont smaller = font;
    double size = font.pointSizeF() * widthDevice / natural;
    // Widths do not scale exactly with the size (rounding at the device's
    // resolution): step down until the text fits.
    for (int step = 0; step < 20; ++step) {
        smaller.setPointSizeF(size);
        if (QFontMetricsF(smaller, device).horizontalAdvance(text) <= widthDevice) {
            break;
        }
        size *= 0.98;
    }
    return smaller;
}

bool QtReceiptPrinter::printTextWithin(const QString& text, float widthCm)
{
    if (!beginDocument()) {
        return false;
    }
    QPainter& painter = m_doc->painter;
    const QFont font = fittedFont(painter.font(), text, m_doc->toDevice(widthCm), &m_doc->printer);
    if (font == painter.font()) {
        return printText(text);
    }
    // A smaller text sits on the middle of the line the receipt font takes.
    const QFontMetricsF natural(painter.font(), &m_doc->printer);
    const QFontMetricsF fitted(font, &m_doc->printer);
    const double top = m_doc->toDevice(m_y) + (natural.height() - fitted.height()) / 2.0;
    painter.save();
    painter.setFont(font);
    painter.drawText(QPointF(m_doc->toDevice(m_x), top + fitted.ascent()), text);
    painter.restore();
    return true;
}

bool QtReceiptPrinter::drawPicture(const QImage& picture, float xCm, float yCm)
{
    if (picture.isNull()) {
        return fail(QStringLiteral("no picture"));
    }
    if (!beginDocument()) {
        return false;
    }
    // Natural size: the picture's pixels at 96 per inch, whatever it states.
    const double w = picture.width() / 96.0 * kCmPerInch;
    const double h = picture.height() / 96.0 * kCmPerInch;
    const QRectF target(m_doc->toDevice(xCm), m_doc->toDevice(yCm), w * m_doc->unitsPerCm,
                        h * m_doc->unitsPerCm);
    m_doc->painter.drawImage(target, picture);
    return true;
}

bool QtReceiptPrinter::newPage()
{
    if (!beginDocument()) {
        return false;
    }
    return m_doc->printer.newPage() || fail(QStringLiteral("new page refused"));
}

bool QtReceiptPrinter::endDocument()
{
    m_lastJobId = 0;
    if (!m_doc) {
        // Nothing was drawn: there is no page to hand on.
        return m_available || fail(QStringLiteral("no printer"));
    }
    std::unique_ptr<Document> doc = std::move(m_doc);
    if (!doc->finish()) {
        QFile::remove(doc->file);
        return fail(QStringLiteral("the document could not be finished"));
    }
    if (!m_toDefaultPrinter) {
        // rename() replaces the old file in one step.
        if (std::rename(QFile::encodeName(doc->file).constData(), QFile::encodeName(m_pdfPath).constData()) != 0) {
            QFile::remove(doc->file);
            return fail(QStringLiteral("cannot write ") + m_pdfPath);
        }
        return true;
    }
    const QByteArray destination = m_destination.toLocal8Bit();
    const QByteArray file = QFile::encodeName(doc->file);
    m_lastJobId = cupsPrintFile(destination.constData(), file.constData(), kJobTitle, 0, nullptr);
    // The spool file goes with the document; CUPS has its own copy now.
    if (m_lastJobId <= 0) {
        m_lastJobId = 0;
        return fail(QString::fromLocal8Bit(cupsLastErrorString()));
    }
    return true;
}

void QtReceiptPrinter::abortDocument()
{
    if (!m_doc) {
        return;
    }
    std::unique_ptr<Document> doc = std::move(m_doc);
    doc->finish();
    QFile::remove(doc->file);
}
