// Every text of a receipt inside the box of the receipt picture that it
// belongs to: its line measured in the receipt font at the printer's
// resolution from its designed top-left corner, against the picture's regions.
#include "tests/support/GuiApplication.h"
#include "tests/support/RecordBuilder.h"

#include "printing/PictureWindow.h"
#include "printing/QtReceiptPrinter.h"
#include "printing/ReceiptLayout.h"
#include "returns/FixedWidth.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

using namespace printing;

namespace {

constexpr double kDpi = 1200.0;
constexpr double kCmPerInch = 2.54;

// A box of the receipt picture, in centimetres from its top-left corner.
struct Caja
{
    const char* nombre;
    double izquierda, derecha, arriba, abajo;
};

// The box of each text, in the order the texts are printed (norm 58). The
// regions are the picture's; where a strip holds a printed caption before a
// value, the value's box runs from its own position to the next caption.
constexpr std::array<Caja, 18> kCajas{{
    {"FECHA", 0.63, 2.80, 1.48, 1.93},
    {"OFICINA", 2.80, 11.22, 1.48, 1.93},
    {"MONEDA", 11.22, 13.20, 1.48, 1.93},
    {"CODIGO DEV.", 13.20, 16.22, 1.48, 1.93},
    {"REFERENCIA", 16.22, 18.89, 1.48, 1.93},
    {"TITULAR RECIBO", 0.63, 11.22, 2.09, 2.94},
    {"MOTIVO DEVOLUCION", 11.22, 18.89, 2.09, 2.94},
    {"body: concepto", 0.63, 18.89, 2.94, 7.36},
    {"body: referencia interna", 0.63, 18.89, 2.94, 7.36},
    {"body: fecha vto", 0.63, 18.89, 2.94, 7.36},
    {"Entidad Presentadora:", 4.0, 6.55, 7.36, 7.94},
    {"Soporte:", 8.0, 9.87, 7.36, 7.94},
    {"IMPORTE EN EUR", 15.90, 18.89, 7.36, 8.26},
    {"TITULARES CUENTA", 0.63, 9.02, 9.39, 10.37},
    {"Entidad", 13.10, 14.63, 9.79, 10.37},
    {"Sucursal", 14.63, 16.06, 9.79, 10.37},
    {"DC", 16.06, 16.77, 9.79, 10.37},
    {"Num Cuenta", 16.77, 18.89, 9.79, 10.37},
}};

// Where a text's line lies when its top-left corner is at (x, y): as wide as
// its advance, as high as the font's ascent and descent together.
struct Linea
{
    double izquierda, derecha, arriba, abajo;
};

class ReceiptBoxesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { startGuiApplication("receipt_boxes_tests"); }
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        device = std::make_unique<QPdfWriter>(dir.filePath(QStringLiteral("metrics.pdf")));
        device->setResolution(static_cast<int>(kDpi));
        metrics = std::make_unique<QFontMetricsF>(QtReceiptPrinter::receiptFont(), device.get());
    }

    Linea linea(const TextoRecibo& t) const
    {
        const double cmPerUnit = kCmPerInch / kDpi;
        return {t.x, t.x + metrics->horizontalAdvance(t.texto) * cmPerUnit, t.y,
                t.y + (metrics->ascent() + metrics->descent()) * cmPerUnit};
    }

    // Checks each text of the receipt against its box, and says which is out.
    void expectInsideTheirBoxes(const Recibo& recibo) const
    {
        ASSERT_TRUE(recibo.completo);
        ASSERT_EQ(recibo.textos.size(), kCajas.size());
        for (std::size_t i = 0; i < kCajas.size(); ++i) {
            const Caja& c = kCajas[i];
            const Linea l = linea(recibo.textos[i]);
            SCOPED_TRACE(std::to_string(i + 1) + " \"" + recibo.textos[i].texto.toStdString() + "\" in " + c.nombre);
            // The picture draws a box's right and bottom lines from those edges
            // outwards; the top-left corners are the layout's own.
            EXPECT_GE(l.izquierda, c.izquierda);
            EXPECT_LE(l.derecha, c.derecha);
            EXPECT_GE(l.arriba, c.arriba);
            EXPECT_LE(l.abajo, c.abajo);
        }
    }

    QTemporaryDir dir;
    std::unique_ptr<QPdfWriter> device;
    std::unique_ptr<QFontMetricsF> metrics;
};

