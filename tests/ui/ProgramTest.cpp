// The program as a user drives it: the real runs, message boxes, event pump,
// spreadsheet application and picture window behind the main window.
#include "SpreadsheetTestSupport.h"
#include "UiTestSupport.h"

#include "tests/support/Files.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/RecordBuilder.h"
#include "tests/support/SilentSpooler.h"

#include "printing/QtReceiptPrinter.h"
#include "returns/OpenFiles.h"
#include "ui/ClickablePicture.h"
#include "ui/EndingSignals.h"
#include "ui/FrmEntrada.h"
#include "ui/FrmMsg.h"
#include "ui/FrmPrueba.h"
#include "ui/Look.h"
#include "ui/LinkedRunParts.h"
#include "ui/Program.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cups/cups.h>

#include <csignal>
#include <memory>

namespace {

// A norm 19 returns file of one ordering party with `items` returned items.
std::vector<std::string> norma19(int items)
{
    std::vector<std::string> lines = {presentador("19"), ordenante("CLUB DEPORTIVO")};
    for (int i = 1; i <= items; ++i) {
        Devolucion item;
        item.referencia = "R" + std::to_string(i);
        item.importe = "0000001250";
        lines.push_back(item.str());
    }
    lines.push_back(RecordBuilder("58").at(3, "80").width(162));
    lines.push_back(RecordBuilder("59").at(3, "80").width(162));
    return lines;
}

// A cell's value in a saved workbook as the shared xlrd reader gives it
// back, with its address in A1 form ("B9"); numbers as their shortest text.
QString cellValue(const QJsonObject& book, int sheet, const char* address)
{
    const QString a = QString::fromLatin1(address);
    const int column = a.at(0).unicode() - 'A';
    const int row = a.mid(1).toInt() - 1;
    const QJsonArray cell = spreadsheet::testing::cellAt(book[QStringLiteral("sheets")].toArray().at(sheet).toObject(),
                                                         row, column);
    const QJsonValue value = cell.at(3);
    return value.isDouble() ? QString::number(value.toDouble()) : value.toString();
}

class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        uitest::ensureApplication();
        ASSERT_TRUE(folder.isValid());
        sFileIn = folder.filePath(QStringLiteral("DEVOL.Q19"));
        pdf = folder.filePath(QStringLiteral("recibos.pdf"));
        printer = std::make_unique<QtReceiptPrinter>(pdf);
        ui::Program::Options options;
        options.chooser = [this](QWidget*, const QString&) { return sFileIn; };
        options.printer = printer.get();
        program = std::make_unique<ui::Program>(ui::linkedRunParts(), options);
        program->show();
        ASSERT_TRUE(uitest::showActive(&window()));
    }

    void TearDown() override
    {
        program.reset();
        EXPECT_EQ(returns::openfiles::openCount(), 0);
        returns::openfiles::closeAll();
    }

    ui::FrmEntrada& window() { return program->frmEntrada(); }

    // Presses a run's command and closes the completion window by
    // "&Aceptar", noting what was open while it was shown. A message box of
    // a run is noted and closed.
    void runAndAcknowledge(QPushButton* command)
    {
        completionShown = false;
        std::unique_ptr<uitest::OnNextModal> afterMessage; // the completion window after a message
        auto lookAtCompletion = [this](QWidget* modal) {
            auto* msg = qobject_cast<ui::FrmMsg*>(modal);
            ASSERT_NE(msg, nullptr) << modal->metaObject()->className();
            completionShown = true;
            openWhileShown = returns::openfiles::openCount();
        };
        auto acknowledge = [](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            else if (auto* msg = qobject_cast<ui::FrmMsg*>(modal))
                QTest::mouseClick(msg->cmdAceptar(), Qt::LeftButton);
        };
        uitest::OnNextModal first(
            [&](QWidget* modal) {
                if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                    messages << box->text();
                    afterMessage = std::make_unique<uitest::OnNextModal>(lookAtCompletion, acknowledge);
                    return;
                }
                lookAtCompletion(modal);
            },
            acknowledge);
        QTest::mouseClick(command, Qt::LeftButton);
        EXPECT_TRUE(first.closed());
        if (afterMessage) {
            EXPECT_TRUE(afterMessage->closed()) << "the completion window after the message";
        }
    }

    // Runs the program's event loop with `step` as its first event; fails
    // unless the loop ended (the program ended) before the deadline.
    ::testing::AssertionResult programEndsAfter(const std::function<void()>& step)
    {
        bool timedOut = false;
        QTimer::singleShot(0, step);
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&timedOut] {
            timedOut = true;
            QCoreApplication::exit(1);
        });
        guard.start(static_cast<int>(uitest::kDeadline.count()));
        QApplication::exec();
        if (timedOut)
            return ::testing::AssertionFailure()
                   << "waited " << uitest::kDeadline.count() << " ms for the program to end";
        return ::testing::AssertionSuccess();
    }

    QTemporaryDir folder;
    QString sFileIn;
    QString pdf;
    std::unique_ptr<QtReceiptPrinter> printer;
    std::unique_ptr<ui::Program> program;
    bool completionShown = false;
    int openWhileShown = -1;
    QStringList messages;
};

