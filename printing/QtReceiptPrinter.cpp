#include "printing/QtReceiptPrinter.h"

#include "core/EventPump.h"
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
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include <cups/cups.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {

constexpr double kCmPerInch = 2.54;
// Dots per inch of the drawing: the printers' high resolution.
constexpr int kResolution = 1200;
// The longest job title the spooler takes, in bytes of UTF-8 (a name of IPP).
constexpr qsizetype kMaxJobTitleBytes = 255;

// How long the spooler may take to accept a connection, and then to answer
// each part of a request, before the request fails.
constexpr int kSpoolerTimeoutMs = 5000;

// Where the spooler is: taken on the window's thread, where the program's
// settings for it hold, for a request made on another thread.
struct Spooler
{
    QByteArray server;
    int port = 0;
    http_encryption_t encryption = HTTP_ENCRYPTION_IF_REQUESTED;
};

Spooler currentSpooler()
{
    return {QByteArray(cupsServer()), ippPort(), cupsEncryption()};
}

// A connection to the spooler that gives up when it does not answer in time,
// or nullptr when it cannot be reached.
http_t* connectTo(const Spooler& spooler)
{
    http_t* http = httpConnect2(spooler.server.constData(), spooler.port, nullptr, AF_UNSPEC, spooler.encryption, 1,
                                kSpoolerTimeoutMs, nullptr);
    if (http) {
        httpSetTimeout(
            http, kSpoolerTimeoutMs / 1000.0, [](http_t*, void*) { return 0; }, nullptr);
    }
    return http;
}

// Whether the spooler's request on `http` failed for want of an answer (a
// connection that broke or timed out) rather than by the spooler's reply.
bool spoolerSilent(http_t* http)
{
    return httpError(http) != 0 || cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
}

// Whether the destination takes jobs: not stopped, and accepting them.
PrintStatus stateOf(const cups_dest_t& dest)
{
    const char* state = cupsGetOption("printer-state", dest.num_options, dest.options);
    const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest.num_options, dest.options);
    const bool stopped = state && std::strcmp(state, "5") == 0;
    const bool refusing = accepting && std::strcmp(accepting, "false") == 0;
    if (stopped || refusing) {
        return {PrintError::PrinterStopped, QString::fromUtf8(dest.name)};
    }
    return {};
}

// A print queue as the spooler describes it: its name, or why it cannot be printed on.
struct Destination
{
    QString name;
    PrintStatus status;
};

// Asks the spooler on `http` for the queue `name` (the default one when
// empty) and whether it takes jobs.
Destination askDestination(http_t* http, const QByteArray& name)
{
    Destination found;
    cups_dest_t* dest = cupsGetNamedDest(http, name.isEmpty() ? nullptr : name.constData(), nullptr);
    if (!dest) {
        found.status = {spoolerSilent(http) ? PrintError::NoSpooler : PrintError::NoPrinter, {}};
        return found;
    }
    found.name = QString::fromUtf8(dest->name);
    found.status = stateOf(*dest);
    cupsFreeDests(1, dest);
    return found;
}

// The system's default print queue, if there is one that takes jobs.
Destination defaultDestination(const Spooler& spooler)
{
    http_t* http = connectTo(spooler);
    if (!http) {
        return {{}, {PrintError::NoSpooler, {}}};
    }
    Destination found = askDestination(http, {});
    httpClose(http);
    return found;
}

// The document's title as the spooler takes it for a job's name: control
// characters (a file name may hold a line end) as spaces, and no longer than
// a name may be, cut between characters.
QByteArray jobTitle(const QString& title)
{
    QString clean = title;
    for (QChar& c : clean) {
        if (c.category() == QChar::Other_Control) {
            c = QLatin1Char(' ');
        }
    }
    QByteArray bytes = clean.toUtf8();
    if (bytes.size() > kMaxJobTitleBytes) {
        qsizetype end = kMaxJobTitleBytes;
        // Back to the first byte of a character.
        while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) {
            --end;
        }
        bytes.truncate(end);
    }
    return bytes;
}

// A print job handed to the spooler: its number, or 0 and why not.
struct Job
{
    int id = 0;
    PrintStatus status;
};