// Every field at its full width, digits where the bank puts digits, names and
// concepts of forty letters as a bank writes them, and each reason's text. The
// account digits at 10.1 cm are the tightest fit: 0.27 cm down to the line.
TEST_F(ReceiptBoxesTest, TheWidestValuesFitTheirBoxes)
{
    const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    const returns::Presentador p = returns::presentadorDe(presentador("58", "311204", "8888"));
    const returns::Ordenante o = returns::ordenanteDe(
        ordenante("ASOCIACION CULTURAL Y DEPORTIVA SAN JUAN", "88888888888888888888"));
    for (const char* motivo : {"1", "2", "3", "4", "5"}) {
        Devolucion item;
        item.referencia = "888888888888";
        item.titular = "FERNANDEZ DE LA TORRE GUTIERREZ MARIA JO";
        item.cuenta = "88888888888888888888";
        item.importe = "9999999999";
        item.referenciaInterna = "8888888888";
        item.concepto = "CUOTA SOCIO ENERO 2005 SECCION NATACION";
        item.motivo = motivo;
        item.fechaVto = "311299";
        SCOPED_TRACE(motivo);
        expectInsideTheirBoxes(reciboDe(returns::devolucionDe(item.str()), p, o, true, spanish));
    }
}

// The account box of the picture: its top line at 9.39 cm, the line under
// the group captions at 9.79 cm where the values' cells begin, its bottom line
// at 10.37 cm; each caption's letters above 9.79 and nothing but the cells'
// side lines below it, so no line cuts through a caption.
TEST_F(ReceiptBoxesTest, TheAccountBoxsCaptionsEndAtTheValuesCells)
{
    ResourcePictureWindow window;
    const QImage* picture = window.picture();
    ASSERT_NE(picture, nullptr);
    // Pixels of the picture to one of the form at 96 per inch, whatever the
    // resolution it is drawn at; a line is as thick as that pixel.
    const int scale = picture->width() / 741;
    ASSERT_EQ(picture->width(), 741 * scale);
    const auto px = [&](double cm) { return static_cast<int>(std::lround(cm * 96.0 * scale / kCmPerInch)); };
    const auto dark = [&](int x, int y) { return qGray(picture->pixel(x, y)) < 110; };
    struct Grupo
    {
        const char* nombre;
        double izquierda, derecha;
    };
    const Grupo grupos[] = {
        {"Entidad", 13.10, 14.63}, {"Sucursal", 14.63, 16.06}, {"DC", 16.06, 16.77}, {"Num Cuenta", 16.77, 18.89}};
    for (const Grupo& g : grupos) {
        SCOPED_TRACE(g.nombre);
        const int left = px(g.izquierda) + 2 * scale;
        const int right = px(g.derecha) - 2 * scale;
        for (const double lineCm : {9.39, 9.79, 10.37}) {
            int ink = 0;
            for (int x = left; x <= right; ++x) {
                ink += dark(x, px(lineCm)) ? 1 : 0;
            }
            EXPECT_GE(ink, (right - left + 1) * 9 / 10) << "no line at " << lineCm << " cm";
        }
        int below = 0;
        for (int y = px(9.79) + scale; y < px(10.37) - scale; ++y) {
            for (int x = left; x <= right; ++x) {
                below += dark(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(below, 0) << "ink in the values' cell";
        int caption = 0;
        for (int y = px(9.39) + 8 * scale; y < px(9.79) - scale; ++y) {
            for (int x = left; x <= right; ++x) {
                caption += dark(x, y) ? 1 : 0;
            }
        }
        EXPECT_GE(caption, 8 * scale * scale) << "no caption above the cell";
    }
}

} // namespace

namespace {

// A value laid out in its box as the printer lays it out, at the printer's
// resolution: on one line at the receipt's size when it fits, else wrapped
// onto the box's lines, else smaller, and never below 6 points.
TEST_F(ReceiptBoxesTest, ATooLongValueWrapsThenShrinksButNeverBelowSixPoints)
{
    const QFont font = QtReceiptPrinter::receiptFont();
    const double unitsPerCm = kDpi / kCmPerInch;
    const auto widthCm = [&](const QString& text, double points) {
        QFont sized = font;
        sized.setPointSizeF(points);
        return QFontMetricsF(sized, device.get()).horizontalAdvance(text) / unitsPerCm;
    };
    const QString reference = QStringLiteral("E2E-CERAMICAS-2026-03-0000000000001");
    const QString concepto = QStringLiteral(
        "CONCEPTO: CUOTA DE SOCIO DEL PRIMER TRIMESTRE DE 2026, SECCION DE NATACION Y GIMNASIO, CON EL SEGURO "
        "DEPORTIVO ANUAL Y LA LICENCIA FEDERATIVA 2026 (A)");
    const float oneLine = 0.43f;    // the first row's value strip, below the text's top
    const float threeLines = 0.75f; // the concept's room
    struct Case
    {
        const char* name;
        QString text;
        TextBox box;
        double marginCm;
        qsizetype lines; // how many, or at least how many when `atLeast`
        double minPoints, maxPoints;
        bool atLeast = false;
    };
    const Case cases[] = {
        {"fits", QStringLiteral("AM04"), {2.0f, oneLine, false}, 0.0, 1, 6.5, 6.5},
        // A little too wide for one line and no room for a second: smaller.
        {"shrinks on its one line",
         reference,
         {static_cast<float>(widthCm(reference, 6.5) * 0.96), 2.0f * oneLine / 3.0f, false},
         0.0,
         1,
         6.0,
         6.45},
        // Room for more lines: wrapped at the receipt's size rather than smaller.
        {"wraps onto the free lines", concepto, {17.79f, threeLines, true}, 19.0, 2, 6.5, 6.5},
        {"wraps, then shrinks to take a third line",
         concepto,
         {static_cast<float>(widthCm(concepto, 6.5) / 2.5), threeLines, true},
         19.0,
         3,
         6.0,
         6.45},
        // The spaces that pad an amount make no empty line when it must wrap.
        {"a padded amount wraps without its padding",
         QString(10, QLatin1Char(' ')) + reference,
         {static_cast<float>(widthCm(reference, 6.5) * 0.6), oneLine * 2.0f, true},
         2.0,
         2,
         6.5,
         6.5},
        // Too long even at 6 points: at 6 points, wrapped, whole.
        {"runs on at the least size", reference, {2.39f, oneLine, true}, 3.6, 2, 6.0, 6.0},
        // Over 4 cm of text in a box 1 cm wide.
        {"runs on below without a margin", reference, {1.0f, oneLine, false}, 0.0, 5, 6.0, 6.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QtReceiptPrinter::FittedText fitted = QtReceiptPrinter::fitText(font, c.text, c.box, c.marginCm,
                                                                              unitsPerCm, device.get());
        EXPECT_GE(fitted.font.pointSizeF(), c.minPoints);
        EXPECT_LE(fitted.font.pointSizeF(), c.maxPoints);
        if (c.atLeast) {
            ASSERT_GE(fitted.lines.size(), c.lines) << fitted.lines.join(QLatin1Char('|')).toStdString();
        } else {
            ASSERT_EQ(fitted.lines.size(), c.lines) << fitted.lines.join(QLatin1Char('|')).toStdString();
        }
        // Every character is there; only the spaces where lines meet go.
        QString joined = fitted.lines.join(QString());
        QString expected = c.text;
        EXPECT_EQ(joined.remove(QLatin1Char(' ')), expected.remove(QLatin1Char(' ')));
        const double widest = c.box.marginOnTheRight ? std::max<double>(c.box.width, c.marginCm) : c.box.width;
        for (const QString& line : fitted.lines) {
            EXPECT_LE(widthCm(line, fitted.font.pointSizeF()), widest + 1e-6) << line.toStdString();
            EXPECT_FALSE(line.trimmed().isEmpty()) << "an empty line";
            if (fitted.lines.size() > 1) {
                EXPECT_FALSE(line.startsWith(QLatin1Char(' '))) << "padding on a wrapped line: " << line.toStdString();
            }
        }
        if (c.lines > 1 && c.maxPoints > 6.0) {
            // Lines that fit their box keep it: as many as its height holds.
            EXPECT_LE(fitted.lineStep * static_cast<double>(fitted.lines.size()), (c.box.height + 0.01) * unitsPerCm);
        }
    }
}

} // namespace
