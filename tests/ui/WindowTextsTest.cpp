// Every text a user reads in the three windows, and every access key, as
// the windows are built: found by their controls' object names, so that a
// changed caption, a lost "&" or a renamed control fails here by name.
#include "UiTestSupport.h"

#include "core/Version.h"
#include "ui/FrmAcercade.h"
#include "ui/FrmEntrada.h"
#include "ui/FrmMsg.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The version and its date come from the build, as the windows take them.
const QString kVersionShown = QString::fromUtf8("Versión:" TOLVAN_VERSION " - " TOLVAN_VERSION_DATE);
const QString kMainCaption = QStringLiteral("Tolvan - Ver " TOLVAN_VERSION " ");

// The three windows, built as the program builds them; the main window with
// a file chosen, so that its run commands take their access keys, and with
// runs that only note the busy message shown while they last.
class WindowTextsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        uitest::ensureApplication();
        ui::Runs runs;
        runs.generarLibro = [this](const QString&, const QString&) { busy << frmEntrada->label1()->text(); };
        runs.imprimirRecibos = [this](const QString&) { busy << frmEntrada->label1()->text(); };
        frmEntrada = std::make_unique<ui::FrmEntrada>(
            std::move(runs), [](QWidget*, const QString&) { return QStringLiteral("/datos/DEVOL.TXT"); });
        frmEntrada->setModalShower([](QDialog&) {});
        frmEntrada->elegirFichero();
        frmMsg = std::make_unique<ui::FrmMsg>();
        frmAcercade = std::make_unique<ui::FrmAcercade>();
    }

    QWidget* window(const char* name) const
    {
        for (QWidget* w : {static_cast<QWidget*>(frmEntrada.get()), static_cast<QWidget*>(frmMsg.get()),
                           static_cast<QWidget*>(frmAcercade.get())}) {
            if (w->objectName() == QLatin1String(name))
                return w;
        }
        return nullptr;
    }

    std::unique_ptr<ui::FrmEntrada> frmEntrada;
    std::unique_ptr<ui::FrmMsg> frmMsg;
    std::unique_ptr<ui::FrmAcercade> frmAcercade;
    QStringList busy; // the busy message during each run
};

// The text a control shows: a window's caption, a frame's caption, a
// label's or a button's caption, a menu entry's caption.
QString shownText(QWidget* window, const char* control)
{
    if (window->objectName() == QLatin1String(control))
        return window->windowTitle();
    if (auto* action = window->findChild<QAction*>(QString::fromLatin1(control)))
        return action->text();
    QWidget* widget = uitest::child<QWidget>(window, control);
    if (!widget)
        return QStringLiteral("<no such control>");
    if (auto* frame = qobject_cast<QGroupBox*>(widget))
        return frame->title();
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    return QStringLiteral("<a %1 shows no caption>").arg(QString::fromLatin1(widget->metaObject()->className()));
}

struct Caption
{
    const char* window;
    const char* control;
    QString text;
    Qt::Key accessKey; // Qt::Key_unknown: none
};

const Caption kCaptions[] = {
    {"frmEntrada", "frmEntrada", kMainCaption, Qt::Key_unknown},
    {"frmEntrada", "mnuAcerca", QStringLiteral("Acerca de.."), Qt::Key_unknown},
    {"frmEntrada", "Frame1", QStringLiteral("Fichero Origen"), Qt::Key_unknown},
    {"frmEntrada", "Frame2", QStringLiteral("Fichero Destino"), Qt::Key_unknown},
    {"frmEntrada", "Label1", QStringLiteral("Procesando, espere por favor"), Qt::Key_unknown},
    {"frmEntrada", "cmdImprimir", QStringLiteral("&Imprimir Recibos"), Qt::Key_I},
    {"frmEntrada", "cmdProcesar", QStringLiteral("&Generar"), Qt::Key_G},
    {"frmEntrada", "Command2", QStringLiteral("&Cerrar"), Qt::Key_C},
    {"frmMsg", "frmMsg", QStringLiteral("Tolvan"), Qt::Key_unknown},
    {"frmMsg", "Frame1", QString(), Qt::Key_unknown},
    {"frmMsg", "labProcTerminado", QStringLiteral("Proceso terminado"), Qt::Key_unknown},
    {"frmMsg", "cmdAceptar", QStringLiteral("&Aceptar"), Qt::Key_A},
    {"frmAcercade", "frmAcercade", QStringLiteral("Acerca de ..."), Qt::Key_unknown},
    {"frmAcercade", "Label1", QStringLiteral("Tolvan"), Qt::Key_unknown},
    {"frmAcercade", "Label4", kVersionShown, Qt::Key_unknown},
    {"frmAcercade", "cmdAceptar", QStringLiteral("&Cerrar"), Qt::Key_C},
};

