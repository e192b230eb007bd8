/*
 * Puts the runs' messages in modal boxes and, when a workbook could not be saved, lets the user
 * pick another path for it. An empty string from askOtherFolder means that no path was chosen. The
 * closing callback is asked before a box opens and again after each wait in askOtherFolder, since
 * the program can begin to end while a box handles events.
 */
#include "ui/MessageBoxes.h"

#include "ui/Look.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

namespace ui {

namespace {

// None leaves the switch and gets the plain box, as would a value outside the enum.
QMessageBox::Icon boxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Critical:
        return QMessageBox::Critical;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

MessageBoxes::MessageBoxes(QWidget* parent) : m_parent(parent) { }

// Shows one box and returns when the user has pressed OK or closed it.
void MessageBoxes::showMessage(const QString& text, MessageIcon icon)
{
    if (closing())
        return;
    QMessageBox box(boxIcon(icon), QString::fromUtf8(kAppTitle), text, QMessageBox::Ok, m_parent.data());
    box.setObjectName(QStringLiteral("MsgBox"));
    box.setWindowIcon(programIcon());
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

} // namespace ui

namespace ui {

// The question is asked under the failure's own two lines; No is the
// answer of Escape and of the close box.
QString MessageBoxes::askOtherFolder(const QString& text, const QString& nombre)
{
    // An ending program gets the same empty answer as a No, without a question.
    if (closing())
        return QString();
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kAppTitle),
                    text + QStringLiteral("\n\n") + QString::fromUtf8(kPreguntaOtraCarpeta),
                    QMessageBox::Yes | QMessageBox::No, m_parent.data());
    box.setObjectName(QStringLiteral("MsgBox"));
    box.setWindowIcon(programIcon());
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Sí"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&No"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    if (box.exec() != QMessageBox::Yes || closing())
        return QString();

    // The documents folder may be unknown or not exist on disk; the home folder then takes its
    // place.
    QString carpeta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (carpeta.isEmpty() || !QFileInfo(carpeta).isDir())
        carpeta = QDir::homePath();
    QFileDialog dialog(m_parent.data());
    dialog.setObjectName(QStringLiteral("GuardarComo"));
    dialog.setWindowTitle(QStringLiteral("Guardar el libro en otra carpeta"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setNameFilter(QStringLiteral("Libro de Excel 97-2003 (*.xls)"));
    // A name typed without an extension gets this one: "libro" comes back as "libro.xls".
    dialog.setDefaultSuffix(QStringLiteral("xls"));
    dialog.setDirectory(carpeta);
    dialog.selectFile(nombre);
    // The canonical path resolves links and relative parts, so the returns file is recognised
    // under another spelling too. It is empty for a file that does not exist: a new workbook name
    // therefore never matches, and without an existing returns file the check is skipped.
    const QString returnsFile = m_returnsFile ? QFileInfo(m_returnsFile()).canonicalFilePath() : QString();
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || closing())
            return QString();
        const QStringList chosen = dialog.selectedFiles();
        if (chosen.isEmpty())
            return QString();
        // The dialog asks before replacing a file, but the returns file is
        // never replaced by the workbook, whatever the answer.
        if (returnsFile.isEmpty() || QFileInfo(chosen.first()).canonicalFilePath() != returnsFile)
            return chosen.first();
        // The loop then opens the same dialog again, so the user can choose another name or
        // cancel.
        showMessage(QString::fromUtf8(kMsgNoSobreDevoluciones), MessageIcon::Critical);
    }
}

// Passes the path on to the callback; without one, nothing happens.
void MessageBoxes::savedElsewhere(const QString& path)
{
    if (m_onSavedElsewhere)
        m_onSavedElsewhere(path);
}

} // namespace ui
