// Tolvan: turns a bank's returns file into a workbook or prints its receipts.
// The program starts with its main window and ends when that window closes.

#include "ui/Application.h"
#include "ui/EndingSignals.h"
#include "ui/FontSetUp.h"
#include "ui/FrmEntrada.h"
#include "ui/ModuleRunParts.h"
#include "ui/Program.h"
#include "ui/RunModule.h"

#include <QApplication>

#include <csignal>

int main(int argc, char** argv)
{
    // A write past the file size limit then fails (EFBIG) instead of ending
    // the program: the save or the print run tells its failure and removes
    // its temporary file.
    std::signal(SIGXFSZ, SIG_IGN);
    ui::FontSetUp fonts;
    QApplication app(argc, argv);
    ui::prepareApplication();
    fonts.wait();
    ui::Program::Options options;
    options.fichero = ui::ficheroDeArgumentos(QCoreApplication::arguments());
    ui::Program program(ui::moduleRunParts(ui::runModuleFolders()), options);
    // A termination signal closes the main window, as "&Cerrar" does.
    const ui::EndingSignals endingSignals([&program] { program.frmEntrada().close(); });
    program.show();
    return QApplication::exec();
}
