// Receipts printed by the Qt printer into a PDF, read back with poppler's
// tools: each text where the layout puts it, the picture at its natural
// size in both slots, two receipts to a page, the picture stored once.
#include "RecordingPrinter.h"
#include "tests/support/Command.h"
#include "tests/support/Files.h"
#include "tests/support/Fixtures.h"
#include "tests/support/GuiApplication.h"
#include "tests/support/RecordBuilder.h"
#include "tests/support/SepaReport.h"

#include "core/EventPump.h"
#include "printing/PictureWindow.h"
#include "printing/QtReceiptPrinter.h"
#include "printing/ReceiptLayout.h"
#include "printing/modImprimir.h"
#include "returns/FixedWidth.h"
#include "returns/OpenFiles.h"
#include "tests/support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QPageLayout>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace printing;
using namespace printing::testing;

namespace {

constexpr double kPointsPerCm = 72.0 / 2.54;
// No text on a receipt is smaller than this.
constexpr double kLeastPoints = 6.0;

struct Word
{
    double xMin, yMin; // points from the page's top-left corner
    QString text;
};

// The output of a tool that must succeed within a minute.
QString run(const QString& program, const QStringList& args)
{
    const Command c = runCommand(program, args, 60000, Channels::Separate);
    if (c.exitCode != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << c.errors.toStdString();
        return {};
    }
    return c.output;
}

// The words of every page, as pdftotext -bbox lists them.
std::vector<std::vector<Word>> wordsByPage(const QString& pdf)
{
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    std::vector<std::vector<Word>> pages;
    static const QRegularExpression token(
        QStringLiteral("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    for (auto it = token.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QStringLiteral("<page"))) {
            pages.emplace_back();
        } else if (!pages.empty()) {
            QString text = m.captured(3);
            text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            pages.back().push_back({m.captured(1).toDouble(), m.captured(2).toDouble(), text});
        }
    }
    return pages;
}

class PdfRenderingTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { startGuiApplication("printing_pdf_tests"); }
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        for (const char* tool : {"pdftotext", "pdfinfo", "pdfimages", "pdftoppm"}) {
            ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                << tool << " is missing (Debian poppler-utils)";
        }
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override { returns::openfiles::closeAll(); }

    QTemporaryDir dir;
    RecordingMessages messages;
    NoEventPump pump;
    ResourcePictureWindow window;
};

