#include "ui/CajaComun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QStringList>

namespace ui {

// The dialog's own widgets are used, so that the filter shows its description
// without the pattern and every platform shows the same dialog.
void prepararCajaComun(QFileDialog& dialog)
{
    dialog.setWindowTitle(QString::fromUtf8(kCajaTitulo));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setNameFilter(QString::fromUtf8(kCajaFiltroTexto) + QStringLiteral(" (*)"));
    dialog.setDirectory(QCoreApplication::applicationDirPath());
}

// Shows the dialog and reports the chosen file, or nothing on cancel.
QString mostrarCajaComun(QWidget* parent)
{
    QFileDialog dialog(parent);
    prepararCajaComun(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : QDir::toNativeSeparators(chosen.first());
}

} // namespace ui