// Hands the PDF at `file` to `destination` as one job, then removes the file.
// A queue stopped since the run began is asked again first: the spooler would
// take the job and keep it waiting, unprinted, without a word.
Job printFile(const Spooler& spooler, const QByteArray& destination, const QByteArray& file, const QByteArray& title)
{
    Job job;
    if (http_t* http = connectTo(spooler)) {
        const Destination queue = askDestination(http, destination);
        if (!queue.status.ok()) {
            job.status = queue.status;
        } else {
            job.id = cupsPrintFile2(http, destination.constData(), file.constData(), title.constData(), 0, nullptr);
        }
        if (queue.status.ok() && job.id <= 0) {
            job.id = 0;
            if (cupsLastError() == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS) {
                job.status = {PrintError::PrinterStopped, QString::fromUtf8(destination)};
            } else if (spoolerSilent(http)) {
                job.status = {PrintError::NoSpooler, {}};
            } else {
                job.status = {PrintError::JobRefused, QString::fromUtf8(cupsLastErrorString())};
            }
        }
        httpClose(http);
    } else {
        job.status = {PrintError::NoSpooler, {}};
    }
    // The spooler has its own copy now.
    QFile::remove(QFile::decodeName(file));
    return job;
}

// True when the PDF at `path` was written whole and has reached the disk: it
// ends with its trailer, and the cross-reference table the trailer points to
// lies inside the file. The painter reports no failed write, so a full disk
// or a size limit would otherwise hand a cut file to the printer.
bool pdfComplete(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const qint64 size = file.size();
    constexpr qint64 kTail = 1024;
    if (size <= 0 || !file.seek(std::max<qint64>(0, size - kTail))) {
        return false;
    }
    const QByteArray tail = file.read(kTail).trimmed();
    if (!tail.endsWith("%%EOF")) {
        return false;
    }
    const qsizetype at = tail.lastIndexOf("startxref");
    if (at < 0) {
        return false;
    }
    bool number = false;
    const qint64 xref = tail.mid(at + 9, tail.size() - 5 - at - 9).trimmed().toLongLong(&number);
    if (!number || xref <= 0 || xref >= size || !file.seek(xref) || file.read(4) != "xref") {
        return false;
    }
    // A write the system held back may still fail on its way to the disk.
    return ::fsync(file.handle()) == 0;
}

} // namespace

// One document being drawn: the PDF it goes into and the painter drawing it.
struct QtReceiptPrinter::Document
{
    // A PDF writer rather than a printer object: making one of those asks
    // the spooler for the default printer, on the window's thread.
    std::unique_ptr<QPdfWriter> writer;
    QPainter painter;
    QString file;                          // where the PDF is being written
    std::unique_ptr<QTemporaryFile> spool; // for the default printer
    double unitsPerCm = 0.0;
    double ascent = 0.0;

    double toDevice(float cm) const { return static_cast<double>(cm) * unitsPerCm; }

    // Ends the painting; the file stays for the caller to hand on or remove.
    bool finish() { return painter.isActive() ? painter.end() : true; }
};

void QtReceiptPrinter::setTitle(const QString& title)
{
    m_title = title;
}

QtReceiptPrinter::QtReceiptPrinter(EventPump* whileWaiting)
    : m_toDefaultPrinter(true)
    , m_available(false)
    , m_pump(whileWaiting)
{
}

QtReceiptPrinter::QtReceiptPrinter(const QString& pdfPath)
    : m_toDefaultPrinter(false)
    , m_pdfPath(pdfPath)
    , m_available(!pdfPath.isEmpty())
{
}

// A request the program stopped waiting for ends by its own time limit.
QtReceiptPrinter::~QtReceiptPrinter()
{
    abortDocument();
    if (m_request.valid()) {
        m_request.wait();
    }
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
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
}

// Why an operation fails that needs a printer when there is none.
PrintStatus QtReceiptPrinter::unavailable() const
{
    return m_whyUnavailable.ok() ? PrintStatus{PrintError::NoPrinter, {}} : m_whyUnavailable;
}