TEST_F(PdfRenderingTest, TextsAndPicturesLandWhereTheLayoutPutsThem)
{
    // Three receipts of a norm 58 file, each text of its own.
    const std::string pres = presentador("58", "311204", "0182");
    const std::string ord = ordenante("CLUB DEPORTIVO RIBERA", "21000418450200051332");
    std::vector<std::string> items;
    for (int i = 0; i < 3; ++i) {
        Devolucion item;
        item.referencia = "  R" + std::to_string(1000 + i) + "       ";
        item.titular = "TITULAR NUMERO " + std::to_string(i + 1);
        item.importe = i == 0 ? "0000000000" : i == 1 ? "0012345678" : "0000123450";
        item.motivo = std::string(1, static_cast<char>('1' + i));
        item.referenciaInterna = "INT" + std::to_string(7000 + i);
        item.concepto = "RECIBO " + std::to_string(i + 1);
        items.push_back(item);
    }
    const TemporaryReturnsFile file({pres, ord, items[0], items[1], items[2], RecordBuilder("59")});
    const QString pdf = dir.filePath(QStringLiteral("recibos.pdf"));
    {
        QtReceiptPrinter printer(pdf);
        ImprimirRecibos(file.path(), messages, pump, printer, window);
        ASSERT_TRUE(messages.shown.empty()) << messages.shown[0].text.toStdString();
    }
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_FALSE(QFile::exists(pdf + QStringLiteral(".part")));

    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << info.toStdString();
    // One embedded picture however many receipts: the list has a header of two
    // lines. It is drawn at print resolution: 300 pixels per inch or more.
    const QStringList images =
        run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(images.size(), 3);
    const QString firstObject = images[2].simplified().section(QLatin1Char(' '), 10, 11);
    for (qsizetype i = 2; i < images.size(); ++i) {
        const QString row = images[i].simplified();
        EXPECT_EQ(row.section(QLatin1Char(' '), 10, 11), firstObject) << images[i].toStdString();
        EXPECT_GE(row.section(QLatin1Char(' '), 12, 12).toInt(), 300) << images[i].toStdString();
        EXPECT_GE(row.section(QLatin1Char(' '), 13, 13).toInt(), 300) << images[i].toStdString();
    }
    EXPECT_EQ(images.size(), 2 + 3);
    // The picture in the document once keeps it small: under 1 MB for three receipts.
    EXPECT_LT(QFileInfo(pdf).size(), 1000000);
    // The texts are in the program's receipt font, embedded.
    const QString fonts = run(QStringLiteral("pdffonts"), {pdf});
    EXPECT_TRUE(fonts.contains(QStringLiteral("LiberationSans"))) << fonts.toStdString();

    const QPageLayout layout = QtReceiptPrinter::pdfPageLayout();
    const QRectF printable = layout.paintRect(QPageLayout::Point);
    // Widths of leading spaces, measured in the receipt font at the PDF's resolution.
    QPdfWriter metricsDevice(dir.filePath(QStringLiteral("metrics.pdf")));
    metricsDevice.setResolution(1200);
    const QFontMetricsF metrics(QtReceiptPrinter::receiptFont(), &metricsDevice);

    const std::vector<std::vector<Word>> pages = wordsByPage(pdf);
    ASSERT_EQ(pages.size(), 2u);
    const returns::Presentador p = returns::presentadorDe(pres);
    const returns::Ordenante o = returns::ordenanteDe(ord);
    int checked = 0;
    for (int r = 0; r < 3; ++r) {
        const std::vector<Word>& words = pages[static_cast<std::size_t>(r / 2)];
        const float origin = r % 2 == 0 ? kOrigenSuperior : kOrigenInferior;
        const Recibo recibo = reciboDe(returns::devolucionDe(items[static_cast<std::size_t>(r)]), p, o, true,
                                       QLocale());
        ASSERT_EQ(recibo.textos.size(), 18u);
        for (const TextoRecibo& t : recibo.textos) {
            qsizetype lead = 0;
            while (lead < t.texto.size() && t.texto[lead] == QLatin1Char(' ')) {
                ++lead;
            }
            const QString first = t.texto.trimmed().section(QLatin1Char(' '), 0, 0);
            if (first.isEmpty()) {
                continue;
            }
            const double leadPoints = metrics.horizontalAdvance(QString(lead, QLatin1Char(' '))) / 1200.0 * 72.0;
            const double wantX = printable.left() + t.x * kPointsPerCm + leadPoints;
            const double wantY = printable.top() + (origin + t.y) * kPointsPerCm;
            const Word* best = nullptr;
            for (const Word& w : words) {
                if (w.text == first
                    && (!best
                        || std::hypot(w.xMin - wantX, w.yMin - wantY)
                               < std::hypot(best->xMin - wantX, best->yMin - wantY))) {
                    best = &w;
                }
            }
            SCOPED_TRACE("receipt " + std::to_string(r + 1) + ": " + t.texto.toStdString());
            ASSERT_NE(best, nullptr);
            EXPECT_NEAR(best->xMin / kPointsPerCm, wantX / kPointsPerCm, 0.05);
            EXPECT_NEAR(best->yMin / kPointsPerCm, wantY / kPointsPerCm, 0.05);
            ++checked;
        }
    }
    EXPECT_EQ(checked, 3 * 18);

    // The picture at 19.61 x 11.22 cm from each slot's origin: its title band
    // ends at 0.93 cm and its right edge at 19.61 cm, in both slots.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("254"), QStringLiteral("-png"), QStringLiteral("-f"), QStringLiteral("1"),
         QStringLiteral("-l"), QStringLiteral("1"), pdf, dir.filePath(QStringLiteral("page"))});
    const QImage page(dir.filePath(QStringLiteral("page-1.png")));
    ASSERT_FALSE(page.isNull());
    const auto pixel = [&](double xCm, double yCm) {
        // 254 dpi: 100 pixels per centimetre.
        return page.pixelColor(static_cast<int>(std::lround((printable.left() / kPointsPerCm + xCm) * 100)),
                               static_cast<int>(std::lround((printable.top() / kPointsPerCm + yCm) * 100)));
    };
    const auto isBand = [](const QColor& c) { return c.blue() > 90 && c.red() < 60; };
    const auto isWhite = [](const QColor& c) { return c.red() > 240 && c.green() > 240 && c.blue() > 240; };
    for (const float origin : {kOrigenSuperior, kOrigenInferior}) {
        SCOPED_TRACE(origin);
        EXPECT_TRUE(isBand(pixel(10.0, origin + 0.85)));
        EXPECT_TRUE(isWhite(pixel(10.0, origin + 1.01)));
        EXPECT_TRUE(isBand(pixel(19.55, origin + 0.05)));
        EXPECT_TRUE(isWhite(pixel(19.67, origin + 0.05)));
    }
    EXPECT_TRUE(isWhite(pixel(10.0, 12.0))); // between the two receipts
}

