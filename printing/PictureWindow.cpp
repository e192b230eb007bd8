#include "printing/PictureWindow.h"

#include <QImageReader>

QImage loadReceiptPicture()
{
    QImageReader reader(QString::fromLatin1(ResourcePictureWindow::kResourcePath));
    // The picture is drawn at its pixel size; the density it states plays no part.
    return reader.read();
}

bool ResourcePictureWindow::ensureLoaded()
{
    m_loaded = true;
    return true;
}

const QImage* ResourcePictureWindow::picture()
{
    // Read once and kept: every receipt draws the very same image, so that a
    // PDF holds it once however many receipts it has.
    if (!m_triedPicture) {
        m_picture = loadReceiptPicture();
        m_triedPicture = true;
    }
    return m_picture.isNull() ? nullptr : &m_picture;
}
