#include "ui/FrmAcercade.h"

#include "ui/EnterKey.h"
#include "ui/Look.h"

#include "resources/Pictures.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace ui {

namespace {

// A label that takes the size of its caption, keeping its top-left corner.
QLabel* captionLabel(const QString& text, const QFont& font, const QColor& colour, int left, int top, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setAutoFillBackground(false);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFocusPolicy(Qt::NoFocus);
    label->move(twipsToPixels(left), twipsToPixels(top));
    label->adjustSize();
    return label;
}

} // namespace

// The window: a grey sunken panel, larger than the window so that its right
// and bottom edges fall outside, holding the banner, the texts and "&Cerrar".
FrmAcercade::FrmAcercade(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAcercade"));
    setWindowTitle(QStringLiteral("Acerca de ..."));
    makeFixedWindow(*this, twipsSize(5040, 3330));

    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("SSPanel1"));
    m_panel->setGeometry(twipsRect(0, 0, 5250, 3420));
    m_panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_panel->setLineWidth(1);
    m_panel->setFocusPolicy(Qt::TabFocus);
    QPalette panelPalette = m_panel->palette();
    panelPalette.setColor(QPalette::Window, kGrisPanel);
    m_panel->setPalette(panelPalette);
    m_panel->setAutoFillBackground(true);

    m_image1 = new QLabel(m_panel);
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->setGeometry(twipsRect(120, 0, 4755, 1860));
    m_image1->setPixmap(QPixmap::fromImage(resources::picture(resources::Picture::AcercaDe)));
    m_image1->setScaledContents(true);
    m_image1->setFocusPolicy(Qt::NoFocus);

    m_label1 = captionLabel(QStringLiteral(TOLVAN_NAME), msSansSerif(12, true), palette().color(QPalette::ButtonText),
                            60, 1980, m_panel);
    m_label1->setObjectName(QStringLiteral("Label1"));

    m_label4 = captionLabel(QString::fromUtf8(kVersion), msSansSerif(8.25, true), kAzul, 1275, 2520, m_panel);
    m_label4->setObjectName(QStringLiteral("Label4"));

    m_cmdAceptar = new QPushButton(QStringLiteral("&Cerrar"), m_panel);
    m_cmdAceptar->setObjectName(QStringLiteral("cmdAceptar"));
    m_cmdAceptar->setGeometry(twipsRect(3720, 2760, 1050, 390));
    m_cmdAceptar->setFont(msSansSerif(9.75));
    connect(m_cmdAceptar, &QPushButton::clicked, this, &QDialog::accept);
    // Enter closes the window only while "&Cerrar" has the focus.
    pressOnEnter(*m_cmdAceptar);

    setTabOrder(m_panel, m_cmdAceptar);
    m_panel->setFocus();
    centreOnScreen(*this);
}

// The window closes by "&Cerrar" or its close box, not by Escape.
void FrmAcercade::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace ui
