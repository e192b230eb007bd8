#include "ui/FrmPrueba.h"

#include "ui/Look.h"

#include <QLabel>
#include <QPixmap>

namespace ui {

// The window with its one picture control, `Imagen`, still empty; the
// window is a little larger than the picture the control will hold.
FrmPrueba::FrmPrueba(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmPrueba"));
    setWindowTitle(QStringLiteral("FrmImagen"));
    resize(twipsSize(11205, 6435));
    m_imagen = new QLabel(this);
    m_imagen->setObjectName(QStringLiteral("Imagen"));
}

// Loads the receipt picture into `Imagen` the first time; later calls find it
// there. False when the picture cannot be read.
bool FrmPrueba::ensureLoaded()
{
    if (!m_loaded) {
        m_picture = loadReceiptPicture();
        if (m_picture.isNull())
            return false;
        // The control takes the form's own size on the screen, 11115 x 6360
        // twips, whatever the resolution the picture was drawn at for print.
        const QSize shown = twipsSize(11115, 6360);
        QPixmap pixmap = QPixmap::fromImage(m_picture);
        pixmap.setDevicePixelRatio(static_cast<qreal>(m_picture.width()) / shown.width());
        m_imagen->setPixmap(pixmap);
        m_imagen->setGeometry(QRect(QPoint(0, 0), shown));
        m_loaded = true;
    }
    return true;
}

// The picture `Imagen` holds, or nullptr before it has been loaded.
const QImage* FrmPrueba::picture()
{
    if (!m_loaded && !ensureLoaded())
        return nullptr;
    return &m_picture;
}

} // namespace ui
