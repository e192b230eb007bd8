#include "ui/Look.h"

#include "resources/Pictures.h"

#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QWidget>

#include <cmath>

namespace ui {

namespace {

constexpr double kTwipsPerInch = 1440.0;

double logicalDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() : 96.0;
}

QFont namedFont(const char* family, double points, bool bold)
{
    QFont font(QString::fromLatin1(family));
    font.setPointSizeF(points);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(false);
    return font;
}

} // namespace

// Pixels for a length in twips, rounded to the nearest pixel.
int twipsToPixels(int twips)
{
    return static_cast<int>(std::lround(twips * logicalDpi() / kTwipsPerInch));
}

// A control's box in pixels from its box in twips.
QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

// A size in pixels from a size in twips.
QSize twipsSize(int width, int height)
{
    return QSize(twipsToPixels(width), twipsToPixels(height));
}

// "MS Sans Serif" at the given size.
QFont msSansSerif(double points, bool bold)
{
    return namedFont("MS Sans Serif", points, bold);
}

// "Comic Sans MS" at the given size.
QFont comicSansMs(double points, bool bold)
{
    return namedFont("Comic Sans MS", points, bold);
}

// Liberation Sans has the metrics of the sans serif that took over from
// "MS Sans Serif"; DejaVu Sans follows where it is missing. Comic Neue is
// drawn after "Comic Sans MS".
void registerFontSubstitutes()
{
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Comic Sans MS"),
                               {QStringLiteral("Comic Neue"), QStringLiteral("DejaVu Sans")});
}

// The icon from the program's pictures, made straight from its pixels: an
// icon made from a file name would look for icon engine plugins first.
QIcon programIcon()
{
    return QIcon(QPixmap::fromImage(resources::picture(resources::Picture::Icono)));
}

// A window of one fixed size whose caption holds the close box alone.
void makeFixedWindow(QWidget& window, const QSize& clientSize)
{
    window.setWindowFlags(window.windowType() | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint);
    window.setFixedSize(clientSize);
    window.setWindowIcon(programIcon());
}

// Centres the window's frame on the available part of its screen.
void centreOnScreen(QWidget& window)
{
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    QRect frame = window.frameGeometry();
    if (!window.isVisible())
        frame = QRect(QPoint(0, 0), window.size());
    frame.moveCenter(available.center());
    window.move(frame.topLeft());
}

} // namespace ui
