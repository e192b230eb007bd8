#ifndef TOLVAN_TESTS_PRINTING_GUIAPPLICATION_H
#define TOLVAN_TESTS_PRINTING_GUIAPPLICATION_H

#include <QGuiApplication>

#include <string>

namespace printing::testing {

// Starts the one QGuiApplication that painting with fonts and printers needs,
// under `programName`; it lives until the test program ends, and later calls
// keep the first one.
inline void startGuiApplication(const char* programName)
{
    static int argc = 1;
    static std::string name = programName;
    static char* argv[] = {name.data(), nullptr};
    static QGuiApplication app(argc, argv);
}

} // namespace printing::testing

#endif
