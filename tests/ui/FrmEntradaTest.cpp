#include "UiTestSupport.h"

#include "core/UserMessages.h"
#include "core/Version.h"
#include "ui/ClickablePicture.h"
#include "ui/FrmAcercade.h"
#include "ui/FrmEntrada.h"
#include "ui/FrmMsg.h"
#include "ui/MessageBoxes.h"
#include "ui/WindowEventPump.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include "tests/support/ReadOnlyFolder.h"
#include "ui/CajaComun.h"
#include <QFontInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using ui::FrmEntrada;

// What the window looked like at one moment of a run.
struct Seen
{
    bool waitCursor = false;
    bool busyLabelVisible = false;
    QString busyLabelText;
};

Seen look(const FrmEntrada& window)
{
    Seen seen;
    const QCursor* cursor = QApplication::overrideCursor();
    seen.waitCursor = cursor && cursor->shape() == Qt::WaitCursor;
    seen.busyLabelVisible = window.label1()->isVisible();
    seen.busyLabelText = window.label1()->text();
    return seen;
}

// A main window with recording runs, a scripted file dialog and a modal
// shower that records the windows shown instead of waiting for a user.
class FrmEntradaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        uitest::ensureApplication();
        ui::Runs runs;
        runs.generarLibro = [this](const QString& in, const QString& libro) {
            generarCalls.push_back({in, libro});
            duringRun.push_back(look(*window));
            if (duringGenerar)
                duringGenerar();
        };
        runs.imprimirRecibos = [this](const QString& in) {
            imprimirCalls.push_back(in);
            duringRun.push_back(look(*window));
            if (duringImprimir)
                duringImprimir();
        };
        window = std::make_unique<FrmEntrada>(std::move(runs), [this](QWidget*, const QString& carpeta) {
            ++dialogShown;
            startFolders.push_back(carpeta);
            return chooserAnswers.empty() ? QString() : chooserAnswers.at(dialogShown - 1);
        });
        window->setModalShower([this](QDialog& shown) {
            if (auto* msg = qobject_cast<ui::FrmMsg*>(&shown)) {
                completionTexts.push_back(msg->labProcTerminado()->text());
                atCompletion.push_back(look(*window));
            } else if (qobject_cast<ui::FrmAcercade*>(&shown)) {
                ++aboutShown;
            }
        });
        ASSERT_TRUE(uitest::showActive(window.get()));
    }

    void TearDown() override
    {
        window.reset();
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }

    void choose(const QString& path)
    {
        chooserAnswers.push_back(path);
        QTest::mouseClick(window->image1(), Qt::LeftButton);
    }

    std::unique_ptr<FrmEntrada> window;
    std::vector<QString> chooserAnswers; // one per showing; null = cancel
    int dialogShown = 0;
    std::vector<QString> startFolders; // the folder each showing started in
    std::vector<std::pair<QString, QString>> generarCalls;
    std::vector<QString> imprimirCalls;
    std::function<void()> duringGenerar;
    std::function<void()> duringImprimir;
    std::vector<Seen> duringRun;
    std::vector<QString> completionTexts;
    std::vector<Seen> atCompletion;
    int aboutShown = 0;
};

