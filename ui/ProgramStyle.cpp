#include "ui/ProgramStyle.h"

#include <QGroupBox>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QStyleOption>

#include <algorithm>

namespace ui {

namespace {

// Two chevrons pointing right, ">>", in the text colour of the mode, drawn at
// whatever size the button asks for.
class ExtensionArrow final : public QIconEngine
{
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        const QPalette palette;
        const QColor colour = palette.color(mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active,
                                            QPalette::ButtonText);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(colour, 1.5));
        const QRectF box = QRectF(rect).adjusted(rect.width() * 0.25, rect.height() * 0.3, -rect.width() * 0.25,
                                                 -rect.height() * 0.3);
        const qreal half = box.width() / 2;
        for (int i = 0; i < 2; ++i) {
            const qreal left = box.left() + i * half;
            painter->drawLine(QPointF(left, box.top()), QPointF(left + half * 0.8, box.center().y()));
            painter->drawLine(QPointF(left + half * 0.8, box.center().y()), QPointF(left, box.bottom()));
        }
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap drawn(size);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return drawn;
    }

    QIconEngine* clone() const override { return new ExtensionArrow; }
};

// The room above a group box's frame: its title's line (or a check box's
// height, whichever is taller) and a small gap; the gap alone when the box
// has neither.
constexpr int kGroupFrameGap = 3;

} // namespace

ProgramStyle::ProgramStyle() = default;

QIcon ProgramStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const
{
    if (standardIcon == SP_ToolBarHorizontalExtensionButton)
        return QIcon(new ExtensionArrow);
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}

// A group box's frame: a thin, faint, rounded outline over an all but clear
// fill, below the box's title.
void ProgramStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const
{
    if (element != PE_FrameGroupBox) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const auto* box = qobject_cast<const QGroupBox*>(widget);
    int top = kGroupFrameGap;
    if (!box || box->isCheckable() || !box->title().isEmpty())
        top += std::max(pixelMetric(PM_ExclusiveIndicatorHeight, option, widget), option->fontMetrics.height());
    const QRectF frame = QRectF(option->rect.adjusted(0, top, 0, 0)).adjusted(1.5, 1.5, -0.5, -0.5);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(QColor(0x75, 0x75, 0x75, 0x32), 1));
    painter->setBrush(QColor(0, 0, 0, 3));
    painter->drawRoundedRect(frame, 2, 2);
    painter->restore();
}

} // namespace ui
