// Draws the program's own pictures: the icon, the open-folder picture, the
// main window's banner and the about window's banner. Run it to write them
// into a folder (the resources/ folder of the source tree):
//
//     build/resources/tolvan-draw-resources resources
//
// Every picture is drawn here with lines, shapes and text; nothing is taken
// from elsewhere. The GIF is written by the small encoder below, as Qt reads
// GIF but does not write it.

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QTextStream>

#include <cstdio>
#include <unordered_map>
#include <vector>

namespace {

// The sixteen colours of the classic 4-bit palette; the last entry is
// transparent in the icon and the open-folder picture (which need no white
// and bright white at once, so light grey takes that place).
QList<QRgb> sixteenColours(bool withTransparent)
{
    QList<QRgb> colours = {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
    };
    if (withTransparent)
        colours[13] = qRgba(0, 0, 0, 0); // magenta is not used; it becomes the clear one
    return colours;
}

// An image reduced to the given palette without dithering, so that small
// pictures keep clean edges.
QImage toPalette(const QImage& image, const QList<QRgb>& palette)
{
    QImage out(image.size(), QImage::Format_Indexed8);
    out.setColorTable(palette);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = image.pixel(x, y);
            int best = 0;
            long bestDistance = -1;
            for (int i = 0; i < palette.size(); ++i) {
                const QRgb c = palette[i];
                long d;
                if (qAlpha(px) < 128 || qAlpha(c) == 0) {
                    d = (qAlpha(px) < 128) == (qAlpha(c) == 0) ? 0 : 1L << 30;
                } else {
                    const long dr = qRed(px) - qRed(c), dg = qGreen(px) - qGreen(c), db = qBlue(px) - qBlue(c);
                    d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
                }
                if (bestDistance < 0 || d < bestDistance) {
                    bestDistance = d;
                    best = i;
                }
            }
            out.setPixel(x, y, static_cast<uint>(best));
        }
    }
    return out;
}

// --- GIF writer -------------------------------------------------------------

// Packs variable-width LZW codes into bytes, lowest bit first.
struct BitPacker
{
    QByteArray bytes;
    quint32 buffer = 0;
    int bits = 0;
    void put(int code, int width)
    {
        buffer |= static_cast<quint32>(code) << bits;
        bits += width;
        while (bits >= 8) {
            bytes.append(static_cast<char>(buffer & 0xff));
            buffer >>= 8;
            bits -= 8;
        }
    }
    void flush()
    {
        if (bits > 0)
            bytes.append(static_cast<char>(buffer & 0xff));
        buffer = 0;
        bits = 0;
    }
};

// Compresses the colour indices with GIF's variable-width LZW.
QByteArray lzw(const std::vector<int>& indices, int minCodeSize)
{
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    int next = end + 1;
    int width = minCodeSize + 1;
    std::unordered_map<int, int> table;
    BitPacker out;
    out.put(clear, width);
    int prefix = indices.front();
    for (size_t i = 1; i < indices.size(); ++i) {
        const int k = indices[i];
        const int key = (prefix << 8) | k;
        const auto found = table.find(key);
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        out.put(prefix, width);
        if (next < 4096) {
            table.emplace(key, next++);
            if (next > (1 << width) && width < 12)
                ++width;
        } else {
            out.put(clear, width);
            table.clear();
            next = end + 1;
            width = minCodeSize + 1;
        }
        prefix = k;
    }
    out.put(prefix, width);
    out.put(end, width);
    out.flush();
    return out.bytes;
}

void putWord(QByteArray& data, int value)
{
    data.append(static_cast<char>(value & 0xff));
    data.append(static_cast<char>((value >> 8) & 0xff));
}

