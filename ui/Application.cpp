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
