#ifndef TOLVAN_UI_FRMMSG_H
#define TOLVAN_UI_FRMMSG_H

#include <QDialog>

class QLabel;
class QPushButton;

namespace ui {

inline constexpr const char* kProcesoTerminado = "Proceso terminado";

// The completion window, shown modally after every run. Whichever way it is
// closed, it first closes every file that the runs left open.
class FrmMsg : public QDialog
{
    Q_OBJECT

public:
    explicit FrmMsg(QWidget* parent = nullptr);

    QLabel* labProcTerminado() const { return m_labProcTerminado; }
    QPushButton* cmdAceptar() const { return m_cmdAceptar; }

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* m_labProcTerminado;
    QPushButton* m_cmdAceptar;
};

} // namespace ui

#endif