// Choose a norm 19 file, "&Generar", read the saved workbook back.
TEST_F(ProgramTest, GenerarWritesTheWorkbookOfTheChosenFile)
{
    writeReturnsFile(sFileIn.toStdString(), norma19(3));
    QTest::mouseClick(window().image1(), Qt::LeftButton);
    ASSERT_EQ(window().sLibro, folder.filePath(QStringLiteral("DEVOL.xls")));
    runAndAcknowledge(window().cmdProcesar());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(completionShown);
    EXPECT_EQ(openWhileShown, 1) << "the returns file stays open until the completion window closes";
    EXPECT_EQ(returns::openfiles::openCount(), 0);

    const QJsonObject sheets = spreadsheet::testing::readBack(window().sLibro);
    ASSERT_GE(sheets[QStringLiteral("sheets")].toArray().size(), 1) << QJsonDocument(sheets).toJson().toStdString();
    EXPECT_EQ(sheets[QStringLiteral("sheets")].toArray().at(0).toObject()[QStringLiteral("name")].toString(),
              QStringLiteral("CLUB DEPORTIVO"));
    EXPECT_EQ(cellValue(sheets, 0, "A5"), QStringLiteral("R1"));
    EXPECT_EQ(cellValue(sheets, 0, "A7"), QStringLiteral("R3"));
    EXPECT_EQ(cellValue(sheets, 0, "C5"), QStringLiteral("12,50"));
    EXPECT_EQ(cellValue(sheets, 0, "B9"), QStringLiteral("Total importes"));
    EXPECT_EQ(cellValue(sheets, 0, "C9"), QStringLiteral("37.5"));
}

// A file that is not a returns file: the run's own message, then the
// completion window as after every run.
TEST_F(ProgramTest, ARefusedFileIsToldAndTheCompletionWindowFollows)
{
    ASSERT_TRUE(writeBytes(sFileIn, "esto no es un fichero de devoluciones\r\n"));
    QTest::mouseClick(window().image1(), Qt::LeftButton);
    runAndAcknowledge(window().cmdProcesar());
    EXPECT_EQ(messages, QStringList{QStringLiteral("El fichero no tiene el formato correcto")});
    EXPECT_TRUE(completionShown);
    EXPECT_FALSE(QFileInfo::exists(window().sLibro));
}

