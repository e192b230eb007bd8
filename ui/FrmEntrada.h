#ifndef TOLVAN_UI_FRMENTRADA_H
#define TOLVAN_UI_FRMENTRADA_H

#include "core/Version.h"
#include "ui/CajaComun.h"

#include <QMainWindow>
#include <QString>

#include <functional>

class QAction;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {

class ClickablePicture;

inline constexpr const char* kTituloEntrada = TOLVAN_NAME " - Ver " TOLVAN_VERSION " ";
inline constexpr const char* kProcesando = "Procesando, espere por favor";
inline constexpr const char* kImprimiendo = "Imprimiendo, espere por favor";
inline constexpr const char* kAyudaAbrir = "Abrir fichero de devoluciones (Ctrl+O)";

// The two runs the window starts. Each reads the paths it is given, reports
// its own failures to the user and returns nothing.
struct Runs
{
    std::function<void(const QString& sFileIn, const QString& sLibro)> generarLibro;
    std::function<void(const QString& sFileIn)> imprimirRecibos;
};

// The main window: the choice of the returns file, the workbook path derived
// from it, and the two commands that start the runs.
class FrmEntrada : public QMainWindow
{
    Q_OBJECT

public:
    // `showModal` shows the completion and about windows; it returns when
    // the shown window has been closed.
    using ModalShower = std::function<void(QDialog& window)>;

    explicit FrmEntrada(Runs runs, FileChooser chooser = mostrarCajaComun, QWidget* parent = nullptr);
    ~FrmEntrada() override;

    // The chosen returns file and the workbook a conversion writes; empty
    // until the first choice.
    QString sFileIn;
    QString sLibro;

    // True once the user has asked the program to end (by "&Cerrar" or the
    // close box). A run that is letting events through stops at its next line.
    bool cerrando() const { return m_cerrando; }
    // True while a run is in progress (from the wait pointer to its reset).
    bool enCurso() const { return m_enCurso; }

    void setModalShower(ModalShower showModal);

    // The controls, by their names in the window.
    QGroupBox* frame1() const { return m_frame1; }
    QGroupBox* frame2() const { return m_frame2; }
    QLineEdit* tbEntrada() const { return m_tbEntrada; }
    QLineEdit* tbSalida() const { return m_tbSalida; }
    ClickablePicture* image1() const { return m_image1; }
    QLabel* label1() const { return m_label1; }
    QLabel* image2() const { return m_image2; }
    QPushButton* cmdImprimir() const { return m_cmdImprimir; }
    QPushButton* cmdProcesar() const { return m_cmdProcesar; }
    QPushButton* command2() const { return m_command2; }
    QAction* mnuAcerca() const { return m_mnuAcerca; }

    // Takes `fichero` as the returns file, as a choice in the dialog does: both
    // paths shown and both commands enabled. Whether it can be read is for
    // the run to find out. Ignored while a run is in progress.
    void usarFichero(const QString& fichero);
    // Shows `libro` as the workbook a conversion writes, after the user saved
    // it in another folder: the next conversion writes there too.
    void usarLibro(const QString& libro);

public slots:
    void elegirFichero(); // click on the open-folder picture, Space, Enter or Ctrl+O
    void generar();       // "&Generar"
    void imprimir();      // "&Imprimir Recibos"
    void acercaDe();      // "Acerca de.."

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void ejecutar(const char* busyMessage, const std::function<void()>& run);

    Runs m_runs;
    FileChooser m_chooser;
    ModalShower m_showModal;
    bool m_enCurso = false;
    bool m_cerrando = false;

    QGroupBox* m_frame1;
    QGroupBox* m_frame2;
    QLineEdit* m_tbEntrada;
    QLineEdit* m_tbSalida;
    ClickablePicture* m_image1;
    QLabel* m_label1;
    QLabel* m_image2;
    QPushButton* m_cmdImprimir;
    QPushButton* m_cmdProcesar;
    QPushButton* m_command2;
    QAction* m_mnuAcerca;
};

} // namespace ui

#endif
