#include "UiTestSupport.h"
#include "tests/support/Files.h"

#include "returns/OpenFiles.h"
#include "resources/Pictures.h"
#include "ui/CajaComun.h"
#include "ui/FrmAcercade.h"
#include "ui/FrmMsg.h"
#include "ui/Look.h"
#include "ui/MessageBoxes.h"
#include "ui/WindowEventPump.h"

#include <chrono>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFrame>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

class DialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        uitest::ensureApplication();
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override { returns::openfiles::closeAll(); }

    // Opens a file on the program's table as a run leaves it.
    void leaveAFileOpen()
    {
        const QString path = folder.filePath(QStringLiteral("DEVOL.TXT"));
        ASSERT_TRUE(writeBytes(path, "0280\r\n"));
        ASSERT_TRUE(returns::openfiles::open(returns::openfiles::freeFile(), path));
        ASSERT_EQ(returns::openfiles::openCount(), 1);
    }

    QTemporaryDir folder;
};

// frmMsg closes the files the runs left open, by "&Aceptar", by Alt+A and by
// its close box, and not before: while it is shown they are still open.
TEST_F(DialogsTest, TheCompletionWindowClosesTheOpenFilesWhenItCloses)
{
    const std::pair<const char*, std::function<void(ui::FrmMsg*)>> ways[] = {
        {"&Aceptar", [](ui::FrmMsg* w) { QTest::mouseClick(w->cmdAceptar(), Qt::LeftButton); }},
        {"Alt+A", [](ui::FrmMsg* w) { QTest::keyClick(w, Qt::Key_A, Qt::AltModifier); }},
        {"Enter", [](ui::FrmMsg* w) { QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Return); }},
        {"close box", [](ui::FrmMsg* w) { uitest::pressCloseBox(w); }},
    };
    for (const auto& way : ways) {
        const std::function<void(ui::FrmMsg*)>& close = way.second;
        SCOPED_TRACE(way.first);
        leaveAFileOpen();
        int openWhileShown = -1;
        QString text;
        const QWidget* focused = nullptr;
        bool stillShownAfterEscape = false;
        {
            ui::FrmMsg frmMsg;
            uitest::OnNextModal act(
                [&](QWidget* modal) {
                    auto* w = qobject_cast<ui::FrmMsg*>(modal);
                    ASSERT_NE(w, nullptr);
                    openWhileShown = returns::openfiles::openCount();
                    text = w->labProcTerminado()->text();
                    focused = QApplication::focusWidget();
                    QTest::keyClick(w, Qt::Key_Escape); // not one of its ways to close
                    stillShownAfterEscape = w->isVisible() && returns::openfiles::openCount() == 1;
                },
                [&](QWidget* modal) { close(static_cast<ui::FrmMsg*>(modal)); });
            EXPECT_EQ(frmMsg.windowTitle(), QStringLiteral("Tolvan"));
            frmMsg.exec();
            EXPECT_TRUE(act.closed());
            EXPECT_EQ(focused, frmMsg.cmdAceptar());
        }
        EXPECT_EQ(openWhileShown, 1);
        EXPECT_TRUE(stillShownAfterEscape);
        EXPECT_EQ(text, QStringLiteral("Proceso terminado"));
        EXPECT_EQ(returns::openfiles::openCount(), 0);
    }
}