// After a print run the hidden picture window is loaded; "&Cerrar" still
// ends the program at once.
TEST_F(ProgramTest, CerrarEndsTheProgramAfterAPrintRun)
{
    writeReturnsFile(sFileIn.toStdString(), norma19(3));
    QTest::mouseClick(window().image1(), Qt::LeftButton);
    runAndAcknowledge(window().cmdImprimir());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(completionShown);
    EXPECT_GT(QFileInfo(pdf).size(), 0) << "the receipts were printed";

    ui::FrmPrueba* frmPrueba = program->frmPrueba();
    ASSERT_NE(frmPrueba, nullptr);
    EXPECT_TRUE(frmPrueba->isLoaded());
    EXPECT_FALSE(frmPrueba->isVisible());
    EXPECT_EQ(frmPrueba->windowTitle(), QStringLiteral("FrmImagen"));
    EXPECT_FALSE(frmPrueba->imagen()->pixmap().isNull());
    // The window's client area, and the picture control at its top-left
    // corner at the picture's own size.
    EXPECT_EQ(frmPrueba->size(), ui::twipsSize(11205, 6435));
    EXPECT_EQ(frmPrueba->imagen()->geometry(), QRect(0, 0, 741, 424));

    EXPECT_TRUE(programEndsAfter([this] { QTest::mouseClick(window().command2(), Qt::LeftButton); }));
    EXPECT_FALSE(window().isVisible());
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
}

// The close box ends the program the same way, with the picture window loaded.
TEST_F(ProgramTest, TheCloseBoxEndsTheProgramAfterAPrintRun)
{
    writeReturnsFile(sFileIn.toStdString(), norma19(1));
    QTest::mouseClick(window().image1(), Qt::LeftButton);
    runAndAcknowledge(window().cmdImprimir());
    ASSERT_NE(program->frmPrueba(), nullptr);
    EXPECT_TRUE(programEndsAfter([this] { uitest::pressCloseBox(&window()); }));
    EXPECT_FALSE(window().isVisible());
}

// "&Cerrar" while a run is reading: the run stops at its next line, the
// workbook that was there stays as it was, no receipts are printed, no
// window opens, and the program ends. The returns file the run held is
// closed with the program.
class CerrarDuringARun : public ProgramTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(CerrarDuringARun, LeavesTheWorkbookAndPrinterUntouched)
{
    const bool conversion = GetParam();
    writeReturnsFile(sFileIn.toStdString(), norma19(2000));
    QTest::mouseClick(window().image1(), Qt::LeftButton);
    ASSERT_TRUE(writeBytes(window().sLibro, "el libro de ayer"));
    QPushButton* command = conversion ? window().cmdProcesar() : window().cmdImprimir();
    bool modalShown = false;
    uitest::OnNextModal watch([&modalShown](QWidget* modal) {
        modalShown = true;
        modal->close();
    });
    EXPECT_TRUE(programEndsAfter([this, command] {
        // The click on "&Cerrar" waits in the queue; the run's first letting
        // through of events hands it to the window.
        QMetaObject::invokeMethod(window().command2(), "click", Qt::QueuedConnection);
        command->click();
    }));
    EXPECT_FALSE(modalShown) << "neither a message nor the completion window";
    EXPECT_TRUE(window().cerrando());
    EXPECT_FALSE(window().isVisible());

    EXPECT_EQ(readBytes(window().sLibro), QByteArray("el libro de ayer"));
    EXPECT_FALSE(QFileInfo::exists(pdf));
    program.reset();
    EXPECT_EQ(returns::openfiles::openCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Runs, CerrarDuringARun, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Generar" : "Imprimir";
                         });

// A termination signal during a run ends the program as "&Cerrar" does: the
// run stops (a save in progress is given up), the old workbook stays, no
// temporary file is left and no message box holds the program up.
class SignalDuringARun : public ProgramTest, public ::testing::WithParamInterface<std::tuple<int, bool>>
{
};

