#include "ui/Application.h"

#include "ui/Look.h"
#include "ui/ProgramStyle.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

namespace ui {

// The translator lives as long as the application it is installed in.
void prepareApplication()
{
    // The windows draw their own menu bar: without this, making it would first
    // ask the session bus for a global menu, waiting on it before the window shows.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    QApplication::setStyle(new ProgramStyle);
    registerFontSubstitutes();
    QApplication::setWindowIcon(programIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("tolvan"));
    auto* qtTexts = new QTranslator(qApp);
    if (qtTexts->load(QStringLiteral("qtbase_es"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtTexts);
    else
        delete qtTexts;
}

} // namespace ui