TEST_F(WindowTextsTest, EveryCaptionIsAsTheUserReadsIt)
{
    for (const Caption& c : kCaptions) {
        SCOPED_TRACE(std::string(c.window) + " " + c.control);
        QWidget* w = window(c.window);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(shownText(w, c.control), c.text);
        // The letter after the "&" is the access key; a caption without one has none.
        const QKeySequence mnemonic = QKeySequence::mnemonic(shownText(w, c.control));
        if (c.accessKey == Qt::Key_unknown) {
            EXPECT_TRUE(mnemonic.isEmpty()) << mnemonic.toString().toStdString();
        } else {
            EXPECT_EQ(mnemonic, QKeySequence(Qt::ALT | c.accessKey)) << mnemonic.toString().toStdString();
        }
    }
}

// Every control in the windows that shows a caption is in the table above.
TEST_F(WindowTextsTest, NoCaptionIsLeftOutOfTheTable)
{
    for (const char* name : {"frmEntrada", "frmMsg", "frmAcercade"}) {
        QWidget* w = window(name);
        ASSERT_NE(w, nullptr);
        QStringList listed;
        for (const Caption& c : kCaptions) {
            if (QLatin1String(c.window) == QLatin1String(name))
                listed << QString::fromLatin1(c.control);
        }
        for (QWidget* child : w->findChildren<QWidget*>()) {
            if (child->objectName().startsWith(QLatin1String("qt_")))
                continue; // the toolkit's own parts, such as the menu bar's overflow button
            auto* label = qobject_cast<QLabel*>(child);
            const bool hasCaption = qobject_cast<QGroupBox*>(child) || (label && !label->text().isEmpty())
                                    || qobject_cast<QAbstractButton*>(child);
            if (hasCaption) {
                EXPECT_TRUE(listed.contains(child->objectName()))
                    << name << ": " << child->metaObject()->className() << " \"" << child->objectName().toStdString()
                    << "\" shows \"" << shownText(w, child->objectName().toLatin1().constData()).toStdString() << "\"";
            }
        }
        const QList<QAction*> entries = w->findChildren<QMenuBar*>().isEmpty()
                                            ? QList<QAction*>()
                                            : w->findChildren<QMenuBar*>().first()->actions();
        for (QAction* entry : entries) {
            EXPECT_TRUE(listed.contains(entry->objectName())) << name << ": menu entry " << entry->text().toStdString();
        }
    }
}

// Alt with each access key presses its control in the window shown, and
// the main window's commands show their busy messages while their runs last.
TEST_F(WindowTextsTest, EachAccessKeyPressesItsControl)
{
    QWidget* shown = nullptr;
    for (const Caption& c : kCaptions) {
        if (c.accessKey == Qt::Key_unknown)
            continue;
        SCOPED_TRACE(std::string(c.window) + " " + c.control);
        QWidget* w = window(c.window);
        ASSERT_NE(w, nullptr);
        auto* button = uitest::child<QAbstractButton>(w, c.control);
        ASSERT_NE(button, nullptr);
        if (w != shown) {
            if (shown)
                shown->hide();
            ASSERT_TRUE(uitest::showActive(w));
            shown = w;
        }
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        // A key typed before the window took the keyboard is typed again.
        EXPECT_TRUE(uitest::waitFor(
            "Alt+" + QKeySequence(c.accessKey).toString().toStdString() + " to press " + c.control, [&] {
                if (clicked.isEmpty() && w->isVisible())
                    QTest::keyClick(w, c.accessKey, Qt::AltModifier);
                return uitest::waitUntil([&] { return !clicked.isEmpty(); }, 300);
            }));
        EXPECT_EQ(clicked.count(), 1);
    }
    EXPECT_EQ(busy, QStringList({QStringLiteral("Imprimiendo, espere por favor"),
                                 QStringLiteral("Procesando, espere por favor")}));
}

} // namespace
