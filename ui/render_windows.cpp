// Renders each of the program's three windows to a PNG file, as they look
// when they open, the main window once more with a file chosen and a run
// in progress, and the file-open dialog. Runs without a display:
//
//     QT_QPA_PLATFORM=offscreen build/ui/tolvan-render FOLDER
//
// The pictures hold the windows' client areas (with the main window's menu
// bar); the caption and border are the window manager's.

#include "ui/CajaComun.h"
#include "ui/FrmAcercade.h"
#include "ui/FrmEntrada.h"
#include "ui/FrmMsg.h"
#include "ui/Application.h"
#include "ui/Look.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

#include <cstdio>

namespace {

// Shows the window, lets it lay itself out and paint, and saves its picture.
bool render(QWidget& window, const QString& path)
{
    window.show();
    QApplication::processEvents();
    const bool ok = window.grab().save(path, "PNG");
    std::printf("%s %s (%dx%d)\n", ok ? "wrote" : "could not write", qPrintable(path),
                window.width(), window.height());
    window.hide();
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tolvan-render FOLDER\n");
        return 2;
    }
    ui::prepareApplication();
    QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral(".")))
        return 1;
    bool ok = true;

    ui::FrmEntrada frmEntrada(ui::Runs{}, [](QWidget*) { return QStringLiteral("/home/oficina/DEVOL.Q19.TXT"); });
    ok = render(frmEntrada, folder.filePath(QStringLiteral("frmEntrada.png"))) && ok;

    frmEntrada.elegirFichero();
    frmEntrada.label1()->setText(QString::fromUtf8(ui::kProcesando));
    frmEntrada.label1()->show();
    ok = render(frmEntrada, folder.filePath(QStringLiteral("frmEntrada-procesando.png"))) && ok;

    ui::FrmMsg frmMsg;
    ok = render(frmMsg, folder.filePath(QStringLiteral("frmMsg.png"))) && ok;

    ui::FrmAcercade frmAcercade;
    ok = render(frmAcercade, folder.filePath(QStringLiteral("frmAcercade.png"))) && ok;

    QFileDialog cajaComun;
    ui::prepararCajaComun(cajaComun);
    cajaComun.resize(560, 340);
    ok = render(cajaComun, folder.filePath(QStringLiteral("CajaComun.png"))) && ok;
    return ok ? 0 : 1;
}