TEST_F(PdfRenderingTest, AFailedRunLeavesTheEarlierPdfAndNoPartFile)
{
    const QString pdf = dir.filePath(QStringLiteral("recibos.pdf"));
    ASSERT_TRUE(writeBytes(pdf, "earlier"));
    const Devolucion good;
    const Devolucion bad{.importe = "00A0000000"};
    const TemporaryReturnsFile file({presentador("19"), good, bad, RecordBuilder("59")});
    QtReceiptPrinter printer(pdf);
    ImprimirRecibos(file.path(), messages, pump, printer, window);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Hubo un problema al imprimir en su impresora.\n"
                                                     "El importe de un recibo no es un número."));
    QFile kept(pdf);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("earlier"));
    EXPECT_FALSE(QFile::exists(pdf + QStringLiteral(".part")));

    // The same printer prints the next run in full.
    returns::openfiles::closeAll();
    const TemporaryReturnsFile next({presentador("19"), good, RecordBuilder("59")});
    ImprimirRecibos(next.path(), messages, pump, printer, window);
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(run(QStringLiteral("pdfinfo"), {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
}

TEST_F(PdfRenderingTest, APdfCutShortByAFullDiskIsAFailureAndKeepsTheEarlierOne)
{
    const QString pdf = dir.filePath(QStringLiteral("recibos.pdf"));
    {
        QFile old(pdf);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("earlier");
    }
    const TemporaryReturnsFile file({presentador("19"), Devolucion{}, Devolucion{}, Devolucion{}, RecordBuilder("59")});
    QtReceiptPrinter printer(pdf);
    // No file may grow past 32 KiB, as on a disk that is full: the picture
    // alone is larger. Writes past it fail instead of ending the process.
    {
        const FileSizeLimit limit(32768);
        ImprimirRecibos(file.path(), messages, pump, printer, window);
    }

    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Hubo un problema al imprimir en su impresora.\n"
                                                     "No queda espacio para el trabajo de impresión."));
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::None);
    QFile kept(pdf);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("earlier"));
    EXPECT_FALSE(QFile::exists(pdf + QStringLiteral(".part")));

    // With room again the same printer writes the whole document.
    returns::openfiles::closeAll();
    messages.shown.clear();
    ImprimirRecibos(file.path(), messages, pump, printer, window);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(run(QStringLiteral("pdfinfo"), {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));
}

// What each failure of the PDF printer gives as its reason: which step
// failed, with the file it concerns.
TEST_F(PdfRenderingTest, EachFailureSaysWhichStepFailedAndOnWhichFile)
{
    {
        QtReceiptPrinter printer{QString()};
        EXPECT_EQ(printer.endDocument().error, PrintError::NoPrinter);
    }
    {
        QtReceiptPrinter printer(dir.filePath(QStringLiteral("recibos.pdf")));
        const PrintStatus drawn = printer.drawPicture(QImage(), 0.0f, 0.0f);
        EXPECT_EQ(drawn.error, PrintError::NoPicture);
        EXPECT_EQ(describe(drawn), QStringLiteral("No hay imagen del recibo que dibujar."));
    }
    {
        const QString part = dir.filePath(QStringLiteral("no-existe/recibos.pdf.part"));
        QtReceiptPrinter printer(dir.filePath(QStringLiteral("no-existe/recibos.pdf")));
        const PrintStatus printed = printer.printText(QStringLiteral("BORRADOR"));
        EXPECT_EQ(printed.error, PrintError::Begin);
        EXPECT_EQ(printed.detail, part);
        EXPECT_EQ(describe(printed), QStringLiteral("No se pudo empezar el documento en %1.").arg(part));
    }
    {
        // A folder, not empty, stands where the PDF is to go.
        const QString pdf = dir.filePath(QStringLiteral("carpeta.pdf"));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("carpeta.pdf/dentro")));
        QtReceiptPrinter printer(pdf);
        EXPECT_TRUE(printer.printText(QStringLiteral("BORRADOR")).ok());
        const PrintStatus ended = printer.endDocument();
        EXPECT_EQ(ended.error, PrintError::Replace);
        EXPECT_EQ(describe(ended), QStringLiteral("No se pudo escribir %1.").arg(pdf));
        EXPECT_FALSE(QFile::exists(pdf + QStringLiteral(".part")));
    }
}

