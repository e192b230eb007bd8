// Tolvan: turns a bank's returns file into a workbook or prints its receipts.
// The program starts with its main window and ends when that window closes.

#include "ui/Application.h"
#include "ui/Program.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ui::prepareApplication();
    ui::Program program;
    program.show();
    return QApplication::exec();
}
