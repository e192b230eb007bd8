#ifndef TOLVAN_UI_PROGRAM_H
#define TOLVAN_UI_PROGRAM_H

#include "ui/CajaComun.h"

#include <QString>
#include <QStringList>

#include <memory>

class ReceiptPrinter;

namespace ui {

class FrmEntrada;
class FrmPrueba;

// The program put together: the main window wired to the two runs, the
// message boxes, the event pump, the spreadsheet application's registry,
// the printer and the hidden picture window, for the program's life.
class Program
{
public:
    struct Options
    {
        // The file-open dialog; the real one unless a test drives the program.
        FileChooser chooser = mostrarCajaComun;
        // The printer the receipts go to; the system's default one (made at
        // the first print run) when null.
        ReceiptPrinter* printer = nullptr;
        // The returns file the program starts with, as if chosen in the
        // dialog (given on the command line); none when empty.
        QString fichero;
    };

    Program();
    explicit Program(Options options);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    FrmEntrada& frmEntrada();
    // The picture window, or nullptr before the first print run loaded it.
    FrmPrueba* frmPrueba();

    // Shows the main window in the centre of the screen.
    void show();

private:
    struct Parts;
    std::unique_ptr<Parts> m;
};

// The returns file named on the program's command line (`tolvan FILE`, as
// the desktop's "Open with" starts it), as a full path; empty when there is
// none. The toolkit's own options have been taken out of `arguments` already.
QString ficheroDeArgumentos(const QStringList& arguments);

} // namespace ui

#endif
