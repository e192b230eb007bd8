// Renders each of the program's three windows to a PNG file, as they look
// when they open, the main window once more with a file chosen and a run
// in progress, and the file-open dialog. Runs without a display:
//
//     QT_QPA_PLATFORM=offscreen build/ui/tolvan-render FOLDER
//
// The pictures hold the windows' client areas (with the main window's menu
// bar); the caption and border are the window manager's. The file-open
// dialog is shown in a folder of its own holding two sample returns files,
// dated like the program, so that no picture shows the machine it was made on.

#include "ui/CajaComun.h"
#include "ui/FrmAcercade.h"
#include "ui/FrmEntrada.h"
#include "ui/FrmMsg.h"
#include "ui/Application.h"
#include "ui/Look.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeView>
#include <QUrl>

#include <cstdio>

namespace {

// Shows the window, lets it lay itself out and paint, and saves its picture.
bool render(QWidget& window, const QString& path)
{
    window.show();
    QApplication::processEvents();
    const bool ok = window.grab().save(path, "PNG");
    std::printf("%s %s (%dx%d)\n", ok ? "wrote" : "could not write", qPrintable(path), window.width(), window.height());
    window.hide();
    return ok;
}

// A folder named "devoluciones" holding a norm 19 and a norm 58 returns file
// of one ordering party each; it goes when the object does. Under the
// system's temporary folder when that name is free, else inside a temporary
// folder of its own.
class SampleFolder
{
public:
    SampleFolder()
    {
        const QString shared = QDir::temp().filePath(QStringLiteral("devoluciones"));
        m_path = QDir().mkdir(shared) ? shared : m_fallback.filePath(QStringLiteral("devoluciones"));
        m_owned = m_path == shared;
        QDir().mkpath(m_path);
        const QDateTime stamp(QDate(2004, 12, 9), QTime(9, 30));
        for (const auto& [name, norma] : {std::pair{"DEVOL.Q19.TXT", "90"}, std::pair{"DEVOL.Q58.TXT", "95"}}) {
            QFile file(filePath(QString::fromLatin1(name)));
            if (!file.open(QIODevice::WriteOnly))
                continue;
            QByteArray first = QByteArray("51") + norma;
            first = first.leftJustified(162, ' ');
            file.write(first + "\r\n" + QByteArray("53").leftJustified(162, ' ') + "\r\n");
            file.flush();
            file.setFileTime(stamp, QFileDevice::FileModificationTime);
        }
    }
    ~SampleFolder()
    {
        if (m_owned)
            QDir(m_path).removeRecursively();
    }
    SampleFolder(const SampleFolder&) = delete;
    SampleFolder& operator=(const SampleFolder&) = delete;

    QString path() const { return m_path; }
    QString filePath(const QString& name) const { return QDir(m_path).filePath(name); }

private:
    QTemporaryDir m_fallback;
    QString m_path;
    bool m_owned = false;
};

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

    const SampleFolder samples;
    const QString chosen = samples.filePath(QStringLiteral("DEVOL.Q19.TXT"));
    ui::FrmEntrada frmEntrada(ui::Runs{}, [&chosen](QWidget*, const QString&) { return chosen; });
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
    ui::prepararCajaComun(cajaComun, samples.path());
    cajaComun.setDirectory(samples.path());
    cajaComun.setSidebarUrls({QUrl::fromLocalFile(samples.path())});
    cajaComun.setHistory({});
    cajaComun.resize(640, 340);
    // Columns and side bar wide enough for what they hold, once the folder is read.
    cajaComun.show();
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
    if (auto* files = cajaComun.findChild<QTreeView*>()) {
        for (int column = 0; column < files->header()->count(); ++column)
            files->resizeColumnToContents(column);
    }
    if (auto* split = cajaComun.findChild<QSplitter*>())
        split->setSizes({130, 500});
    ok = render(cajaComun, folder.filePath(QStringLiteral("CajaComun.png"))) && ok;
    return ok ? 0 : 1;
}
