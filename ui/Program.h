#ifndef TOLVAN_UI_PROGRAM_H
#define TOLVAN_UI_PROGRAM_H

#include "ui/CajaComun.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class EventPump;
class ReceiptPrinter;

namespace automation {
class ClassRegistry;
}

namespace ui {

// Where the program gets the parts that only its runs need: linked in
// (linkedRunParts(), the tests and benchmarks) or loaded from modules at the
// first run that needs them (moduleRunParts(), the program itself).
struct RunParts
{
    // The system's default printer, made at the first print run; events go
    // through the pump while the spooler is asked.
    std::function<std::unique_ptr<ReceiptPrinter>(EventPump* whileWaiting)> defaultPrinter;
    // Registers the spreadsheet application the conversion starts.
    std::function<void(automation::ClassRegistry&)> registerSpreadsheet;
};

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

    explicit Program(RunParts parts);
    Program(RunParts parts, Options options);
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