// Runs `request` to the spooler on a thread of its own and waits for it,
// letting the window events through meanwhile. Fails when the program is
// closing; the request then ends by its time limit, unwaited for.
PrintStatus QtReceiptPrinter::askSpooler(std::function<void()> request)
{
    if (m_request.valid()) {
        m_request.wait(); // one the program stopped waiting for
    }
    m_request = std::async(std::launch::async, std::move(request));
    while (m_request.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        if (m_pump && !m_pump->processEvents()) {
            return {PrintError::Closing, {}};
        }
    }
    m_request.get();
    return {};
}

// Looks the default print queue up again, so that a printer set up while the
// program runs is found by the next run.
PrintStatus QtReceiptPrinter::findDestination()
{
    if (!m_toDefaultPrinter) {
        return m_available ? PrintStatus{} : unavailable();
    }
    m_available = false;
    auto destination = std::make_shared<Destination>();
    if (PrintStatus asked = askSpooler(
            [spooler = currentSpooler(), destination] { *destination = defaultDestination(spooler); });
        !asked.ok()) {
        m_whyUnavailable = asked;
        return asked;
    }
    m_destination = destination->name;
    m_available = destination->status.ok();
    m_whyUnavailable = destination->status;
    return destination->status;
}

// Starts a document at the first drawing: opens its PDF and the painter.
PrintStatus QtReceiptPrinter::beginDocument()
{
    if (m_doc) {
        return {};
    }
    if (!m_available) {
        if (PrintStatus found = findDestination(); !found.ok()) {
            return found;
        }
    }
    auto doc = std::make_unique<Document>();
    if (m_toDefaultPrinter) {
        doc->spool = std::make_unique<QTemporaryFile>();
        doc->spool->setFileTemplate(QDir::tempPath() + QStringLiteral("/tolvan-recibos-XXXXXX.pdf"));
        if (!doc->spool->open()) {
            return {PrintError::SpoolFile, {}};
        }
        doc->spool->close();
        doc->file = doc->spool->fileName();
    } else {
        doc->file = m_pdfPath + QStringLiteral(".part");
    }
    // The queue's own paper and printable area, so that positions on the PDF
    // page are positions on the printer's page; asked of the spooler off the
    // window's thread.
    auto layout = std::make_shared<QPageLayout>(pdfPageLayout());
    if (m_toDefaultPrinter) {
        PrintStatus asked = askSpooler([destination = m_destination, layout] {
            const QPrinterInfo info = QPrinterInfo::printerInfo(destination);
            if (!info.isNull()) {
                const QPrinter native(info, QPrinter::HighResolution);
                *layout = native.pageLayout();
            }
        });
        if (!asked.ok()) {
            return asked;
        }
    }
    doc->writer = std::make_unique<QPdfWriter>(doc->file);
    QPdfWriter& writer = *doc->writer;
    writer.setResolution(kResolution);
    writer.setCreator(QStringLiteral(TOLVAN_NAME));
    writer.setTitle(m_title);
    if (!writer.setPageLayout(*layout)) {
        return {PrintError::PageLayout, {}};
    }
    if (!doc->painter.begin(&writer)) {
        QFile::remove(doc->file);
        return {PrintError::Begin, doc->file};
    }
    doc->unitsPerCm = writer.resolution() / kCmPerInch;
    const QFont font = receiptFont();
    doc->painter.setFont(font);
    doc->ascent = QFontMetricsF(font, &writer).ascent();
    m_doc = std::move(doc);
    return {};
}

PrintStatus QtReceiptPrinter::setScaleCentimetres()
{
    // Positions are always centimetres here; what is left is whether there is
    // a printer to print on at all.
    return findDestination();
}

PrintStatus QtReceiptPrinter::setCurrentX(float cm)
{
    m_x = cm;
    return m_available ? PrintStatus{} : unavailable();
}

PrintStatus QtReceiptPrinter::setCurrentY(float cm)
{
    m_y = cm;
    return m_available ? PrintStatus{} : unavailable();
}

PrintStatus QtReceiptPrinter::printText(const QString& text)
{
    if (PrintStatus begun = beginDocument(); !begun.ok()) {
        return begun;
    }
    // The painter puts text on its baseline; the text's top is one ascent above.
    m_doc->painter.drawText(QPointF(m_doc->toDevice(m_x), m_doc->toDevice(m_y) + m_doc->ascent), text);
    return {};
}

