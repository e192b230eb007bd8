#ifndef TOLVAN_UI_CLICKABLEPICTURE_H
#define TOLVAN_UI_CLICKABLEPICTURE_H

#include <QLabel>

namespace ui {

// A picture that reports a click: the left button pressed and released on
// it, or Space or Enter while it has the keyboard focus, which it takes by
// Tab or by a click and shows with a dotted frame.
class ClickablePicture : public QLabel
{
    Q_OBJECT

public:
    explicit ClickablePicture(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_pressed = false;
};

} // namespace ui

#endif
