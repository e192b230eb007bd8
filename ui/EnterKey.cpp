#include "ui/EnterKey.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QPushButton>

namespace ui {

namespace {

// Watches one button's keys; owned by the button.
class EnterPresses final : public QObject
{
public:
    explicit EnterPresses(QPushButton& button) : QObject(&button), m_button(button) { }

    // Clicks the button on Enter; every other key goes on as before. A held
    // key's repeats press nothing more.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &m_button || event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const Qt::KeyboardModifiers others = key->modifiers() & ~Qt::KeypadModifier;
        if (!enter || others != Qt::NoModifier) {
            return false;
        }
        if (!key->isAutoRepeat() && m_button.isEnabled()) {
            m_button.click();
        }
        return true;
    }

private:
    QPushButton& m_button;
};

} // namespace

void pressOnEnter(QPushButton& button)
{
    button.setAutoDefault(false);
    button.installEventFilter(new EnterPresses(button));
}

} // namespace ui