// With no file open, closing the window closes nothing and shows nothing.
TEST_F(DialogsTest, TheCompletionWindowClosesQuietlyWithNothingOpen)
{
    ui::FrmMsg frmMsg;
    uitest::OnNextModal act([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_A, Qt::AltModifier); });
    EXPECT_EQ(frmMsg.exec(), QDialog::Accepted);
    EXPECT_TRUE(act.closed());
    EXPECT_EQ(returns::openfiles::openCount(), 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(DialogsTest, TheAboutWindowHasItsPanelBannerAndLabels)
{
    ui::FrmAcercade about;
    about.show();
    QApplication::processEvents();
    // The panel runs past the window's right and bottom edges.
    EXPECT_GT(about.panel()->geometry().right(), about.rect().right());
    EXPECT_GT(about.panel()->geometry().bottom(), about.rect().bottom());
    EXPECT_EQ(about.panel()->palette().color(QPalette::Window), QColor(192, 192, 192));
    // The banner is stretched to its box.
    EXPECT_TRUE(about.image1()->hasScaledContents());
    EXPECT_EQ(about.image1()->pixmap().size(), QSize(485, 204));
    // The labels take the size of their captions.
    for (QLabel* label : {about.label1(), about.label4()}) {
        const QSize text = label->fontMetrics().size(Qt::TextSingleLine, label->text());
        EXPECT_GE(label->width(), text.width()) << label->text().toStdString();
        EXPECT_LE(label->width(), text.width() + 4) << label->text().toStdString();
    }
    EXPECT_EQ(about.label4()->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_TRUE(about.label1()->font().bold());
    // Focus order: the panel, then "&Cerrar".
    EXPECT_EQ(about.focusWidget(), about.panel());
    QTest::keyClick(about.panel(), Qt::Key_Tab);
    EXPECT_EQ(about.focusWidget(), about.cmdAceptar());
}

// Enter closes the about window only while "&Cerrar" has the focus.
TEST_F(DialogsTest, EnterOnTheAboutWindowsCerrarClosesIt)
{
    ui::FrmAcercade about;
    about.show();
    QApplication::processEvents();
    ASSERT_EQ(about.focusWidget(), about.panel());
    QTest::keyClick(about.panel(), Qt::Key_Return);
    QTest::keyClick(about.panel(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(about.isVisible());
    about.cmdAceptar()->setFocus();
    QTest::keyClick(about.cmdAceptar(), Qt::Key_Return);
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

// The runs' messages: caption "Tolvan", OK alone, the icon of their kind.
TEST_F(DialogsTest, MessageBoxesCarryTheTitleAnOkButtonAndTheirIcon)
{
    const std::pair<MessageIcon, QMessageBox::Icon> kinds[] = {
        {MessageIcon::Critical, QMessageBox::Critical},
        {MessageIcon::Information, QMessageBox::Information},
        {MessageIcon::None, QMessageBox::NoIcon},
    };
    ui::MessageBoxes messages;
    for (const auto& [kind, icon] : kinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        QString title, text;
        QMessageBox::Icon shownIcon = QMessageBox::Warning;
        QList<QAbstractButton*> buttons;
        QString okText;
        uitest::OnNextModal act(
            [&](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                ASSERT_NE(box, nullptr);
                title = box->windowTitle();
                text = box->text();
                shownIcon = box->icon();
                buttons = box->buttons();
                ASSERT_EQ(buttons.size(), 1);
                okText = buttons.first()->text();
            },
            [](QWidget* modal) {
                const QList<QAbstractButton*> shown = static_cast<QMessageBox*>(modal)->buttons();
                QTest::mouseClick(shown.first(), Qt::LeftButton);
            });
        messages.showMessage(QStringLiteral("El fichero no tiene el formato correcto"), kind);
        EXPECT_TRUE(act.closed());
        EXPECT_EQ(title, QStringLiteral("Tolvan"));
        EXPECT_EQ(text, QStringLiteral("El fichero no tiene el formato correcto"));
        EXPECT_EQ(shownIcon, icon);
        EXPECT_EQ(buttons.size(), 1);
        EXPECT_EQ(okText.remove(u'&'), QStringLiteral("Aceptar")) << "the toolkit's texts in Spanish";
    }
}

TEST_F(DialogsTest, TheEventPumpHandlesWaitingEventsUntilTheProgramCloses)
{
    bool closing = false;
    ui::WindowEventPump pump([&closing] { return closing; }, std::chrono::nanoseconds(0));
    int delivered = 0;
    QMetaObject::invokeMethod(
        qApp, [&delivered] { ++delivered; }, Qt::QueuedConnection);
    EXPECT_TRUE(pump.processEvents());
    EXPECT_EQ(delivered, 1);

    // An event that ends the program makes that very call say stop.
    QMetaObject::invokeMethod(
        qApp, [&closing] { closing = true; }, Qt::QueuedConnection);
    EXPECT_FALSE(pump.processEvents());
    QMetaObject::invokeMethod(
        qApp, [&delivered] { ++delivered; }, Qt::QueuedConnection);
    EXPECT_FALSE(pump.processEvents());
    EXPECT_EQ(delivered, 1);           // nothing more is handled once closing
    QCoreApplication::processEvents(); // the event left waiting, while `delivered` still exists
}

// Between lines the pump handles events only once the interval has passed
// since it last did (the first call always does), measured on its clock;
// whether the program is ending it asks on every call all the same.
TEST_F(DialogsTest, TheEventPumpHandlesEventsOncePerInterval)
{
    using namespace std::chrono_literals;
    bool closing = false;
    auto t = std::chrono::steady_clock::time_point{} + 1h;
    ui::WindowEventPump pump([&closing] { return closing; }, ui::WindowEventPump::kInterval, [&t] { return t; });
    EXPECT_EQ(ui::WindowEventPump::kInterval, 10ms);
    int delivered = 0;
    auto post = [&delivered] {
        QMetaObject::invokeMethod(
            qApp, [&delivered] { ++delivered; }, Qt::QueuedConnection);
    };

    post();
    EXPECT_TRUE(pump.processEvents());
    EXPECT_EQ(delivered, 1) << "the first call handles what is waiting";

    // One event waits from here on; a call handles it only once 10 ms have
    // passed since the last handling, and then the count starts again.
    const auto start = t;
    const struct
    {
        std::chrono::microseconds at; // since the first call
        bool post;                    // an event is posted before the call
        int delivered;                // events handled after the call
    } steps[] = {
        {0us, true, 1},     {1us, false, 1},     {9999us, false, 1},  {10000us, false, 2},
        {10001us, true, 2}, {19999us, false, 2}, {20000us, false, 3}, {45000us, true, 4},
    };
    for (const auto& step : steps) {
        if (step.post)
            post();
        t = start + step.at;
        EXPECT_TRUE(pump.processEvents());
        EXPECT_EQ(delivered, step.delivered) << "at " << step.at.count() << " us";
    }

    // Ending the program is seen at once, between two handlings.
    t = start + 46ms;
    closing = true;
    post();
    EXPECT_FALSE(pump.processEvents());
    EXPECT_EQ(delivered, 4);
    QCoreApplication::processEvents();
}

// The file-open dialog: its title, one existing file, the folder of the
// executable, and the "*.*" description that lists files without a dot too.
TEST_F(DialogsTest, TheFileDialogListsEveryFileUnderItsOneFilter)
{
    QFileDialog dialog;
    ui::prepararCajaComun(dialog, ui::carpetaInicial(QString()));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Abrir fichero a filtrar"));
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(QCoreApplication::applicationDirPath()).canonicalPath());
    ASSERT_EQ(dialog.nameFilters().size(), 1);

    // What the filter box shows.
    auto* filterBox = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(filterBox, nullptr);
    ASSERT_EQ(filterBox->count(), 1);
    EXPECT_EQ(filterBox->itemText(0), QStringLiteral("Todos los ficheros (*.*)"));

    // Both files are listed and can be chosen.
    for (const char* name : {"DEVOL", "DEVOL.TXT"}) {
        ASSERT_TRUE(writeBytes(folder.filePath(QString::fromLatin1(name)), ""));
    }
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    dialog.setDirectory(folder.path());
    dialog.show();
    EXPECT_TRUE(uitest::waitFor("the folder to be loaded", [&] { return loaded.count() > 0; }));
    const QModelIndex listed = model->index(folder.path());
    EXPECT_TRUE(uitest::waitFor("both files to be listed", [&] { return model->rowCount(listed) == 2; }))
        << "listed: " << model->rowCount(listed);
    for (const char* name : {"DEVOL", "DEVOL.TXT"}) {
        const QModelIndex index = model->index(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(index.isValid()) << name;
        EXPECT_TRUE(model->flags(index).testFlag(Qt::ItemIsEnabled)) << name;
    }
    dialog.hide();
}

// What a user types into the file name box of the dialog.
void typeFileName(QFileDialog* dialog, const QString& name)
{
    auto* edit = uitest::child<QLineEdit>(dialog, "fileNameEdit");
    ASSERT_NE(edit, nullptr);
    edit->setText(name);
}

// The dialog shown: a chosen file comes back as its full path, a cancel as
// nothing.
TEST_F(DialogsTest, TheFileDialogReportsTheChoiceOrNothing)
{
    const QString path = folder.filePath(QStringLiteral("DEVOL"));
    ASSERT_TRUE(writeBytes(path, ""));
    {
        uitest::OnNextModal choose([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->setDirectory(folder.path());
            typeFileName(dialog, QStringLiteral("DEVOL"));
            static_cast<QDialog*>(dialog)->accept(); // as its "Open" button does
        });
        EXPECT_EQ(ui::mostrarCajaComun(nullptr, folder.path()), path);
        EXPECT_TRUE(choose.closed());
    }
    {
        // A name that does not exist is refused: the dialog says so and stays.
        bool refused = false;
        uitest::OnNextModal chooseMissing(
            [&](QWidget* modal) {
                auto* dialog = qobject_cast<QFileDialog*>(modal);
                ASSERT_NE(dialog, nullptr);
                dialog->setDirectory(folder.path());
                typeFileName(dialog, QStringLiteral("NOEXISTE"));
                uitest::OnNextModal warning([&](QWidget* box) { refused = qobject_cast<QMessageBox*>(box) != nullptr; },
                                            [](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });
                static_cast<QDialog*>(dialog)->accept();
                EXPECT_TRUE(uitest::waitFor("the refusal to be shown and closed", [&] { return warning.closed(); }));
                EXPECT_TRUE(dialog->isVisible());
            },
            [](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
        EXPECT_TRUE(ui::mostrarCajaComun(nullptr, folder.path()).isNull());
        EXPECT_TRUE(chooseMissing.closed());
        EXPECT_TRUE(refused);
    }
    {
        uitest::OnNextModal cancel([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
        const QString chosen = ui::mostrarCajaComun(nullptr, folder.path());
        EXPECT_TRUE(cancel.closed());
        EXPECT_TRUE(chosen.isNull());
    }
}

// The program's own pictures, at their sizes and colour depths, and pixel for
// pixel the pictures drawn into resources/ that the build compiled in.
TEST_F(DialogsTest, ThePicturesAreThereAtTheirSizes)
{
    struct Picture
    {
        resources::Picture which;
        const char* file;
        QSize size;
        int maxColours;
    };
    const Picture pictures[] = {
        {resources::Picture::Icono, "tolvan.png", {32, 32}, 16},
        {resources::Picture::Abrir, "abrir.png", {16, 16}, 16},
        {resources::Picture::Banner, "banner.gif", {190, 30}, 256},
        {resources::Picture::AcercaDe, "acercade.jpg", {485, 204}, 1 << 24},
    };
    for (const Picture& p : pictures) {
        const QImage image = resources::picture(p.which);
        ASSERT_FALSE(image.isNull()) << p.file;
        EXPECT_EQ(image.size(), p.size) << p.file;
        QImageReader reader(QStringLiteral(TOLVAN_SOURCE_DIR "/resources/") + QString::fromLatin1(p.file));
        const QImage drawn = reader.read();
        ASSERT_FALSE(drawn.isNull()) << p.file << ": " << reader.errorString().toStdString();
        EXPECT_TRUE(image.convertToFormat(QImage::Format_ARGB32) == drawn.convertToFormat(QImage::Format_ARGB32))
            << p.file << " differs from the picture in resources/";
        std::set<QRgb> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                colours.insert(image.pixel(x, y));
        EXPECT_LE(static_cast<int>(colours.size()), p.maxColours) << p.file;
    }
    EXPECT_FALSE(ui::programIcon().isNull());
}

} // namespace
