#include "ui/CajaComun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <unistd.h>

namespace ui {

QString carpetaInicial(const QString& ultimoFichero, const QString& carpetaPrograma, const QString& descargas)
{
    if (!ultimoFichero.isEmpty())
        return QFileInfo(ultimoFichero).absolutePath();
    // access() asks the system itself, so that a read-only disk counts as
    // not writable whoever the user is.
    if (!carpetaPrograma.isEmpty() && ::access(QFile::encodeName(carpetaPrograma).constData(), W_OK) == 0)
        return carpetaPrograma;
    if (!descargas.isEmpty() && QFileInfo(descargas).isDir())
        return descargas;
    return QDir::homePath();
}

QString carpetaInicial(const QString& ultimoFichero)
{
    return carpetaInicial(ultimoFichero, QCoreApplication::applicationDirPath(),
                          QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
}

// The dialog's own widgets are used, so that the filter shows its description
// without the pattern and every platform shows the same dialog.
void prepararCajaComun(QFileDialog& dialog, const QString& carpeta)
{
    dialog.setWindowTitle(QString::fromUtf8(kCajaTitulo));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setNameFilter(QString::fromUtf8(kCajaFiltroTexto) + QStringLiteral(" (*)"));
    dialog.setDirectory(carpeta);
}

// Shows the dialog and reports the chosen file, or nothing on cancel.
QString mostrarCajaComun(QWidget* parent, const QString& carpeta)
{
    QFileDialog dialog(parent);
    prepararCajaComun(dialog, carpeta);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : QDir::toNativeSeparators(chosen.first());
}

} // namespace ui