namespace {

// Where a line may end before `at`: after a space, a hyphen or a slash (the
// joints of references and accounts), or before a space.
bool mayBreakBefore(const QString& text, qsizetype at)
{
    const QChar before = text[at - 1];
    return before == QLatin1Char(' ') || before == QLatin1Char('-') || before == QLatin1Char('/')
           || text[at] == QLatin1Char(' ');
}

// Breaks `text` into lines no wider than `width` where it can: at the last
// joint that fits, else inside a word, never losing a character but the
// spaces where lines meet.
QStringList wrapText(const QString& text, double width, const QFontMetricsF& metrics)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        // The longest part from `start` that fits, found by halving.
        qsizetype low = start + 1;
        qsizetype high = n;
        if (metrics.horizontalAdvance(text.mid(start)) <= width) {
            low = n;
        } else {
            while (low < high) {
                const qsizetype mid = (low + high + 1) / 2;
                if (metrics.horizontalAdvance(text.mid(start, mid - start)) <= width) {
                    low = mid;
                } else {
                    high = mid - 1;
                }
            }
        }
        qsizetype end = low;
        if (end < n) {
            for (qsizetype at = end; at > start + 1; --at) {
                if (mayBreakBefore(text, at)) {
                    end = at;
                    break;
                }
            }
        }
        QString line = text.mid(start, end - start);
        while (line.endsWith(QLatin1Char(' '))) {
            line.chop(1);
        }
        lines.push_back(line);
        start = end;
        while (start < n && text[start] == QLatin1Char(' ')) {
            ++start;
        }
    }
    return lines;
}

} // namespace

QtReceiptPrinter::FittedText QtReceiptPrinter::fitText(const QFont& font, const QString& text, const TextBox& box,
                                                       double marginRightCm, double unitsPerCm, QPaintDevice* device)
{
    const double width = box.width * unitsPerCm;
    // A hair's room for the rounding of the sizes and positions in cm.
    const double height = box.height * unitsPerCm + 0.01 * unitsPerCm;
    if (text.isEmpty() || width <= 0.0 || QFontMetricsF(font, device).horizontalAdvance(text) <= width) {
        return {font, {text}, QFontMetricsF(font, device).height()};
    }
    // The spaces a text is padded with on the left (an amount) place it on
    // one line; wrapped, they would only make an empty first line.
    qsizetype padding = 0;
    while (padding < text.size() && text[padding] == QLatin1Char(' ')) {
        ++padding;
    }
    const QString words = text.mid(padding);
    // Steps of a tenth of a point down from the receipt's size to the least one.
    const double largest = font.pointSizeF();
    const int steps = std::max(0, static_cast<int>(std::lround((largest - printing::kPuntosMinimos) * 10.0)));
    QFont sized = font;
    for (int step = 0; step <= steps; ++step) {
        sized.setPointSizeF(std::max(printing::kPuntosMinimos, largest - step / 10.0));
        const QFontMetricsF metrics(sized, device);
        if (metrics.horizontalAdvance(text) <= width) {
            return {sized, {text}, metrics.height()};
        }
        const int room = std::max(1, static_cast<int>(std::floor(height / metrics.height())));
        QStringList lines = wrapText(words, width, metrics);
        if (lines.size() <= room) {
            return {sized, lines, metrics.height()};
        }
    }
    // At the least size it fits nowhere in its box: it runs on into the free
    // margin, wrapped there, with the lines as short as the same number of
    // them allows, so that they stay as near the box as they can.
    sized.setPointSizeF(printing::kPuntosMinimos);
    const QFontMetricsF metrics(sized, device);
    const double widest = box.marginOnTheRight ? std::max(width, marginRightCm * unitsPerCm) : width;
    QStringList lines = wrapText(words, widest, metrics);
    double low = width;
    double high = widest;
    for (int i = 0; i < 12 && high - low > 0.01 * unitsPerCm; ++i) {
        const double mid = (low + high) / 2.0;
        if (wrapText(words, mid, metrics).size() <= lines.size()) {
            high = mid;
        } else {
            low = mid;
        }
    }
    lines = wrapText(words, high, metrics);
    // The lines close up to keep inside the box's height where they can, no
    // closer than the font's size, so that they do not run into each other.
    const double solid = sized.pointSizeF() / 72.0 * 2.54 * unitsPerCm;
    const double step = std::clamp((height - 0.01 * unitsPerCm) / static_cast<double>(lines.size()), solid,
                                   metrics.height());
    return {sized, lines, step};
}

