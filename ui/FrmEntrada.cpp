#include "ui/FrmEntrada.h"

#include "ui/ClickablePicture.h"
#include "ui/EnterKey.h"
#include "ui/FrmAcercade.h"
#include "ui/FrmMsg.h"
#include "ui/Look.h"
#include "ui/WorkbookPath.h"

#include "resources/Pictures.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QUrl>

#include <exception>

namespace ui {

namespace {

// Frames, the busy label and the buttons are drawn in the button face colour.
void fillWithButtonFace(QWidget& widget)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

// A frame with its caption in blue.
QGroupBox* frame(const char* name, const QString& caption, const QRect& box, QWidget* parent)
{
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(QString::fromLatin1(name));
    group->setGeometry(box);
    group->setFont(msSansSerif(9.75));
    fillWithButtonFace(*group);
    QPalette palette = group->palette();
    palette.setColor(QPalette::WindowText, kAzul);
    group->setPalette(palette);
    group->setFocusPolicy(Qt::NoFocus);
    return group;
}

// A single-line text box that shows a path and takes no typing.
QLineEdit* pathBox(const char* name, const QRect& box, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(box);
    edit->setFont(msSansSerif(8.25));
    edit->setReadOnly(true);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    return edit;
}

QPushButton* command(const char* name, const QString& caption, const QRect& box, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(box);
    button->setFont(msSansSerif(9.75));
    return button;
}

void showWindowModally(QDialog& window)
{
    window.exec();
}

// The returns file a drag carries: its first file, when that is a local
// file and not a folder; empty otherwise.
QString ficheroArrastrado(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return QString();
    const QList<QUrl> urls = data->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return QString();
    const QString path = urls.first().toLocalFile();
    return QFileInfo(path).isDir() ? QString() : path;
}

} // namespace

// The window as it starts: both text boxes empty, the run commands disabled,
// the busy label hidden and the focus on "&Cerrar".
FrmEntrada::FrmEntrada(Runs runs, FileChooser chooser, QWidget* parent)
    : QMainWindow(parent)
    , m_runs(std::move(runs))
    , m_chooser(std::move(chooser))
    , m_showModal(showWindowModally)
{
    setObjectName(QStringLiteral("frmEntrada"));
    setWindowTitle(QString::fromUtf8(kTituloEntrada));

    // The client area below the menu bar, in the colour of inactive window
    // borders; this platform's nearest system colour is the inactive window's.
    auto* client = new QWidget(this);
    client->setFixedSize(twipsSize(6000, 3645));
    QPalette clientPalette = client->palette();
    clientPalette.setColor(QPalette::Window, clientPalette.color(QPalette::Inactive, QPalette::Window));
    client->setPalette(clientPalette);
    client->setAutoFillBackground(true);
    setCentralWidget(client);

    // The menu bar stays in the window (no desktop-wide menu), where its one
    // entry is chosen directly.
    menuBar()->setNativeMenuBar(false);
    m_mnuAcerca = menuBar()->addAction(QStringLiteral("Acerca de.."));
    m_mnuAcerca->setObjectName(QStringLiteral("mnuAcerca"));
    connect(m_mnuAcerca, &QAction::triggered, this, &FrmEntrada::acercaDe);

    m_frame1 = frame("Frame1", QStringLiteral("Fichero Origen"), twipsRect(120, 120, 5775, 975), client);
    m_tbEntrada = pathBox("tbEntrada", twipsRect(120, 360, 4815, 405), m_frame1);
    m_image1 = new ClickablePicture(m_frame1);
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->setGeometry(twipsRect(5160, 360, 480, 360));
    m_image1->setPixmap(QPixmap::fromImage(resources::picture(resources::Picture::Abrir)));
    m_image1->setScaledContents(true);
    m_image1->setToolTip(QString::fromUtf8(kAyudaAbrir));
    connect(m_image1, &ClickablePicture::clicked, this, &FrmEntrada::elegirFichero);
    auto* abrir = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this);
    abrir->setContext(Qt::WindowShortcut);
    connect(abrir, &QShortcut::activated, this, &FrmEntrada::elegirFichero);

    m_frame2 = frame("Frame2", QStringLiteral("Fichero Destino"), twipsRect(120, 1080, 5775, 975), client);
    m_tbSalida = pathBox("tbSalida", twipsRect(120, 360, 5415, 405), m_frame2);
    m_tbSalida->setEnabled(false);
    m_tbSalida->setFocusPolicy(Qt::NoFocus);
    QPalette salidaPalette = m_tbSalida->palette();
    salidaPalette.setColor(QPalette::Disabled, QPalette::Base, salidaPalette.color(QPalette::Button));
    salidaPalette.setColor(QPalette::Disabled, QPalette::Text, Qt::black);
    m_tbSalida->setPalette(salidaPalette);

    m_label1 = new QLabel(QString::fromUtf8(kProcesando), client);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setGeometry(twipsRect(840, 2160, 4215, 495));
    m_label1->setFont(comicSansMs(14.25));
    m_label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    fillWithButtonFace(*m_label1);
    QPalette labelPalette = m_label1->palette();
    labelPalette.setColor(QPalette::WindowText, kAzul);
    m_label1->setPalette(labelPalette);
    m_label1->hide();

