#ifndef TOLVAN_UI_PROGRAMSTYLE_H
#define TOLVAN_UI_PROGRAMSTYLE_H

#include <QProxyStyle>

namespace ui {

// The platform's default style, except for what it would draw from picture
// files: the arrow of a menu bar's extension button, asked for as the menu
// bar is made, and the frame of a group box. Reading those files would scan
// and load the image format plugins before the main window's first paint;
// both are drawn here instead.
class ProgramStyle final : public QProxyStyle
{
    Q_OBJECT

public:
    ProgramStyle();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

} // namespace ui

#endif
