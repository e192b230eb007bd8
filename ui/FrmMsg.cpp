#include "ui/FrmMsg.h"

#include "core/UserMessages.h"
#include "returns/OpenFiles.h"
#include "ui/Look.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace ui {

// The window: a captionless frame round the message, and "&Aceptar".
FrmMsg::FrmMsg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMsg"));
    setWindowTitle(QString::fromUtf8(kAppTitle));
    makeFixedWindow(*this, twipsSize(5880, 1290));

    auto* frame1 = new QGroupBox(this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    frame1->setGeometry(twipsRect(120, 0, 5625, 735));
    frame1->setFocusPolicy(Qt::NoFocus);

    m_labProcTerminado = new QLabel(QString::fromUtf8(kProcesoTerminado), frame1);
    m_labProcTerminado->setObjectName(QStringLiteral("labProcTerminado"));
    m_labProcTerminado->setGeometry(twipsRect(225, 120, 4950, 405));
    m_labProcTerminado->setFont(comicSansMs(14.25, true));
    m_labProcTerminado->setAlignment(Qt::AlignCenter);
    QPalette labPalette = m_labProcTerminado->palette();
    labPalette.setColor(QPalette::WindowText, kAzul);
    m_labProcTerminado->setPalette(labPalette);
    m_labProcTerminado->setAutoFillBackground(false);

    m_cmdAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    m_cmdAceptar->setObjectName(QStringLiteral("cmdAceptar"));
    m_cmdAceptar->setGeometry(twipsRect(3360, 840, 1815, 375));
    m_cmdAceptar->setFont(msSansSerif(8.25, true));
    m_cmdAceptar->setDefault(true);
    connect(m_cmdAceptar, &QPushButton::clicked, this, &QDialog::accept);

    setFocusProxy(m_cmdAceptar);
    m_cmdAceptar->setFocus();
    centreOnScreen(*this);
}

// Every way of closing ends here (the button, Alt+A, the close box): the
// files the runs left open are closed, then the window goes.
void FrmMsg::done(int result)
{
    returns::openfiles::closeAll();
    QDialog::done(result);
}

// The window closes by its button or its close box, not by Escape.
void FrmMsg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace ui