TEST_P(SignalDuringARun, EndsTheProgramAndKeepsTheOldWorkbook)
{
    const auto [signalNumber, conversion] = GetParam();
    writeReturnsFile(sFileIn.toStdString(), norma19(2000));
    QTest::mouseClick(window().image1(), Qt::LeftButton);
    ASSERT_TRUE(writeBytes(window().sLibro, "el libro de ayer"));
    const ui::EndingSignals endingSignals([this] { window().close(); });
    ASSERT_TRUE(endingSignals.installed());
    QPushButton* command = conversion ? window().cmdProcesar() : window().cmdImprimir();
    QStringList boxes;
    uitest::OnNextModal watch([&boxes](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            boxes << box->text();
        modal->close();
    });
    EXPECT_TRUE(programEndsAfter([command, signal = signalNumber] {
        // The signal comes as the run lets events through the first time.
        QTimer::singleShot(0, [signal] { ::raise(signal); });
        command->click();
    })) << "the program did not end";
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(window().cerrando());
    EXPECT_FALSE(window().isVisible());
    QFile existing(window().sLibro);
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("el libro de ayer"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("DEVOL.Q19"), QStringLiteral("DEVOL.xls")}));
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringARun,
                         ::testing::Combine(::testing::Values(SIGTERM, SIGINT, SIGHUP), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<int, bool>>& info) {
                             const int number = std::get<0>(info.param);
                             const std::string name = number == SIGTERM  ? "SIGTERM"
                                                      : number == SIGINT ? "SIGINT"
                                                                         : "SIGHUP";
                             return name + (std::get<1>(info.param) ? "_Generar" : "_Imprimir");
                         });

// With a signal but no run, the program ends at once; with the signal gone,
// saves go on again.
TEST_F(ProgramTest, ASignalWithNoRunEndsTheProgram)
{
    {
        const ui::EndingSignals endingSignals([this] { window().close(); });
        ASSERT_TRUE(endingSignals.installed());
        EXPECT_TRUE(programEndsAfter([] { ::raise(SIGTERM); }));
        EXPECT_TRUE(window().cerrando());
    }
    writeReturnsFile(sFileIn.toStdString(), norma19(1));
    ui::Program again(ui::linkedRunParts(),
                      ui::Program::Options{[this](QWidget*, const QString&) { return sFileIn; }, printer.get(), {}});
    again.show();
    QTest::mouseClick(again.frmEntrada().image1(), Qt::LeftButton);
    uitest::OnNextModal acknowledge([](QWidget* modal) { modal->close(); });
    QTest::mouseClick(again.frmEntrada().cmdProcesar(), Qt::LeftButton);
    EXPECT_TRUE(QFileInfo::exists(again.frmEntrada().sLibro));
}

// `tolvan FILE`: the file is chosen as in the dialog; one that is not there
// is told when a run starts, as a file that vanished.
TEST_F(ProgramTest, AFileOnTheCommandLineIsChosenAsInTheDialog)
{
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    const QString relative = ui::ficheroDeArgumentos({QStringLiteral("tolvan"), QStringLiteral("DEVOL.Q19")});
    ASSERT_TRUE(QDir::setCurrent(saved));
    EXPECT_EQ(relative, sFileIn);
    EXPECT_TRUE(ui::ficheroDeArgumentos({QStringLiteral("tolvan")}).isEmpty());
    EXPECT_EQ(ui::ficheroDeArgumentos({QStringLiteral("tolvan"), QStringLiteral("/datos/DEVOL.TXT")}),
              QStringLiteral("/datos/DEVOL.TXT"));

    program.reset();
    writeReturnsFile(sFileIn.toStdString(), norma19(3));
    ui::Program::Options options;
    options.chooser = [](QWidget*, const QString&) { return QString(); };
    options.printer = printer.get();
    options.fichero = sFileIn;
    program = std::make_unique<ui::Program>(ui::linkedRunParts(), options);
    program->show();
    EXPECT_EQ(window().sFileIn, sFileIn);
    EXPECT_EQ(window().tbEntrada()->text(), sFileIn);
    EXPECT_EQ(window().sLibro, folder.filePath(QStringLiteral("DEVOL.xls")));
    EXPECT_EQ(window().tbSalida()->text(), window().sLibro);
    EXPECT_TRUE(window().cmdProcesar()->isEnabled());
    EXPECT_TRUE(window().cmdImprimir()->isEnabled());
    runAndAcknowledge(window().cmdProcesar());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(cellValue(spreadsheet::testing::readBack(window().sLibro), 0, "A7"), QStringLiteral("R3"));

    program.reset();
    options.fichero = folder.filePath(QStringLiteral("NOEXISTE.TXT"));
    program = std::make_unique<ui::Program>(ui::linkedRunParts(), options);
    program->show();
    EXPECT_EQ(window().tbEntrada()->text(), options.fichero);
    ASSERT_TRUE(window().cmdProcesar()->isEnabled());
    runAndAcknowledge(window().cmdProcesar());
    EXPECT_EQ(messages, QStringList{QStringLiteral("No se puede abrir el fichero de entrada")});
    EXPECT_TRUE(completionShown);
}

