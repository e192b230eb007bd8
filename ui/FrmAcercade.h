/*
 * A fixed-size modal dialog that builds its widgets once, in the constructor, and lends them out
 * through read-only accessors.
 */
#ifndef TOLVAN_UI_FRMACERCADE_H
#define TOLVAN_UI_FRMACERCADE_H

#include "core/Version.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace ui {

// Adjacent literals join at compile time, so both macros must expand to string literals; decode
// the result as UTF-8.
inline constexpr const char* kVersion = "Versión:" TOLVAN_VERSION " - " TOLVAN_VERSION_DATE;

// The about window: the program's banner, name, version and date.
class FrmAcercade : public QDialog
{
    Q_OBJECT

public:
    explicit FrmAcercade(QWidget* parent = nullptr);

    QFrame* panel() const { return m_panel; }
    QLabel* image1() const { return m_image1; }
    QLabel* label1() const { return m_label1; }
    QLabel* label4() const { return m_label4; }
    QPushButton* cmdAceptar() const { return m_cmdAceptar; }

protected:
    // Keeps Escape from reaching QDialog, which would reject the dialog.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Qt's parent chain owns these: the panel belongs to the window, the rest to the panel.
    QFrame* m_panel;
    QLabel* m_image1;
    QLabel* m_label1;
    QLabel* m_label4;
    QPushButton* m_cmdAceptar;
};

} // namespace ui

#endif
