#ifndef TOLVAN_TESTS_SUPPORT_GUIAPPLICATION_H
#define TOLVAN_TESTS_SUPPORT_GUIAPPLICATION_H

#include <QGuiApplication>

#include <string>

// Starts the one application object of a test program, of type `App`
// (QGuiApplication for painting with fonts and printers, QApplication for
// windows), under `programName`; later calls keep the first one. It is never
// destroyed: it lives until the test program ends, past every static object
// that may still hold a window or a font.
template <class App>
App& startApplication(const char* programName)
{
    static int argc = 1;
    static std::string name = programName;
    static char* argv[] = {name.data(), nullptr};
    static App* app = new App(argc, argv);
    return *app;
}

// Starts the QGuiApplication that painting with fonts and printers needs.
inline void startGuiApplication(const char* programName)
{
    startApplication<QGuiApplication>(programName);
}

#endif