// A GIF89a file of one image with a global colour table.
bool writeGif(const QImage& indexed, const QString& path)
{
    const QList<QRgb> colours = indexed.colorTable();
    int sizeBits = 1;
    while ((1 << sizeBits) < colours.size())
        ++sizeBits;
    QByteArray data("GIF89a");
    putWord(data, indexed.width());
    putWord(data, indexed.height());
    data.append(static_cast<char>(0x80 | ((sizeBits - 1) << 4) | (sizeBits - 1)));
    data.append('\0'); // background colour index
    data.append('\0'); // pixel shape: square
    for (int i = 0; i < (1 << sizeBits); ++i) {
        const QRgb c = i < colours.size() ? colours[i] : qRgb(0, 0, 0);
        data.append(static_cast<char>(qRed(c)));
        data.append(static_cast<char>(qGreen(c)));
        data.append(static_cast<char>(qBlue(c)));
    }
    data.append(',');
    putWord(data, 0);
    putWord(data, 0);
    putWord(data, indexed.width());
    putWord(data, indexed.height());
    data.append('\0');
    const int minCodeSize = std::max(2, sizeBits);
    data.append(static_cast<char>(minCodeSize));
    std::vector<int> indices;
    for (int y = 0; y < indexed.height(); ++y)
        for (int x = 0; x < indexed.width(); ++x)
            indices.push_back(indexed.pixelIndex(x, y));
    const QByteArray packed = lzw(indices, minCodeSize);
    for (qsizetype at = 0; at < packed.size(); at += 255) {
        const qsizetype n = std::min<qsizetype>(255, packed.size() - at);
        data.append(static_cast<char>(n));
        data.append(packed.mid(at, n));
    }
    data.append('\0');
    data.append(';');
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// --- The pictures -----------------------------------------------------------

// One shape of the icon, on its 32 x 32 grid of pixels: a rectangle (corner
// and size, as QPainter::drawRect takes them), a line from one pixel to
// another, or a polygon through pixels; outlined in `pen` and filled with
// `brush` when that is valid.
struct IconShape
{
    enum Kind { Rect, Line, Polygon } kind;
    QList<QPoint> points;
    QColor pen;
    QColor brush;
};

// A hopper (a "tolva") with sheets of paper falling into it: the program's
// icon, as shapes, so that the same drawing gives the 32-pixel picture, the
// larger and smaller sizes and the scalable one.
std::vector<IconShape> iconShapes()
{
    const QColor black(0, 0, 0), white(255, 255, 255), navy(0, 0, 128), blue(0, 0, 255), cyan(0, 255, 255),
        yellow(255, 255, 0);
    std::vector<IconShape> shapes;
    // Two sheets falling in.
    shapes.push_back({IconShape::Rect, {QPoint(5, 1), QPoint(9, 11)}, black, white});
    shapes.push_back({IconShape::Rect, {QPoint(17, 3), QPoint(9, 11)}, black, white});
    for (int y = 4; y <= 9; y += 2) {
        shapes.push_back({IconShape::Line, {QPoint(7, y), QPoint(12, y)}, navy, {}});
        shapes.push_back({IconShape::Line, {QPoint(19, y + 2), QPoint(24, y + 2)}, navy, {}});
    }
    // The hopper: a wide mouth narrowing to a spout.
    shapes.push_back({IconShape::Polygon,
                      {QPoint(1, 12), QPoint(30, 12), QPoint(19, 23), QPoint(19, 29), QPoint(12, 29), QPoint(12, 23)},
                      black,
                      blue});
    shapes.push_back({IconShape::Line, {QPoint(3, 13), QPoint(13, 23)}, cyan, {}});
    shapes.push_back({IconShape::Line, {QPoint(28, 13), QPoint(18, 23)}, navy, {}});
    // The rim of the mouth.
    shapes.push_back({IconShape::Rect, {QPoint(0, 11), QPoint(31, 2)}, black, yellow});
    // A coin dropping out of the spout.
    shapes.push_back({IconShape::Rect, {QPoint(14, 29), QPoint(3, 2)}, black, yellow});
    return shapes;
}

// Paints the shapes in pixels of the grid: one-pixel outlines, no smoothing.
void paintIconPixels(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const IconShape& shape : iconShapes()) {
        p.setPen(shape.pen);
        p.setBrush(shape.brush.isValid() ? QBrush(shape.brush) : QBrush(Qt::NoBrush));
        switch (shape.kind) {
        case IconShape::Rect:
            p.drawRect(QRect(shape.points[0], QSize(shape.points[1].x(), shape.points[1].y())));
            break;
        case IconShape::Line:
            p.drawLine(shape.points[0], shape.points[1]);
            break;
        case IconShape::Polygon:
            p.drawPolygon(QPolygon(shape.points));
            break;
        }
    }
}

