// The conversion as a process of its own, for the benchmarks: one returns
// file turned into one workbook by the program's conversion run, in a fresh
// process each time, so that start-up, reading, every by-name call, saving
// and ending are all counted.
//
//     tolvan_convert RETURNS_FILE WORKBOOK   headless, as the tests run it
//     tolvan_convert_window RETURNS_FILE     through the program's main window
//
// The window converter builds the program as it starts, chooses the file in
// its main window, presses "&Generar" and closes the completion window at
// once; the workbook goes where the window derives it from the file's name.
// Run it with QT_QPA_PLATFORM=offscreen where there is no display.
//
// Both print "run SECONDS": the conversion alone, timed inside the process.
// They exit with 0 when the workbook was written and no message was shown.

#include "automation/ClassRegistry.h"
#include "export/modMain.h"
#include "core/EventPump.h"
#include "returns/OpenFiles.h"
#include "core/UserMessages.h"
#include "spreadsheet/EmbeddedExcel.h"
#include "tests/support/RecordingMessages.h"

#ifdef TOLVAN_CONVERT_WINDOW
#include "ui/Application.h"
#include "ui/FrmEntrada.h"
#include "ui/LinkedRunParts.h"
#include "ui/Program.h"

#include <QApplication>
#include <QDialog>
#endif

#include <QFileInfo>
#include <QString>

#include <chrono>
#include <cstdio>

namespace {

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
#ifdef TOLVAN_CONVERT_WINDOW
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s RETURNS_FILE\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    ui::prepareApplication();
    const QString sFileIn = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    ui::Program::Options options;
    options.chooser = [sFileIn](QWidget*, const QString&) { return sFileIn; };
    ui::Program program(ui::linkedRunParts(), options);
    ui::FrmEntrada& frmEntrada = program.frmEntrada();
    bool completed = false;
    frmEntrada.setModalShower([&completed](QDialog&) { completed = true; });
    program.show();
    QCoreApplication::processEvents();
    frmEntrada.elegirFichero();
    const auto start = std::chrono::steady_clock::now();
    frmEntrada.generar();
    const double seconds = secondsSince(start);
    std::printf("run %.6f\n", seconds);
    return completed && QFileInfo::exists(frmEntrada.sLibro) ? 0 : 1;
#else
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s RETURNS_FILE WORKBOOK\n", argv[0]);
        return 2;
    }
    const QString sFileIn = QString::fromLocal8Bit(argv[1]);
    const QString sLibro = QString::fromLocal8Bit(argv[2]);
    automation::ClassRegistry registry;
    registerEmbeddedExcel(registry);
    PrintedMessages messages;
    NoEventPump pump;
    const auto start = std::chrono::steady_clock::now();
    GenerarLibro(sFileIn, sLibro, messages, pump, registry);
    const double seconds = secondsSince(start);
    returns::openfiles::closeAll();
    std::printf("run %.6f\n", seconds);
    return messages.count == 0 && QFileInfo::exists(sLibro) ? 0 : 1;
#endif
}
