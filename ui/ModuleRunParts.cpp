#include "ui/ModuleRunParts.h"

#include "ui/RunModule.h"

#include "automation/ClassRegistry.h"
#include "printing/PrinterModule.h"
#include "printing/ReceiptPrinter.h"
#include "spreadsheet/AtomicFile.h"
#include "spreadsheet/EmbeddedExcel.h"
#include "spreadsheet/SpreadsheetModule.h"

#include <QtGlobal>

namespace ui {

namespace {

// The printer of a print run whose printer module could not be loaded:
// every operation fails, so the run says that printing had a problem, and
// why.
class UnavailablePrinter final : public ReceiptPrinter
{
public:
    explicit UnavailablePrinter(QString module) : m_why{PrintError::NoModule, std::move(module)} { }

    // This and abortDocument return no status, so they do nothing; the failure shows at the first
    // operation that returns one.
    void setTitle(const QString&) override { }
    PrintStatus setScaleCentimetres() override { return m_why; }
    PrintStatus setCurrentX(float) override { return m_why; }
    PrintStatus setCurrentY(float) override { return m_why; }
    PrintStatus printText(const QString&) override { return m_why; }
    PrintStatus printTextWithin(const QString&, const TextBox&) override { return m_why; }
    PrintStatus drawPicture(const QImage&, float, float) override { return m_why; }
    PrintStatus newPage() override { return m_why; }
    PrintStatus endDocument() override { return m_why; }
    void abortDocument() override { }

private:
    PrintStatus m_why;
};

std::unique_ptr<ReceiptPrinter> loadDefaultPrinter(RunModule& module, EventPump* whileWaiting)
{
    const RunModule::Entry entry = module.entry(printing::kPrinterEntry);
    if (!entry) {
        qWarning("tolvan: no se puede cargar la impresora: %s", qPrintable(entry.reason));
        return std::make_unique<UnavailablePrinter>(module.fileName());
    }
    const auto make = reinterpret_cast<printing::DefaultPrinterEntry>(entry.function);
    return std::unique_ptr<ReceiptPrinter>(make(whileWaiting));
}

automation::Result startSpreadsheet(RunModule& module)
{
    const RunModule::Entry entry = module.entry(spreadsheet::kSpreadsheetEntry);
    if (!entry) {
        qWarning("tolvan: no se puede cargar la hoja de cálculo: %s", qPrintable(entry.reason));
        return automation::Result::failure(
            QStringLiteral("No se puede cargar la aplicación de hoja de cálculo (%1).").arg(module.fileName()));
    }
    const auto start = reinterpret_cast<spreadsheet::StartSpreadsheetEntry>(entry.function);
    automation::Result started;
    start(started, spreadsheet::savesAbandonedFlag());
    return started;
}

} // namespace

RunParts moduleRunParts(const QStringList& folders)
{
    // The modules are shared because the functions below outlive this call and can be copied; each
    // copy keeps its module alive.
    auto printer = std::make_shared<RunModule>(QString::fromLatin1(printing::kPrinterModule), folders);
    auto spreadsheetModule = std::make_shared<RunModule>(QString::fromLatin1(spreadsheet::kSpreadsheetModule), folders);
    RunParts parts;
    parts.defaultPrinter = [printer](EventPump* whileWaiting) { return loadDefaultPrinter(*printer, whileWaiting); };
    parts.registerSpreadsheet = [spreadsheetModule](automation::ClassRegistry& registry) {
        automation::ClassRegistry::Backend backend;
        // Attaching to a running instance fails at once without touching the module; only a start
        // looks up its entry.
        backend.attach = [] { return automation::Result::failure(QString::fromUtf8(spreadsheet::kSinInstancia)); };
        // The backend holds its own share of the module, so it stays valid in the registry even if
        // the RunParts is gone.
        backend.start = [spreadsheetModule] { return startSpreadsheet(*spreadsheetModule); };
        registry.registerClass(QStringLiteral("Excel.Application"), std::move(backend));
    };
    return parts;
}

} // namespace ui
