#ifndef TOLVAN_UI_MESSAGEBOXES_H
#define TOLVAN_UI_MESSAGEBOXES_H

#include "core/UserMessages.h"

#include <QPointer>
#include <QWidget>

namespace ui {

// The runs' messages as real message boxes: the program's title as caption,
// an OK button alone and the icon that tells the kind of the message.
class MessageBoxes final : public UserMessages
{
public:
    // The boxes are centred over `parent` and block it while they are open.
    explicit MessageBoxes(QWidget* parent = nullptr);

    void showMessage(const QString& text, MessageIcon icon) override;

private:
    QPointer<QWidget> m_parent;
};

} // namespace ui

#endif