// The documents folder the save dialog starts in, for the time a test lives:
// the desktop's user folders as this user's settings name them.
class DocumentsFolder
{
public:
    DocumentsFolder()
    {
        m_savedConfig = qgetenv("XDG_CONFIG_HOME");
        QDir(m_config.path()).mkpath(QStringLiteral("Documentos"));
        writeBytes(m_config.filePath(QStringLiteral("user-dirs.dirs")),
                   "XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(path()).toStdString() + "\"\n");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    }
    ~DocumentsFolder()
    {
        if (m_savedConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_savedConfig);
    }
    QString path() const { return m_config.filePath(QStringLiteral("Documentos")); }

private:
    QTemporaryDir m_config;
    QByteArray m_savedConfig;
};

// A folder that refuses the workbook: the failure asks "¿Desea guardarlo en
// otra carpeta?"; Sí opens a save dialog in the documents folder with the
// workbook's name, and the path chosen there gets the workbook, which
// "Fichero Destino" then shows; No ends the run with the old file kept.
TEST_F(ProgramTest, AWorkbookTheFolderRefusesIsSavedWhereTheUserSays)
{
    const DocumentsFolder documents;
    const QString compartida = folder.filePath(QStringLiteral("compartida"));
    ASSERT_TRUE(QDir().mkpath(compartida));
    sFileIn = compartida + QStringLiteral("/DEVOL.Q19");
    writeReturnsFile(sFileIn.toStdString(), norma19(3));
    const QString sLibro = compartida + QStringLiteral("/DEVOL.xls");
    ASSERT_TRUE(writeBytes(sLibro, "el libro de ayer"));
    QTest::mouseClick(window().image1(), Qt::LeftButton);
    ASSERT_EQ(window().sLibro, sLibro);
    const ReadOnlyFolder readOnly(compartida);
    if (!readOnly.made())
        GTEST_SKIP() << "no read-only folder can be made here";

    // Answers the question with `answer`, then (on Sí) the save dialog with
    // `elegido`, then closes the completion window.
    struct Seen
    {
        QString question;
        QStringList buttons;
        QString dialogFolder;
        QString dialogName;
        QStringList warnings;
        bool completion = false;
    };
    const auto runAnswering = [this](QMessageBox::StandardButton answer, QStringList elegidos) {
        Seen seen;
        QString typed; // the name typed into the save dialog's showing at hand; none: cancel
        auto look = [&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                if (!box->text().contains(QStringLiteral("¿Desea guardarlo en otra carpeta?"))) {
                    // The dialog's own question before it replaces a file
                    // (answered yes, as a user sure of the choice), or a
                    // warning.
                    seen.warnings << box->text();
                    return;
                }
                seen.question = box->text();
                for (QAbstractButton* b : box->buttons())
                    seen.buttons << b->text();
            } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                if (seen.dialogFolder.isEmpty()) {
                    seen.dialogFolder = dialog->directory().absolutePath();
                    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                        seen.dialogName = name->text();
                }
                typed = elegidos.isEmpty() ? QString() : elegidos.takeFirst();
            } else if (qobject_cast<ui::FrmMsg*>(modal)) {
                seen.completion = true;
            }
        };
        auto close = [&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                if (!box->text().contains(QStringLiteral("¿Desea guardarlo en otra carpeta?")))
                    box->button(box->button(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok)->click();
                else
                    box->button(answer)->click();
            } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                if (typed.isNull()) {
                    dialog->reject();
                    return;
                }
                // Typed whole into the name box, as a user may.
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(name, nullptr);
                name->setText(typed);
                static_cast<QDialog*>(dialog)->accept();
            } else if (auto* msg = qobject_cast<ui::FrmMsg*>(modal)) {
                QTest::mouseClick(msg->cmdAceptar(), Qt::LeftButton);
            } else {
                modal->close();
            }
        };
        uitest::OnEveryModal watch(look, close);
        QTest::mouseClick(window().cmdProcesar(), Qt::LeftButton);
        return seen;
    };

    // No: the run ends as before, the old workbook kept.
    const Seen no = runAnswering(QMessageBox::No, {});
    EXPECT_TRUE(no.question.startsWith(QStringLiteral("No se puede guardar el libro de salida\n")))
        << no.question.toStdString();
    EXPECT_TRUE(no.question.endsWith(QStringLiteral("\n\n¿Desea guardarlo en otra carpeta?")))
        << no.question.toStdString();
    EXPECT_EQ(no.buttons.size(), 2);
    EXPECT_TRUE(no.buttons.contains(QStringLiteral("&Sí"))) << no.buttons.join(u' ').toStdString();
    EXPECT_TRUE(no.buttons.contains(QStringLiteral("&No"))) << no.buttons.join(u' ').toStdString();
    EXPECT_TRUE(no.dialogFolder.isEmpty()) << "no save dialog after No";
    EXPECT_TRUE(no.completion);
    EXPECT_EQ(window().tbSalida()->text(), sLibro);
    QFile old(sLibro);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("el libro de ayer"));

    // Sí: the dialog starts in the documents folder with the workbook's
    // name. The returns file itself is refused and the dialog shown again.
    const QString elegido = documents.path() + QStringLiteral("/DEVOL-enero.xls");
    returns::openfiles::closeAll();
    const Seen yes = runAnswering(QMessageBox::Yes, {sFileIn, elegido});
    ASSERT_FALSE(yes.warnings.isEmpty());
    EXPECT_EQ(yes.warnings.back(), QStringLiteral("El libro no puede guardarse sobre el fichero de devoluciones."));
    EXPECT_EQ(yes.question, no.question);
    EXPECT_EQ(yes.dialogFolder, documents.path());
    EXPECT_EQ(yes.dialogName, QStringLiteral("DEVOL.xls"));
    EXPECT_TRUE(yes.completion);
    EXPECT_EQ(window().tbSalida()->text(), elegido);
    EXPECT_EQ(window().sLibro, elegido);
    EXPECT_EQ(cellValue(spreadsheet::testing::readBack(elegido), 0, "A5"), QStringLiteral("R1"));
    QFile kept(sLibro);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("el libro de ayer"));
    EXPECT_TRUE(QFileInfo(sFileIn).size() > 0);
    QFile returnsFile(sFileIn);
    ASSERT_TRUE(returnsFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(returnsFile.readAll().startsWith("5190")) << "the returns file was replaced";
}