    m_image2 = new QLabel(client);
    m_image2->setObjectName(QStringLiteral("Image2"));
    m_image2->setGeometry(twipsRect(1560, 2640, 2850, 450));
    m_image2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_image2->setPixmap(QPixmap::fromImage(resources::picture(resources::Picture::Banner)));

    m_cmdImprimir = command("cmdImprimir", QStringLiteral("&Imprimir Recibos"), twipsRect(720, 3240, 2415, 375),
                            client);
    m_cmdProcesar = command("cmdProcesar", QStringLiteral("&Generar"), twipsRect(3240, 3240, 1455, 375), client);
    m_command2 = command("Command2", QStringLiteral("&Cerrar"), twipsRect(4800, 3240, 1095, 375), client);
    for (QPushButton* button : {m_cmdImprimir, m_cmdProcesar, m_command2}) {
        fillWithButtonFace(*button);
        pressOnEnter(*button);
    }
    m_cmdImprimir->setEnabled(false);
    m_cmdProcesar->setEnabled(false);
    connect(m_cmdProcesar, &QPushButton::clicked, this, &FrmEntrada::generar);
    connect(m_cmdImprimir, &QPushButton::clicked, this, &FrmEntrada::imprimir);
    connect(m_command2, &QPushButton::clicked, this, &FrmEntrada::close);

    setTabOrder(m_image1, m_cmdProcesar);
    setTabOrder(m_cmdProcesar, m_command2);
    setTabOrder(m_command2, m_tbEntrada);
    setTabOrder(m_tbEntrada, m_cmdImprimir);

    setAcceptDrops(true);

    makeFixedWindow(*this, QSize(client->width(), menuBar()->sizeHint().height() + client->height()));
    m_command2->setFocus();
    centreOnScreen(*this);
}

FrmEntrada::~FrmEntrada() = default;

void FrmEntrada::setModalShower(ModalShower showModal)
{
    m_showModal = std::move(showModal);
}

// The file-open dialog; a cancel changes nothing, a choice sets both paths
// and enables the runs.
void FrmEntrada::elegirFichero()
{
    if (m_enCurso || !m_chooser)
        return;
    const QString chosen = m_chooser(this, carpetaInicial(sFileIn));
    if (chosen.isEmpty())
        return;
    usarFichero(chosen);
}

void FrmEntrada::usarFichero(const QString& fichero)
{
    if (m_enCurso || fichero.isEmpty())
        return;
    sFileIn = fichero;
    m_tbEntrada->setText(sFileIn);
    sLibro = derivarLibro(sFileIn);
    m_tbSalida->setText(sLibro);
    m_cmdProcesar->setEnabled(true);
    m_cmdImprimir->setEnabled(true);
}

void FrmEntrada::usarLibro(const QString& libro)
{
    if (sFileIn.isEmpty() || libro.isEmpty())
        return;
    sLibro = libro;
    m_tbSalida->setText(sLibro);
}

// The conversion run with the chosen paths.
void FrmEntrada::generar()
{
    ejecutar(kProcesando, [this] {
        if (m_runs.generarLibro)
            m_runs.generarLibro(sFileIn, sLibro);
    });
}

// The print run with the chosen returns file.
void FrmEntrada::imprimir()
{
    ejecutar(kImprimiendo, [this] {
        if (m_runs.imprimirRecibos)
            m_runs.imprimirRecibos(sFileIn);
    });
}

// The about window, opened anew each time.
void FrmEntrada::acercaDe()
{
    if (m_enCurso)
        return;
    FrmAcercade frmAcercade(this);
    m_showModal(frmAcercade);
}

// A run between the busy state and the completion window. A run that is
// letting events through is not entered again; when the user ends the
// program during the run, the completion window is not shown.
void FrmEntrada::ejecutar(const char* busyMessage, const std::function<void()>& run)
{
    if (m_enCurso || m_cerrando)
        return;
    m_enCurso = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_label1->setText(QString::fromUtf8(busyMessage));
    m_label1->show();
    try {
        run();
    } catch (const std::exception&) {
        // The runs tell their own failures and throw nothing of their own; a
        // standard library failure that one did not foresee ends it here,
        // without a message, and the window still leaves its busy state.
    }
    QApplication::restoreOverrideCursor();
    m_label1->hide();
    m_enCurso = false;
    if (m_cerrando)
        return;
    FrmMsg frmMsg(this);
    m_showModal(frmMsg);
}

// A file dragged over the window is taken, a folder (or anything else) not.
void FrmEntrada::dragEnterEvent(QDragEnterEvent* event)
{
    if (!m_enCurso && !ficheroArrastrado(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void FrmEntrada::dragMoveEvent(QDragMoveEvent* event)
{
    if (!m_enCurso && !ficheroArrastrado(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

// A dropped file is chosen as in the dialog; of several, the first.
void FrmEntrada::dropEvent(QDropEvent* event)
{
    const QString fichero = ficheroArrastrado(event->mimeData());
    if (m_enCurso || fichero.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    usarFichero(fichero);
}

// "&Cerrar" and the close box end the program at once, whatever other
// windows are loaded; a run in progress stops at its next line.
void FrmEntrada::closeEvent(QCloseEvent* event)
{
    m_cerrando = true;
    event->accept();
    QCoreApplication::quit();
}

} // namespace ui
