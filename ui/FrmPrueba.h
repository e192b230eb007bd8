#ifndef TOLVAN_UI_FRMPRUEBA_H
#define TOLVAN_UI_FRMPRUEBA_H

#include "printing/PictureWindow.h"

#include <QImage>
#include <QWidget>

class QLabel;

namespace ui {

// The hidden picture window that holds the receipt picture for the print
// runs. It is never shown; once loaded it stays for the program's life.
class FrmPrueba final : public QWidget, public PictureWindow
{
    Q_OBJECT

public:
    explicit FrmPrueba(QWidget* parent = nullptr);

    bool ensureLoaded() override;
    const QImage* picture() override;

    bool isLoaded() const { return m_loaded; }
    QLabel* imagen() const { return m_imagen; }

private:
    QLabel* m_imagen;
    QImage m_picture;
    bool m_loaded = false;
};

} // namespace ui

#endif