TEST_F(PdfRenderingTest, ADocumentBeginsWithItsFirstDrawing)
{
    const QString pdf = dir.filePath(QStringLiteral("vacio.pdf"));
    QtReceiptPrinter printer(pdf);
    // Units and positions open no document; ending one that was never begun writes nothing.
    EXPECT_TRUE(printer.setScaleCentimetres().ok());
    EXPECT_TRUE(printer.setCurrentX(1.0f).ok());
    EXPECT_TRUE(printer.setCurrentY(1.0f).ok());
    EXPECT_TRUE(printer.endDocument().ok());
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_FALSE(QFile::exists(pdf + QStringLiteral(".part")));
    // An aborted document leaves nothing either.
    EXPECT_TRUE(printer.printText(QStringLiteral("BORRADOR")).ok());
    EXPECT_TRUE(QFile::exists(pdf + QStringLiteral(".part")));
    printer.abortDocument();
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_FALSE(QFile::exists(pdf + QStringLiteral(".part")));
    // A picture that is no picture is refused.
    EXPECT_EQ(printer.drawPicture(QImage(), 0.0f, 0.0f).error, PrintError::NoPicture);
}

// A word of the PDF with its whole box, in points from the page's top-left corner.
struct Box
{
    double xMin, yMin, xMax, yMax;
    QString text;
};