TEST_F(FrmEntradaTest, StartsWithNothingChosenAndTheFocusOnCerrar)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tolvan - Ver " TOLVAN_VERSION " "));
    EXPECT_EQ(QApplication::focusWidget(), window->command2());
    EXPECT_FALSE(window->cmdProcesar()->isEnabled());
    EXPECT_FALSE(window->cmdImprimir()->isEnabled());
    EXPECT_TRUE(window->command2()->isEnabled());
    EXPECT_FALSE(window->label1()->isVisible());
    EXPECT_TRUE(window->sFileIn.isEmpty());
    EXPECT_TRUE(window->sLibro.isEmpty());

    // Neither text box takes typing; tbSalida does not even take the focus.
    window->tbEntrada()->setFocus();
    QTest::keyClicks(window->tbEntrada(), QStringLiteral("/tmp/x"));
    QTest::keyClick(window->tbEntrada(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(window->tbEntrada()->text().isEmpty());
    EXPECT_TRUE(window->tbSalida()->text().isEmpty());
    EXPECT_FALSE(window->tbSalida()->isEnabled());
    EXPECT_EQ(window->tbSalida()->focusPolicy(), Qt::NoFocus);

    // The run commands cannot be chosen, by mouse or by access key.
    QTest::mouseClick(window->cmdProcesar(), Qt::LeftButton);
    QTest::keyClick(window.get(), Qt::Key_G, Qt::AltModifier);
    QTest::keyClick(window.get(), Qt::Key_I, Qt::AltModifier);
    QTest::qWait(300);
    EXPECT_TRUE(generarCalls.empty());
    EXPECT_TRUE(imprimirCalls.empty());
    EXPECT_TRUE(completionTexts.empty());
}

// The layout in twips comes out in pixels at the screen's density, and the
// fonts are found under their names or their stand-ins.
TEST_F(FrmEntradaTest, IsLaidOutInTwipsWithItsFonts)
{
    const double perTwip = window->logicalDpiY() / 1440.0;
    auto px = [perTwip](int twips) { return qRound(twips * perTwip); };
    EXPECT_EQ(window->centralWidget()->size(), QSize(px(6000), px(3645)));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->command2()->geometry(), QRect(px(4800), px(3240), px(1095), px(375)));
    EXPECT_EQ(window->tbSalida()->parentWidget(), window->frame2());
    EXPECT_EQ(window->tbSalida()->geometry(), QRect(px(120), px(360), px(5415), px(405)));
    EXPECT_EQ(window->image1()->parentWidget(), window->frame1());
    EXPECT_EQ(window->image2()->pixmap().size(), QSize(190, 30));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

    const QStringList sansStandIns = {"MS Sans Serif", "Liberation Sans", "DejaVu Sans"};
    EXPECT_TRUE(sansStandIns.contains(QFontInfo(window->tbEntrada()->font()).family()))
        << QFontInfo(window->tbEntrada()->font()).family().toStdString();
    EXPECT_TRUE(QStringList({"Comic Sans MS", "Comic Neue"}).contains(QFontInfo(window->label1()->font()).family()))
        << QFontInfo(window->label1()->font()).family().toStdString();
    EXPECT_EQ(window->frame1()->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(window->label1()->palette().color(QPalette::WindowText), QColor(0, 0, 255));
}

TEST_F(FrmEntradaTest, ChoosingAFileSetsBothPathsAndEnablesTheRuns)
{
    choose(QStringLiteral("/datos/DEVOL.Q19.TXT"));
    EXPECT_EQ(dialogShown, 1);
    EXPECT_EQ(window->sFileIn, QStringLiteral("/datos/DEVOL.Q19.TXT"));
    EXPECT_EQ(window->sLibro, QStringLiteral("/datos/DEVOL.xls"));
    EXPECT_EQ(window->tbEntrada()->text(), window->sFileIn);
    EXPECT_EQ(window->tbSalida()->text(), window->sLibro);
    EXPECT_TRUE(window->cmdProcesar()->isEnabled());
    EXPECT_TRUE(window->cmdImprimir()->isEnabled());

    // The focus order: the open-folder picture, "&Generar", "&Cerrar",
    // tbEntrada, "&Imprimir Recibos".
    window->cmdProcesar()->setFocus();
    const QWidget* expected[] = {window->command2(), window->tbEntrada(), window->cmdImprimir(), window->image1(),
                                 window->cmdProcesar()};
    for (const QWidget* next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }

    // Another choice replaces both paths.
    choose(QStringLiteral("/otros/R.XLS"));
    EXPECT_EQ(window->sFileIn, QStringLiteral("/otros/R.XLS"));
    EXPECT_EQ(window->sLibro, QStringLiteral("/otros/1R.xls"));
    EXPECT_EQ(window->tbSalida()->text(), QStringLiteral("/otros/1R.xls"));
}

TEST_F(FrmEntradaTest, ACancelledDialogChangesNothing)
{
    choose(QString()); // cancelled before any choice
    EXPECT_EQ(dialogShown, 1);
    EXPECT_TRUE(window->tbEntrada()->text().isEmpty());
    EXPECT_TRUE(window->tbSalida()->text().isEmpty());
    EXPECT_TRUE(window->sFileIn.isEmpty());
    EXPECT_FALSE(window->cmdProcesar()->isEnabled());
    EXPECT_FALSE(window->cmdImprimir()->isEnabled());

    choose(QStringLiteral("/datos/DEVOL"));
    choose(QString()); // cancelled after one
    EXPECT_EQ(dialogShown, 3);
    EXPECT_EQ(window->sFileIn, QStringLiteral("/datos/DEVOL"));
    EXPECT_EQ(window->sLibro, QStringLiteral("/datos/DEVOL.xls"));
    EXPECT_EQ(window->tbEntrada()->text(), QStringLiteral("/datos/DEVOL"));
    EXPECT_EQ(window->tbSalida()->text(), QStringLiteral("/datos/DEVOL.xls"));
    EXPECT_TRUE(window->cmdProcesar()->isEnabled());
}

// Each command: its busy message and wait pointer during the run, both gone
// when the completion window opens, and the run given the chosen paths.
TEST_F(FrmEntradaTest, EachRunIsFramedByTheBusyStateAndFollowedByTheCompletionWindow)
{
    choose(QStringLiteral("/datos/DEVOL.TXT"));
    struct Command
    {
        QPushButton* button;
        Qt::Key accessKey;
        const char* busy;
    };
    const Command commands[] = {
        {window->cmdProcesar(), Qt::Key_unknown, ui::kProcesando},
        {window->cmdImprimir(), Qt::Key_unknown, ui::kImprimiendo},
        {nullptr, Qt::Key_G, ui::kProcesando},
        {nullptr, Qt::Key_I, ui::kImprimiendo},
        {window->cmdImprimir(), Qt::Key_unknown, ui::kImprimiendo},
    };
    size_t runs = 0;
    for (const Command& c : commands) {
        if (c.button)
            QTest::mouseClick(c.button, Qt::LeftButton);
        else
            QTest::keyClick(window.get(), c.accessKey, Qt::AltModifier);
        ++runs;
        ASSERT_TRUE(uitest::waitFor(std::string("the completion window after ") + c.busy,
                                    [&] { return completionTexts.size() >= runs; }));
        ASSERT_EQ(duringRun.size(), runs) << c.busy;
        EXPECT_TRUE(duringRun.back().waitCursor) << c.busy;
        EXPECT_TRUE(duringRun.back().busyLabelVisible) << c.busy;
        EXPECT_EQ(duringRun.back().busyLabelText, QString::fromUtf8(c.busy));
        ASSERT_EQ(completionTexts.size(), runs) << c.busy;
        EXPECT_EQ(completionTexts.back(), QStringLiteral("Proceso terminado"));
        EXPECT_FALSE(atCompletion.back().waitCursor) << c.busy;
        EXPECT_FALSE(atCompletion.back().busyLabelVisible) << c.busy;
        // The label keeps the last busy message while hidden.
        EXPECT_EQ(window->label1()->text(), QString::fromUtf8(c.busy));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    ASSERT_EQ(generarCalls.size(), 2u);
    EXPECT_EQ(generarCalls[0].first, QStringLiteral("/datos/DEVOL.TXT"));
    EXPECT_EQ(generarCalls[0].second, QStringLiteral("/datos/DEVOL.xls"));
    ASSERT_EQ(imprimirCalls.size(), 3u);
    EXPECT_EQ(imprimirCalls[0], QStringLiteral("/datos/DEVOL.TXT"));
    EXPECT_TRUE(window->cmdProcesar()->isEnabled());
    EXPECT_TRUE(window->cmdImprimir()->isEnabled());
}

// The keyboard presses the focused command with Enter (the main key or the
// keypad's) as with Space; Enter elsewhere, with a modifier or held down
// presses nothing more.
TEST_F(FrmEntradaTest, EnterAndSpacePressTheFocusedCommand)
{
    choose(QStringLiteral("/datos/DEVOL.TXT"));
    struct Press
    {
        QPushButton* button;
        Qt::Key key;
        std::size_t generar, imprimir; // the runs made so far
    };
    const Press presses[] = {
        {window->cmdProcesar(), Qt::Key_Return, 1, 0}, {window->cmdProcesar(), Qt::Key_Space, 2, 0},
        {window->cmdImprimir(), Qt::Key_Enter, 2, 1},  {window->cmdImprimir(), Qt::Key_Return, 2, 2},
        {window->cmdImprimir(), Qt::Key_Space, 2, 3},
    };
    for (const Press& p : presses) {
        p.button->setFocus();
        QTest::keyClick(p.button, p.key, p.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        ASSERT_TRUE(uitest::waitFor("the completion window after " + p.button->objectName().toStdString(),
                                    [&] { return completionTexts.size() >= p.generar + p.imprimir; }));
        EXPECT_EQ(generarCalls.size(), p.generar) << p.button->objectName().toStdString() << " " << p.key;
        EXPECT_EQ(imprimirCalls.size(), p.imprimir) << p.button->objectName().toStdString() << " " << p.key;
    }
    const std::size_t runs = completionTexts.size();
    EXPECT_EQ(runs, 5u);
    window->tbEntrada()->setFocus();
    QTest::keyClick(window->tbEntrada(), Qt::Key_Return);
    window->cmdProcesar()->setFocus();
    QTest::keyClick(window->cmdProcesar(), Qt::Key_Return, Qt::ControlModifier);
    QTest::keyEvent(QTest::Press, window->cmdProcesar(), Qt::Key_Return, Qt::NoModifier, -1);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(window->cmdProcesar(), &repeat);
    QTest::qWait(100);
    EXPECT_EQ(completionTexts.size(), runs + 1);
    EXPECT_EQ(generarCalls.size(), 3u);

    // Enter on "&Cerrar" ends the program's window.
    window->command2()->setFocus();
    QTest::keyClick(window->command2(), Qt::Key_Return);
    EXPECT_FALSE(window->isVisible());
}

// A run that told the user of a failure, and one that ended by a failure it
// did not handle: the busy state lasts while the message is open, and the
// completion window follows both.
TEST_F(FrmEntradaTest, TheCompletionWindowFollowsARunThatFailed)
{
    choose(QStringLiteral("/datos/NOEXISTE.TXT"));
    ui::MessageBoxes messages(window.get());
    std::vector<Seen> duringMessage;
    duringGenerar = [&] {
        uitest::OnNextModal closeIt([&](QWidget*) { duringMessage.push_back(look(*window)); },
                                    [](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });
        messages.showMessage(QStringLiteral("No se puede abrir el fichero de entrada"), MessageIcon::Critical);
        EXPECT_TRUE(closeIt.closed());
    };
    QTest::mouseClick(window->cmdProcesar(), Qt::LeftButton);
    ASSERT_EQ(duringMessage.size(), 1u);
    EXPECT_TRUE(duringMessage[0].waitCursor);
    EXPECT_TRUE(duringMessage[0].busyLabelVisible);
    ASSERT_EQ(completionTexts.size(), 1u);
    EXPECT_EQ(completionTexts[0], QStringLiteral("Proceso terminado"));

    duringImprimir = [] { throw std::runtime_error("the printer went away"); };
    QTest::mouseClick(window->cmdImprimir(), Qt::LeftButton);
    ASSERT_EQ(completionTexts.size(), 2u);
    EXPECT_FALSE(atCompletion.back().waitCursor);
    EXPECT_FALSE(atCompletion.back().busyLabelVisible);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(window->label1()->isVisible());
}

// While a run lets events through, the commands, the folder picture and the
// menu entry do nothing; the run is not entered a second time.
TEST_F(FrmEntradaTest, ARunIsNotEnteredAgainWhileItRuns)
{
    choose(QStringLiteral("/datos/DEVOL.TXT"));
    int depth = 0;
    auto clickEverything = [this, &depth] {
        if (++depth > 1) // a second entry: clicking again would nest without end
            return;
        QTest::mouseClick(window->cmdProcesar(), Qt::LeftButton);
        QTest::mouseClick(window->cmdImprimir(), Qt::LeftButton);
        QTest::mouseClick(window->image1(), Qt::LeftButton);
        window->mnuAcerca()->trigger();
        QApplication::processEvents();
        --depth;
    };
    duringGenerar = clickEverything;
    duringImprimir = clickEverything;
    QTest::mouseClick(window->cmdProcesar(), Qt::LeftButton);
    QTest::mouseClick(window->cmdImprimir(), Qt::LeftButton);
    EXPECT_EQ(generarCalls.size(), 1u);
    EXPECT_EQ(imprimirCalls.size(), 1u);
    EXPECT_EQ(dialogShown, 1);
    EXPECT_EQ(aboutShown, 0);
    EXPECT_EQ(completionTexts.size(), 2u);
    EXPECT_TRUE(window->cmdProcesar()->isEnabled());

    // Afterwards everything answers again.
    window->mnuAcerca()->trigger();
    EXPECT_EQ(aboutShown, 1);
}

// "&Cerrar" or the close box during a run: the pump says stop at the line
// during which the user asked, the window goes, and no completion window opens.
enum class Way { Cerrar, AccessKey, CloseBox };

std::string wayName(const ::testing::TestParamInfo<Way>& info)
{
    switch (info.param) {
    case Way::Cerrar:
        return "Cerrar";
    case Way::AccessKey:
        return "AltC";
    case Way::CloseBox:
        break;
    }
    return "CloseBox";
}

class EndingDuringARun : public FrmEntradaTest, public ::testing::WithParamInterface<Way>
{
};

TEST_P(EndingDuringARun, StopsTheRunAtItsNextLine)
{
    choose(QStringLiteral("/datos/DEVOL.TXT"));
    ui::WindowEventPump pump([this] { return window->cerrando(); });
    int linesRead = 0;
    int askedAt = 0; // the line during which the window learnt of the request
    bool stopped = false;
    duringGenerar = [&] {
        for (int line = 1; line <= 2000; ++line) {
            ++linesRead;
            QThread::msleep(1);
            if (line == 3) {
                if (GetParam() == Way::Cerrar)
                    QMetaObject::invokeMethod(window->command2(), "click", Qt::QueuedConnection);
                else if (GetParam() == Way::AccessKey)
                    QTest::keyClick(window.get(), Qt::Key_C, Qt::AltModifier);
                else
                    uitest::pressCloseBox(window.get());
            }
            const bool goOn = pump.processEvents();
            if (window->cerrando() && askedAt == 0)
                askedAt = line;
            if (!goOn) {
                stopped = true;
                return;
            }
        }
    };
    QTest::mouseClick(window->cmdProcesar(), Qt::LeftButton);
    EXPECT_TRUE(stopped);
    EXPECT_GE(askedAt, 3);
    // Lines take a millisecond each and events are handled every 10 ms: the
    // request is seen within a few handlings, well before the file ends.
    EXPECT_LT(askedAt, 500);
    EXPECT_EQ(linesRead, askedAt);
    EXPECT_TRUE(window->cerrando());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(completionTexts.empty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Nothing more starts once the program is ending.
    window->generar();
    EXPECT_EQ(generarCalls.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Ways, EndingDuringARun, ::testing::Values(Way::Cerrar, Way::AccessKey, Way::CloseBox),
                         wayName);

// The about window opens from the menu entry itself, before any file was
// chosen and any number of times, each time anew with the same content, and
// closes by "&Cerrar" and by its close box alike.
TEST_F(FrmEntradaTest, TheAboutWindowOpensAnyNumberOfTimes)
{
    window->setModalShower([](QDialog& shown) { shown.exec(); });
    std::vector<QStringList> seen;
    auto record = [&seen](QWidget* modal) {
        auto* about = qobject_cast<ui::FrmAcercade*>(modal);
        ASSERT_NE(about, nullptr);
        seen.push_back(
            {about->windowTitle(), about->label1()->text(), about->label4()->text(), about->cmdAceptar()->text()});
    };
    {
        uitest::OnNextModal closeByButton(record, [](QWidget* modal) {
            QTest::mouseClick(static_cast<ui::FrmAcercade*>(modal)->cmdAceptar(), Qt::LeftButton);
        });
        // A click on the menu bar's entry opens it: there is no submenu.
        QMenuBar* bar = window->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(window->mnuAcerca()).center());
        EXPECT_TRUE(closeByButton.closed());
    }
    {
        uitest::OnNextModal closeByBox(record, [](QWidget* modal) { uitest::pressCloseBox(modal); });
        window->mnuAcerca()->trigger();
        EXPECT_TRUE(closeByBox.closed());
    }
    {
        uitest::OnNextModal closeByKey(record,
                                       [](QWidget* modal) { QTest::keyClick(modal, Qt::Key_C, Qt::AltModifier); });
        window->mnuAcerca()->trigger();
        EXPECT_TRUE(closeByKey.closed());
    }
    ASSERT_EQ(seen.size(), 3u);
    const QStringList expected = {"Acerca de ...", "Tolvan",
                                  QString::fromUtf8("Versión:" TOLVAN_VERSION " - " TOLVAN_VERSION_DATE), "&Cerrar"};
    for (const QStringList& s : seen)
        EXPECT_EQ(s, expected);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(window->isVisible());
}

// The open-folder picture is reached with Tab, shows that it has the focus,
// and Space or Enter on it opens the dialog as a click does; Ctrl+O opens it
// from anywhere in the window.
TEST_F(FrmEntradaTest, TheKeyboardOpensTheFileDialog)
{
    EXPECT_EQ(window->image1()->toolTip(), QStringLiteral("Abrir fichero de devoluciones (Ctrl+O)"));
    const QImage unfocused = window->image1()->grab().toImage();
    window->cmdImprimir()->setEnabled(true);
    window->cmdImprimir()->setFocus();
    QTest::keyClick(window->cmdImprimir(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), window->image1());
    // The focus is drawn on the picture: it looks different from before.
    EXPECT_NE(window->image1()->grab().toImage(), unfocused);

    struct Key
    {
        const char* name;
        QWidget* target;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Key keys[] = {
        {"Space", window->image1(), Qt::Key_Space, Qt::NoModifier},
        {"Enter", window->image1(), Qt::Key_Return, Qt::NoModifier},
        {"keypad Enter", window->image1(), Qt::Key_Enter, Qt::KeypadModifier},
        {"Ctrl+O on the picture", window->image1(), Qt::Key_O, Qt::ControlModifier},
        {"Ctrl+O on Cerrar", window->command2(), Qt::Key_O, Qt::ControlModifier},
        {"Ctrl+O on tbEntrada", window->tbEntrada(), Qt::Key_O, Qt::ControlModifier},
    };
    int shown = 0;
    for (const Key& k : keys) {
        SCOPED_TRACE(k.name);
        k.target->setFocus();
        chooserAnswers.push_back(QStringLiteral("/datos/%1.TXT").arg(++shown));
        QTest::keyClick(k.target, k.key, k.modifiers);
        EXPECT_EQ(dialogShown, shown);
        EXPECT_EQ(window->sFileIn, QStringLiteral("/datos/%1.TXT").arg(shown));
    }
    // Other keys on the picture open nothing.
    window->image1()->setFocus();
    QTest::keyClick(window->image1(), Qt::Key_A);
    QTest::keyClick(window->image1(), Qt::Key_Space, Qt::AltModifier);
    EXPECT_EQ(dialogShown, shown);
}

// The dialog starts where the program is when the user may write there, and
// from then on in the folder of the file chosen last, however it was chosen.
TEST_F(FrmEntradaTest, TheDialogStartsInTheFolderOfTheLastChoice)
{
    choose(QString());
    ASSERT_EQ(startFolders.size(), 1u);
    EXPECT_EQ(startFolders[0], QCoreApplication::applicationDirPath());
    choose(QStringLiteral("/datos/banco/DEVOL.TXT"));
    choose(QString()); // cancelled: the last choice stays in force
    choose(QString());
    window->usarFichero(QStringLiteral("/otros/R.XLS"));
    choose(QString());
    ASSERT_EQ(startFolders.size(), 5u);
    EXPECT_EQ(startFolders[1], QCoreApplication::applicationDirPath());
    EXPECT_EQ(startFolders[2], QStringLiteral("/datos/banco"));
    EXPECT_EQ(startFolders[3], QStringLiteral("/datos/banco"));
    EXPECT_EQ(startFolders[4], QStringLiteral("/otros"));
}

// A file dropped onto the window is chosen as in the dialog (the first of
// several); a folder is refused, without a message.
TEST_F(FrmEntradaTest, ADroppedFileIsChosenAndAFolderIsNot)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("carpeta")));
    const QString first = dir.filePath(QStringLiteral("DEVOL.Q19"));
    const QString second = dir.filePath(QStringLiteral("OTRO.TXT"));
    const QString folder = dir.filePath(QStringLiteral("carpeta"));

    // Delivers a drag and a drop of `paths` over the window's centre; says
    // whether the window took the drag and the drop.
    const auto drop = [this](const QStringList& paths) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls.push_back(QUrl::fromLocalFile(p));
        data.setUrls(urls);
        const QPoint at = window->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &enter);
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &dropped);
        return std::pair{enter.isAccepted(), dropped.isAccepted()};
    };

    ASSERT_TRUE(window->acceptDrops());
    // A folder, first or alone: nothing changes and nothing is shown.
    uitest::OnNextModal noMessage([](QWidget* modal) { modal->close(); });
    for (const QStringList& paths : {QStringList{folder}, QStringList{folder, first}}) {
        EXPECT_EQ(drop(paths), std::pair(false, false));
        EXPECT_TRUE(window->sFileIn.isEmpty());
        EXPECT_FALSE(window->cmdProcesar()->isEnabled());
    }
    QTest::qWait(50);
    EXPECT_FALSE(noMessage.acted());

    EXPECT_EQ(drop({first, second}), std::pair(true, true));
    EXPECT_EQ(window->sFileIn, first);
    EXPECT_EQ(window->tbEntrada()->text(), first);
    EXPECT_EQ(window->sLibro, dir.filePath(QStringLiteral("DEVOL.xls")));
    EXPECT_EQ(window->tbSalida()->text(), window->sLibro);
    EXPECT_TRUE(window->cmdProcesar()->isEnabled());
    EXPECT_TRUE(window->cmdImprimir()->isEnabled());
    EXPECT_EQ(dialogShown, 0);

    // The next dialog starts where the dropped file is.
    choose(QString());
    ASSERT_EQ(startFolders.size(), 1u);
    EXPECT_EQ(startFolders[0], dir.path());
}