// With the print spooler taking connections but not answering (a stopped
// cupsd), the window keeps handling its events while a print run waits for
// it: "&Cerrar" ends the program at once, with no message box in the way.
TEST(ProgramWithSilentSpooler, CerrarEndsTheProgramWhileThePrintRunWaits)
{
    uitest::ensureApplication();
    QTemporaryDir folder;
    const QString sFileIn = folder.filePath(QStringLiteral("DEVOL.Q19"));
    writeReturnsFile(sFileIn.toStdString(), norma19(1));
    SilentSpooler silent;
    ASSERT_TRUE(silent.listening());
    const QByteArray savedServer = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", silent.path());
    cupsSetServer(silent.path().constData());

    QStringList shown;
    qint64 closedAfterMs = -1;
    {
        ui::Program::Options options; // the default printer, through the spooler
        options.chooser = [&sFileIn](QWidget*, const QString&) { return sFileIn; };
        ui::Program program(ui::linkedRunParts(), options);
        program.show();
        QApplication::processEvents();
        QTest::mouseClick(program.frmEntrada().image1(), Qt::LeftButton);
        uitest::OnNextModal watch([&shown](QWidget* modal) {
            shown << modal->objectName();
            modal->close();
        });
        QElapsedTimer clock;
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(500, [&] { QTest::mouseClick(program.frmEntrada().command2(), Qt::LeftButton); });
            clock.start();
            QTest::mouseClick(program.frmEntrada().cmdImprimir(), Qt::LeftButton);
            closedAfterMs = clock.elapsed();
        });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(30000);
        EXPECT_EQ(QApplication::exec(), 0) << "the program did not end";
        EXPECT_FALSE(program.frmEntrada().isVisible());
    }
    cupsSetServer(nullptr);
    if (savedServer.isNull()) {
        qunsetenv("CUPS_SERVER");
    } else {
        qputenv("CUPS_SERVER", savedServer);
    }
    EXPECT_GE(closedAfterMs, 400);
    EXPECT_LT(closedAfterMs, 2500) << "the run went on waiting for the spooler after \"&Cerrar\"";
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char(' ')).toStdString();
    returns::openfiles::closeAll();
}