PrintStatus QtReceiptPrinter::printTextWithin(const QString& text, const TextBox& box)
{
    if (PrintStatus begun = beginDocument(); !begun.ok()) {
        return begun;
    }
    QPainter& painter = m_doc->painter;
    QPaintDevice* device = m_doc->writer.get();
    // The free margin ends at the printable area's right edge.
    const double marginRightCm = device->width() / m_doc->unitsPerCm - m_x;
    const FittedText fitted = fitText(painter.font(), text, box, marginRightCm, m_doc->unitsPerCm, device);
    const QFontMetricsF natural(painter.font(), device);
    const QFontMetricsF metrics(fitted.font, device);
    double top = m_doc->toDevice(m_y);
    if (fitted.lines.size() == 1) {
        // A smaller text on one line sits on the middle of the line the receipt font takes.
        top += (natural.height() - metrics.height()) / 2.0;
    }
    painter.save();
    painter.setFont(fitted.font);
    for (const QString& line : fitted.lines) {
        painter.drawText(QPointF(m_doc->toDevice(m_x), top + metrics.ascent()), line);
        top += fitted.lineStep;
    }
    painter.restore();
    return {};
}

PrintStatus QtReceiptPrinter::drawPicture(const QImage& picture, float xCm, float yCm)
{
    if (picture.isNull()) {
        return {PrintError::NoPicture, {}};
    }
    if (PrintStatus begun = beginDocument(); !begun.ok()) {
        return begun;
    }
    // The form's own size, whatever the resolution it was drawn at.
    const QRectF target(m_doc->toDevice(xCm), m_doc->toDevice(yCm), m_doc->toDevice(printing::kAnchoReciboCm),
                        m_doc->toDevice(printing::kAltoReciboCm));
    m_doc->painter.drawImage(target, picture);
    return {};
}

PrintStatus QtReceiptPrinter::newPage()
{
    if (PrintStatus begun = beginDocument(); !begun.ok()) {
        return begun;
    }
    return m_doc->writer->newPage() ? PrintStatus{} : PrintStatus{PrintError::NewPage, {}};
}

PrintStatus QtReceiptPrinter::endDocument()
{
    m_lastJobId = 0;
    if (!m_doc) {
        // Nothing was drawn: there is no page to hand on, when there is a printer.
        return m_available ? PrintStatus{} : unavailable();
    }
    std::unique_ptr<Document> doc = std::move(m_doc);
    if (!doc->finish()) {
        QFile::remove(doc->file);
        return {PrintError::Finish, {}};
    }
    if (!pdfComplete(doc->file)) {
        QFile::remove(doc->file);
        return {PrintError::Incomplete, doc->file};
    }
    if (!m_toDefaultPrinter) {
        // rename() replaces the old file in one step.
        if (std::rename(QFile::encodeName(doc->file).constData(), QFile::encodeName(m_pdfPath).constData()) != 0) {
            QFile::remove(doc->file);
            return {PrintError::Replace, m_pdfPath};
        }
        return {};
    }
    // The request removes the spool file when done with it, also when the
    // program has stopped waiting.
    doc->spool->setAutoRemove(false);
    auto job = std::make_shared<Job>();
    if (PrintStatus asked = askSpooler([spooler = currentSpooler(), destination = m_destination.toLocal8Bit(),
                                        file = QFile::encodeName(doc->file), title = jobTitle(m_title),
                                        job] { *job = printFile(spooler, destination, file, title); });
        !asked.ok()) {
        return asked;
    }
    m_lastJobId = job->id;
    if (m_lastJobId > 0) {
        return {};
    }
    return job->status.ok() ? PrintStatus{PrintError::JobRefused, {}} : job->status;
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