// The program's icon, 32 x 32 in sixteen colours, as the windows show it.
QImage drawIcon()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paintIconPixels(p);
    p.end();
    return toPalette(image, sixteenColours(true));
}

// The icon at `size` pixels for the desktop's icon theme: the same shapes as
// paths through the pixels' centres, one grid pixel wide, smoothed.
QImage drawIconAt(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(size / 32.0, size / 32.0);
    p.translate(0.5, 0.5);
    for (const IconShape& shape : iconShapes()) {
        p.setPen(QPen(shape.pen, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(shape.brush.isValid() ? QBrush(shape.brush) : QBrush(Qt::NoBrush));
        switch (shape.kind) {
        case IconShape::Rect:
            p.drawRect(QRectF(shape.points[0], QSizeF(shape.points[1].x(), shape.points[1].y())));
            break;
        case IconShape::Line:
            p.drawLine(QLineF(shape.points[0], shape.points[1]));
            break;
        case IconShape::Polygon:
            p.drawPolygon(QPolygonF(QPolygon(shape.points)));
            break;
        }
    }
    p.end();
    return image;
}

// The icon as a scalable SVG picture of the same shapes, on a 32-unit grid.
QByteArray iconSvg()
{
    QByteArray out;
    QTextStream svg(&out);
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 32 32\">\n"
        << "  <g transform=\"translate(0.5 0.5)\" stroke-width=\"1\" stroke-linecap=\"square\""
           " stroke-linejoin=\"miter\">\n";
    for (const IconShape& shape : iconShapes()) {
        const QString stroke = shape.pen.name();
        const QString fill = shape.brush.isValid() ? shape.brush.name() : QStringLiteral("none");
        const QPoint a = shape.points[0];
        switch (shape.kind) {
        case IconShape::Rect:
            svg << "    <rect x=\"" << a.x() << "\" y=\"" << a.y() << "\" width=\"" << shape.points[1].x()
                << "\" height=\"" << shape.points[1].y() << "\" stroke=\"" << stroke << "\" fill=\"" << fill
                << "\"/>\n";
            break;
        case IconShape::Line:
            svg << "    <line x1=\"" << a.x() << "\" y1=\"" << a.y() << "\" x2=\"" << shape.points[1].x() << "\" y2=\""
                << shape.points[1].y() << "\" stroke=\"" << stroke << "\"/>\n";
            break;
        case IconShape::Polygon: {
            svg << "    <polygon points=\"";
            for (qsizetype i = 0; i < shape.points.size(); ++i)
                svg << (i ? " " : "") << shape.points[i].x() << "," << shape.points[i].y();
            svg << "\" stroke=\"" << stroke << "\" fill=\"" << fill << "\"/>\n";
            break;
        }
        }
    }
    svg << "  </g>\n</svg>\n";
    svg.flush();
    return out;
}

// The sizes the desktop's icon theme gets besides the 32-pixel picture.
constexpr int kIconSizes[] = {16, 24, 48, 64, 128, 256};

// The usual symbol for opening a file: a yellow folder with its flap open,
// 16 x 16.
QImage drawOpenFolder()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    // The back of the folder with its tab.
    p.setPen(QColor(0, 0, 0));
    p.setBrush(QColor(128, 128, 0));
    p.drawPolygon(QPolygon({QPoint(1, 3), QPoint(5, 3), QPoint(6, 4), QPoint(12, 4), QPoint(12, 7), QPoint(1, 13)}));
    // The open flap, tilted forward.
    p.setBrush(QColor(255, 255, 0));
    p.drawPolygon(QPolygon({QPoint(4, 7), QPoint(15, 7), QPoint(12, 13), QPoint(1, 13)}));
    // The arrow that says "open".
    p.setPen(QColor(0, 0, 0));
    p.drawLine(10, 1, 13, 1);
    p.drawLine(14, 2, 14, 4);
    p.drawPoint(13, 4);
    p.drawPoint(15, 4);
    p.end();
    return toPalette(image, sixteenColours(true));
}

QFont drawingFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// The main window's banner, 190 x 30: the program's name and what it does.
QImage drawBanner()
{
    QImage image(190, 30, QImage::Format_ARGB32);
    image.fill(QColor(0, 0, 128));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    QLinearGradient band(0, 0, 190, 0);
    band.setColorAt(0, QColor(0, 0, 128));
    band.setColorAt(1, QColor(0, 64, 192));
    p.setPen(Qt::NoPen);
    p.setBrush(band);
    p.drawRect(QRect(0, 0, 190, 30));
    p.setPen(QColor(255, 255, 0));
    p.setFont(drawingFont(20, true));
    p.drawText(QRect(8, 0, 90, 30), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Tolvan"));
    p.setPen(QColor(255, 255, 255));
    p.setFont(drawingFont(9, false));
    p.drawText(QRect(92, 3, 94, 12), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Recibos devueltos"));
    p.drawText(QRect(92, 15, 97, 12), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Normas 19, 58, SEPA"));
    p.end();
    // A palette of the band's blues, white and yellow, with the steps
    // between them that the smoothed edges need.
    QList<QRgb> palette;
    for (int i = 0; i < 8; ++i)
        palette.append(qRgb(0, i * 64 / 7, 128 + i * 64 / 7));
    for (int i = 1; i < 8; ++i) {
        palette.append(qRgb(255 * i / 8, 255 * i / 8, 128 + 127 * i / 8)); // blue to white
        palette.append(qRgb(255 * i / 8, 255 * i / 8, 128 - 128 * i / 8)); // blue to yellow
    }
    palette.append(qRgb(255, 255, 255));
    palette.append(qRgb(255, 255, 0));
    return toPalette(image, palette);
}

// The about window's banner, 485 x 204: a returns file's lines running into
// the hopper and coming out as a workbook and a receipt.
QImage drawAboutBanner()
{
    QImage image(485, 204, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    QLinearGradient sky(0, 0, 0, 204);
    sky.setColorAt(0, QColor(0, 32, 128));
    sky.setColorAt(1, QColor(96, 160, 224));
    p.fillRect(image.rect(), sky);

    // The returns file: a sheet of fixed-width lines.
    p.setPen(QPen(QColor(0, 0, 0), 1));
    p.setBrush(QColor(250, 250, 240));
    p.drawRect(QRectF(24, 40, 96, 124));
    p.setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 6));
    p.setPen(QColor(0, 0, 128));
    const char* lines[] = {"5180B1234567", "5380B1234567", "5680B0000001", "5680B0000002",
                           "5680B0000003", "5880B1234567", "5980B1234567"};
    int y = 56;
    for (const char* line : lines) {
        p.drawText(QPointF(30, y), QString::fromLatin1(line));
        y += 15;
    }

    // The hopper in the middle.
    const QPolygonF hopper({QPointF(170, 50), QPointF(314, 50), QPointF(262, 120), QPointF(262, 150), QPointF(222, 150),
                            QPointF(222, 120)});
    QLinearGradient metal(170, 0, 314, 0);
    metal.setColorAt(0, QColor(0, 0, 160));
    metal.setColorAt(0.5, QColor(64, 128, 255));
    metal.setColorAt(1, QColor(0, 0, 128));
    p.setPen(QPen(QColor(0, 0, 0), 2));
    p.setBrush(metal);
    p.drawPolygon(hopper);
    p.setBrush(QColor(255, 220, 0));
    p.drawRect(QRectF(164, 44, 156, 10));
    // Lines running from the file into the hopper.
    p.setPen(QPen(QColor(255, 255, 255), 2, Qt::DashLine));
    p.drawLine(QPointF(124, 70), QPointF(180, 46));
    p.drawLine(QPointF(124, 100), QPointF(190, 46));

    // The workbook: a grid with a bold total line.
    p.setPen(QPen(QColor(0, 0, 0), 1));
    p.setBrush(QColor(255, 255, 255));
    p.drawRect(QRectF(350, 28, 110, 76));
    p.setPen(QColor(0, 128, 0));
    for (int gx = 350; gx <= 460; gx += 22)
        p.drawLine(QPointF(gx, 28), QPointF(gx, 104));
    for (int gy = 28; gy <= 104; gy += 12)
        p.drawLine(QPointF(350, gy), QPointF(460, gy));
    p.fillRect(QRectF(351, 93, 109, 10), QColor(0, 128, 0));

    // The receipt.
    p.setPen(QPen(QColor(0, 0, 0), 1));
    p.setBrush(QColor(255, 250, 220));
    p.drawRect(QRectF(350, 116, 110, 60));
    p.setPen(QColor(128, 0, 0));
    for (int ry = 128; ry <= 164; ry += 9)
        p.drawLine(QPointF(358, ry), QPointF(452, ry));
    // From the spout to both.
    p.setPen(QPen(QColor(255, 255, 255), 2, Qt::DashLine));
    p.drawLine(QPointF(262, 140), QPointF(346, 70));
    p.drawLine(QPointF(262, 146), QPointF(346, 146));

    // The name.
    p.setPen(QColor(255, 255, 0));
    p.setFont(drawingFont(30, true));
    p.drawText(QRect(150, 158, 190, 40), Qt::AlignCenter, QStringLiteral("Tolvan"));
    p.end();
    return image;
}

// Writes a picture and reads it back, so that a bad write is told at once.
bool save(const QImage& image, const QString& path, const char* format, int quality = -1)
{
    if (!image.save(path, format, quality)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool checkReadBack(const QImage& drawn, const QString& path)
{
    QImage back(path);
    if (back.isNull() || back.size() != drawn.size()) {
        std::fprintf(stderr, "cannot read %s back\n", qPrintable(path));
        return false;
    }
    const QImage a = drawn.convertToFormat(QImage::Format_ARGB32);
    const QImage b = back.convertToFormat(QImage::Format_ARGB32);
    if (a != b) {
        std::fprintf(stderr, "%s reads back different\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Drawing needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tolvan-draw-resources FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    bool ok = true;

    const QImage icon = drawIcon();
    ok = save(icon, folder.filePath("tolvan.png"), "PNG") && checkReadBack(icon, folder.filePath("tolvan.png")) && ok;
    // The icon theme's sizes, in icons/ (installed under hicolor).
    ok = folder.mkpath("icons") && ok;
    for (const int size : kIconSizes) {
        const QString path = folder.filePath(QStringLiteral("icons/tolvan-%1.png").arg(size));
        const QImage sized = drawIconAt(size);
        ok = save(sized, path, "PNG") && checkReadBack(sized, path) && ok;
    }
    QFile svg(folder.filePath("icons/tolvan.svg"));
    const QByteArray svgBytes = iconSvg();
    if (!svg.open(QIODevice::WriteOnly) || svg.write(svgBytes) != svgBytes.size()) {
        std::fprintf(stderr, "cannot write icons/tolvan.svg\n");
        ok = false;
    }

    const QImage openFolder = drawOpenFolder();
    ok = save(openFolder, folder.filePath("abrir.png"), "PNG")
         && checkReadBack(openFolder, folder.filePath("abrir.png")) && ok;

    const QImage banner = drawBanner();
    if (!writeGif(banner, folder.filePath("banner.gif"))) {
        std::fprintf(stderr, "cannot write banner.gif\n");
        ok = false;
    } else {
        ok = checkReadBack(banner, folder.filePath("banner.gif")) && ok;
    }

    ok = save(drawAboutBanner(), folder.filePath("acercade.jpg"), "JPEG", 90) && ok;
    return ok ? 0 : 1;
}
