#include "ui/MessageBoxes.h"

#include "ui/Look.h"

#include <QMessageBox>

namespace ui {

namespace {

QMessageBox::Icon boxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Critical:
        return QMessageBox::Critical;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

MessageBoxes::MessageBoxes(QWidget* parent)
    : m_parent(parent)
{
}

// Shows one box and returns when the user has pressed OK or closed it.
void MessageBoxes::showMessage(const QString& text, MessageIcon icon)
{
    QMessageBox box(boxIcon(icon), QString::fromUtf8(kAppTitle), text, QMessageBox::Ok,
                    m_parent.data());
    box.setObjectName(QStringLiteral("MsgBox"));
    box.setWindowIcon(programIcon());
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

} // namespace ui
