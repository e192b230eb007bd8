#ifndef TOLVAN_UI_LOOK_H
#define TOLVAN_UI_LOOK_H

#include <QColor>

class QFont;
class QIcon;
class QRect;
class QSize;
class QWidget;

namespace ui {

// Twips: 1/1440 inch, 15 twips to a pixel at 96 pixels per inch. The
// windows are laid out in twips and turned into pixels with the screen's
// logical dots per inch, the same figure that turns font points into pixels,
// so that a layout keeps its proportions with its text on any screen.
int twipsToPixels(int twips);
QRect twipsRect(int left, int top, int width, int height);
QSize twipsSize(int width, int height);

// The blue of captions and messages.
inline const QColor kAzul{0, 0, 255};

// The grey of the about window's panel.
inline const QColor kGrisPanel{192, 192, 192};

// The fonts the windows are drawn with, by the names they were made with.
// Where a machine lacks them, the substitutes registered by
// registerFontSubstitutes() stand in.
QFont msSansSerif(double points, bool bold = false);
QFont comicSansMs(double points, bool bold = false);

// Registers the stand-ins for "MS Sans Serif" and "Comic Sans MS"; the
// real fonts are used where they are installed. Called once at start-up.
void registerFontSubstitutes();

// The program's icon, 32 x 32 in 16 colours, shared by every window.
QIcon programIcon();

// Fixed size, caption with a close box, no minimize or maximize box.
void makeFixedWindow(QWidget& window, const QSize& clientSize);

// Puts a window in the centre of the screen it is on.
void centreOnScreen(QWidget& window);

} // namespace ui

#endif
