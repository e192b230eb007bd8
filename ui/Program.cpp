#include "ui/Program.h"

#include "returns/OpenFiles.h"
#include "ui/FrmEntrada.h"
#include "ui/Look.h"
#include "ui/MessageBoxes.h"
#include "ui/WindowEventPump.h"

#include "automation/ClassRegistry.h"
#include "export/modMain.h"
#include "printing/ReceiptPrinter.h"
#include "printing/modImprimir.h"
#include "spreadsheet/AtomicFile.h"
#include "ui/FrmPrueba.h"

#include <QFileInfo>

#include <optional>

namespace ui {

namespace {

// The picture window the print run is given: `frmPrueba` comes into being at
// the run's first use of it and stays, hidden, for the program's life.
class PictureWindowOnFirstUse final : public PictureWindow
{
public:
    bool ensureLoaded() override { return window().ensureLoaded(); }
    const QImage* picture() override { return window().picture(); }
    FrmPrueba* loaded() const { return m_window.get(); }

private:
    FrmPrueba& window()
    {
        if (!m_window)
            m_window = std::make_unique<FrmPrueba>();
        return *m_window;
    }
    std::unique_ptr<FrmPrueba> m_window;
};

} // namespace

struct Program::Parts
{
    Parts(RunParts parts, Options options);

    ReceiptPrinter& printer();

    RunParts runParts;
    Options options;
    std::unique_ptr<FrmEntrada> frmEntrada;
    std::unique_ptr<MessageBoxes> messages;
    std::unique_ptr<WindowEventPump> pump;
    automation::ClassRegistry registry;
    std::unique_ptr<ReceiptPrinter> defaultPrinter;
    PictureWindowOnFirstUse frmPrueba;
};

// The runs reach the parts through `this`; they are called only after every
// part has been made.
Program::Parts::Parts(RunParts parts, Options opts) : runParts(std::move(parts)), options(std::move(opts))
{
    runParts.registerSpreadsheet(registry);
    Runs runs;
    runs.generarLibro = [this](const QString& sFileIn, const QString& sLibro) {
        GenerarLibro(sFileIn, sLibro, *messages, *pump, registry);
    };
    runs.imprimirRecibos = [this](const QString& sFileIn) {
        ImprimirRecibos(sFileIn, *messages, *pump, printer(), frmPrueba);
    };
    frmEntrada = std::make_unique<FrmEntrada>(std::move(runs), options.chooser);
    if (!options.fichero.isEmpty())
        frmEntrada->usarFichero(options.fichero);
    messages = std::make_unique<MessageBoxes>(frmEntrada.get());
    messages->setOnSavedElsewhere([this](const QString& path) { frmEntrada->usarLibro(path); });
    messages->setReturnsFile([this] { return frmEntrada->sFileIn; });
    // Once the program is ending (by "&Cerrar" or a termination signal, which
    // also gives up the save in progress) no box holds it up.
    messages->setClosing([this] { return frmEntrada->cerrando() || spreadsheet::savesAbandoned(); });
    pump = std::make_unique<WindowEventPump>([this] { return frmEntrada->cerrando(); });
}

// One printer for the program's life, made when the first receipts are
// printed so that the start-up does not wait for the print system. While it
// waits for the print spooler the window keeps handling its events.
ReceiptPrinter& Program::Parts::printer()
{
    if (options.printer)
        return *options.printer;
    if (!defaultPrinter)
        defaultPrinter = runParts.defaultPrinter(pump.get());
    return *defaultPrinter;
}

Program::Program(RunParts parts) : Program(std::move(parts), Options{}) { }

Program::Program(RunParts parts, Options options) : m(std::make_unique<Parts>(std::move(parts), std::move(options))) { }

// The program ends: a file that a run left open (the user ended the program
// during the run) is closed with it.
Program::~Program()
{
    returns::openfiles::closeAll();
}

FrmEntrada& Program::frmEntrada()
{
    return *m->frmEntrada;
}

FrmPrueba* Program::frmPrueba()
{
    return m->frmPrueba.loaded();
}

QString ficheroDeArgumentos(const QStringList& arguments)
{
    if (arguments.size() < 2 || arguments.at(1).isEmpty())
        return QString();
    return QFileInfo(arguments.at(1)).absoluteFilePath();
}

void Program::show()
{
    centreOnScreen(*m->frmEntrada);
    m->frmEntrada->show();
}

} // namespace ui