// The real executable ignores the signal a write past the file size limit
// raises, which would end it without a word and leave its temporary files.
TEST(RealProgram, IgnoresTheFileSizeLimitSignal)
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(TOLVAN_BINARY_DIR "/ui/tolvan"), {});
    ASSERT_TRUE(program.waitForStarted(10000)) << program.errorString().toStdString();
    const QString status = QStringLiteral("/proc/%1/status").arg(program.processId());
    const unsigned long long bit = 1ULL << (SIGXFSZ - 1);
    bool ignored = false;
    QElapsedTimer waited;
    waited.start();
    // Ignored from the first line of main on; the window shows soon after.
    while (!ignored && waited.elapsed() < 10000 && program.state() == QProcess::Running) {
        QFile f(status);
        if (f.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : f.readAll().split('\n')) {
                if (line.startsWith("SigIgn:")) {
                    ignored = (line.mid(7).trimmed().toULongLong(nullptr, 16) & bit) != 0;
                }
            }
        }
        if (!ignored) {
            program.waitForFinished(100);
        }
    }
    program.kill();
    program.waitForFinished(10000);
    EXPECT_TRUE(ignored);
}

// The real executable ends by itself on SIGTERM, SIGINT and SIGHUP, as by
// "&Cerrar", rather than being killed by them.
TEST(RealProgram, EndsAsByCerrarOnATerminationSignal)
{
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(TOLVAN_BINARY_DIR "/ui/tolvan"), {});
        ASSERT_TRUE(program.waitForStarted(10000)) << program.errorString().toStdString();
        // The signal is sent once the program catches it, which it does from
        // before its window shows.
        const QString status = QStringLiteral("/proc/%1/status").arg(program.processId());
        const unsigned long long bit = 1ULL << (signalNumber - 1);
        bool caught = false;
        QElapsedTimer waited;
        waited.start();
        while (!caught && waited.elapsed() < 10000 && program.state() == QProcess::Running) {
            QFile f(status);
            if (f.open(QIODevice::ReadOnly)) {
                for (const QByteArray& line : f.readAll().split('\n')) {
                    if (line.startsWith("SigCgt:"))
                        caught = (line.mid(7).trimmed().toULongLong(nullptr, 16) & bit) != 0;
                }
            }
            if (!caught)
                program.waitForFinished(50);
        }
        ASSERT_TRUE(caught) << "the program never caught the signal";
        ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), signalNumber), 0);
        const bool ended = program.waitForFinished(10000);
        if (!ended) {
            program.kill();
            program.waitForFinished(10000);
        }
        EXPECT_TRUE(ended) << "the program did not end within ten seconds";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "killed by the signal";
        EXPECT_EQ(program.exitCode(), 0);
    }
}

} // namespace