// The first time, the program's folder when it can be written, else the
// download folder when there is one, else the home folder.
TEST(CajaComunStart, TheFirstFolderIsTheProgramsDownloadsOrHome)
{
    uitest::ensureApplication();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString programa = dir.filePath(QStringLiteral("programa"));
    const QString soloLectura = dir.filePath(QStringLiteral("bin"));
    const QString descargas = dir.filePath(QStringLiteral("Descargas"));
    for (const QString& folder : {programa, soloLectura, descargas})
        ASSERT_TRUE(QDir().mkpath(folder));
    // A folder the user cannot write to, as /usr/bin.
    const ReadOnlyFolder readOnly(soloLectura);
    if (!readOnly.made())
        GTEST_SKIP() << "no read-only folder can be made here";

    const QString missing = dir.filePath(QStringLiteral("no-existe"));
    struct Case
    {
        const char* what;
        QString ultimo;
        QString programa;
        QString descargas;
        QString expected;
    };
    const Case cases[] = {
        {"writable program folder", {}, programa, descargas, programa},
        {"read-only program folder", {}, soloLectura, descargas, descargas},
        {"no download folder", {}, soloLectura, missing, QDir::homePath()},
        {"no download folder known", {}, soloLectura, {}, QDir::homePath()},
        {"last choice", dir.filePath(QStringLiteral("banco/DEVOL.TXT")), programa, descargas,
         dir.filePath(QStringLiteral("banco"))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::carpetaInicial(c.ultimo, c.programa, c.descargas), c.expected) << c.what;
    }
}

} // namespace