std::vector<Box> boxesOfPage(const QString& pdf, int page)
{
    const QString html = run(QStringLiteral("pdftotext"),
                             {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                              QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    static const QRegularExpression token(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    std::vector<Box> boxes;
    for (auto it = token.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        boxes.push_back({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                         m.captured(4).toDouble(), m.captured(5)});
    }
    return boxes;
}

// The words of a page that lie in a region given in centimetres from the
// printable area's top-left corner, line by line from the top and each line
// from the left, joined by `separator`: a value printed on several lines.
QString textIn(const std::vector<Box>& boxes, const QRectF& printable, double leftCm, double topCm, double rightCm,
               double bottomCm, const QString& separator)
{
    std::vector<const Box*> inside;
    for (const Box& b : boxes) {
        const double x = (b.xMin - printable.left()) / kPointsPerCm;
        const double y = ((b.yMin + b.yMax) / 2.0 - printable.top()) / kPointsPerCm;
        if (x >= leftCm && x < rightCm && y >= topCm && y < bottomCm) {
            inside.push_back(&b);
        }
    }
    std::sort(inside.begin(), inside.end(), [](const Box* a, const Box* b) {
        return std::abs(a->yMin - b->yMin) > 1.0 ? a->yMin < b->yMin : a->xMin < b->xMin;
    });
    QStringList words;
    for (const Box* b : inside) {
        words.push_back(b->text);
    }
    return words.join(separator);
}

// The height of a word's box at `points`: pdftotext makes it the font's
// ascent and descent, in proportion to the size, so the receipt size's own
// words give the measure.
double heightAt(double points, const Box& atReceiptSize)
{
    return (atReceiptSize.yMax - atReceiptSize.yMin) * points / kPuntosTexto;
}

TEST_F(PdfRenderingTest, LongSepaValuesKeepEveryCharacterInsideTheirBoxes)
{
    const QString pdf = dir.filePath(QStringLiteral("sepa.pdf"));
    {
        QtReceiptPrinter printer(pdf);
        ImprimirRecibos(sepaFixture("devoluciones.xml"), messages, pump, printer, window);
        ASSERT_TRUE(messages.shown.empty()) << messages.shown[0].text.toStdString();
    }
    const QRectF printable = QtReceiptPrinter::pdfPageLayout().paintRect(QPageLayout::Point);
    const std::vector<Box> boxes = boxesOfPage(pdf, 1);
    const auto normal = std::find_if(boxes.begin(), boxes.end(), [](const Box& b) { return b.text == u"AM04"; });
    ASSERT_NE(normal, boxes.end());
    struct Case
    {
        const char* text;
        double leftCm, rightCm, topCm, bottomCm; // the box on the page
        bool smaller;                            // printed smaller than the receipt font
    };
    const Case cases[] = {
        // Too long for one line even at the least size: two lines inside REFERENCIA.
        {"E2E-CERAMICAS-2026-03-000000000001", 16.22, 18.89, 1.48, 1.93, true},
        // The lower receipt's German IBAN, two lines before "Soporte:".
        {"DE89370400440532013000", 0.63, 6.55, 13.0 + 7.36, 13.0 + 7.94, true},
        {"0123456789", 16.77, 18.89, 9.79, 10.37, false}, // Núm Cuenta of a Spanish IBAN
        {"AM04", 13.20, 16.22, 1.48, 1.93, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(textIn(boxes, printable, c.leftCm, c.topCm, c.rightCm, c.bottomCm, QString()),
                  QString::fromLatin1(c.text));
        for (const Box& b : boxes) {
            const double x = (b.xMin - printable.left()) / kPointsPerCm;
            const double y = ((b.yMin + b.yMax) / 2.0 - printable.top()) / kPointsPerCm;
            if (x < c.leftCm || x >= c.rightCm || y < c.topCm || y >= c.bottomCm) {
                continue;
            }
            SCOPED_TRACE(b.text.toStdString());
            EXPECT_LE(b.xMax, printable.left() + c.rightCm * kPointsPerCm);
            EXPECT_LE(b.yMin + heightAt(0.5, *normal), printable.top() + c.bottomCm * kPointsPerCm)
                << "its letters inside the box";
            const double height = b.yMax - b.yMin;
            if (c.smaller) {
                EXPECT_LT(height, normal->yMax - normal->yMin - 0.01);
                EXPECT_GE(height, heightAt(kLeastPoints, *normal) - 0.01);
            } else {
                EXPECT_NEAR(height, normal->yMax - normal->yMin, 0.01);
            }
        }
    }
}

// The long values a SEPA report may hold, on the receipt: a reference of 35
// characters, a concept of 140, names of 142 and 134 and an IBAN of 31 in both
// accounts. No text is smaller than 6 points; each value is printed whole and
// on the page.
TEST_F(PdfRenderingTest, LongValuesWrapAndNoTextIsSmallerThanSixPoints)
{
    const QString pdf = dir.filePath(QStringLiteral("largos.pdf"));
    {
        QtReceiptPrinter printer(pdf);
        ImprimirRecibos(sepaFixture("valores_largos.xml"), messages, pump, printer, window);
        ASSERT_TRUE(messages.shown.empty()) << messages.shown[0].text.toStdString();
    }
    const QRectF printable = QtReceiptPrinter::pdfPageLayout().paintRect(QPageLayout::Point);
    const std::vector<Box> boxes = boxesOfPage(pdf, 1);
    const auto normal = std::find_if(boxes.begin(), boxes.end(), [](const Box& b) { return b.text == u"EUR"; });
    ASSERT_NE(normal, boxes.end());
    ASSERT_GT(boxes.size(), 20u);
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.text.toStdString());
        EXPECT_GE(b.yMax - b.yMin, heightAt(kLeastPoints, *normal) - 0.01) << "smaller than 6 points";
        EXPECT_GE(b.xMin, printable.left());
        EXPECT_LE(b.xMax, printable.right());
        EXPECT_LE(b.yMax, printable.top() + kAltoReciboCm * kPointsPerCm);
    }

    const QString iban = QStringLiteral("MT84MALT011000012345MTLCAST001S");
    // The reference, on its row; the account in Núm Cuenta, right of the DC box's line.
    EXPECT_EQ(textIn(boxes, printable, 16.22, 1.48, 21.0, 2.09, QString()),
              QStringLiteral("E2E-CERAMICAS-2026-03-0000000000001"));
    EXPECT_EQ(textIn(boxes, printable, 16.77, 9.79, 21.0, 10.9, QString()), iban);
    // The debtor's account before "Soporte:".
    EXPECT_EQ(textIn(boxes, printable, 3.9, 7.36, 6.55, 7.94, QString()), iban);
    // The concept on the free lines of its box, above the internal reference,
    // at the receipt's size: it wraps before it shrinks.
    const QString concepto = QStringLiteral(
        "CONCEPTO: CUOTA DE SOCIO DEL PRIMER TRIMESTRE DE 2026, SECCION DE NATACION Y GIMNASIO, CON EL SEGURO "
        "DEPORTIVO ANUAL Y LA LICENCIA FEDERATIVA 2026 (A)");
    EXPECT_EQ(textIn(boxes, printable, 0.63, 3.75, 18.89, 4.5, QStringLiteral(" ")), concepto);
    std::vector<double> lineTops;
    for (const Box& b : boxes) {
        const double y = (b.yMin - printable.top()) / kPointsPerCm;
        if (y >= 3.7 && y < 4.45) {
            EXPECT_NEAR(b.yMax - b.yMin, normal->yMax - normal->yMin, 0.01) << b.text.toStdString();
            EXPECT_LE(b.xMax, printable.left() + 18.89 * kPointsPerCm) << b.text.toStdString();
            if (std::none_of(lineTops.begin(), lineTops.end(), [&](double t) { return std::abs(t - b.yMin) < 1.0; })) {
                lineTops.push_back(b.yMin);
            }
        }
    }
    EXPECT_EQ(lineTops.size(), 2u);
    EXPECT_EQ(textIn(boxes, printable, 0.63, 4.5, 18.89, 5.0, QStringLiteral(" ")),
              QStringLiteral("REFERENCIA INTERNA: MND-0001"));
    // The names, on the lines of their boxes (the spaces where lines meet aside).
    const auto withoutSpaces = [](QString text) { return text.remove(QLatin1Char(' ')); };
    EXPECT_EQ(withoutSpaces(textIn(boxes, printable, 0.63, 2.3, 11.22, 3.0, QString())),
              withoutSpaces(QStringLiteral("JOSÉ MARÍA FERNÁNDEZ DE LA TORRE GUTIÉRREZ DE CEBALLOS Y MUÑOZ-PEÑA, EN "
                                           "NOMBRE Y REPRESENTACIÓN DE LA COMUNIDAD DE HEREDEROS DE ANTONIO")));
    EXPECT_EQ(withoutSpaces(textIn(boxes, printable, 0.63, 9.6, 9.02, 10.6, QString())),
              withoutSpaces(QStringLiteral("ASOCIACIÓN CULTURAL, RECREATIVA Y DEPORTIVA DE VECINOS Y AMIGOS DEL BARRIO "
                                           "DE SAN JUAN DE LA RIBERA DEL NALÓN, SECCIÓN DE NATACIÓN")));
}

TEST_F(PdfRenderingTest, AForeignCreditorAccountStaysInsideNumCuenta)
{
    // The account boxes' inner lines are part of the receipt picture: an IBAN
    // without a Spanish bank and branch must not run across them.
    const QString report = dir.filePath(QStringLiteral("informe.xml"));
    ASSERT_TRUE(writeBytes(
        report, sepaReport(1, "<Amt><InstdAmt Ccy=\"EUR\">1</InstdAmt></Amt><Cdtr><Nm>Club</Nm></Cdtr>"
                              "<CdtrAcct><Id><IBAN>MT84MALT011000012345MTLCAST001S</IBAN></Id></CdtrAcct>")));
    const QString pdf = dir.filePath(QStringLiteral("extranjera.pdf"));
    {
        QtReceiptPrinter printer(pdf);
        ImprimirRecibos(report, messages, pump, printer, window);
        ASSERT_TRUE(messages.shown.empty()) << messages.shown[0].text.toStdString();
    }
    const QRectF printable = QtReceiptPrinter::pdfPageLayout().paintRect(QPageLayout::Point);
    const std::vector<Box> boxes = boxesOfPage(pdf, 1);
    // Núm Cuenta runs from the DC box's line at 16.77 cm to the form's edge:
    // the account keeps right of that line, past the edge into the margin
    // where it does not fit, whole.
    EXPECT_EQ(textIn(boxes, printable, 16.77, 9.79, 21.0, 10.9, QString()),
              QStringLiteral("MT84MALT011000012345MTLCAST001S"));
    EXPECT_EQ(textIn(boxes, printable, 13.10, 9.79, 16.77, 10.9, QString()), QString());
}

} // namespace
