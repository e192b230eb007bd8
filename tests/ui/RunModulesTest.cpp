// The program's runs through the modules it loads at their first use: the
// executable links neither the printing libraries nor those of the workbook
// writer, the modules do, and a module that cannot be had fails its run with
// the run's own message.
#include "SpreadsheetTestSupport.h"
#include "UiTestSupport.h"

#include "tests/support/Command.h"
#include "tests/support/Files.h"
#include "tests/support/RecordBuilder.h"

#include "printing/modImprimir.h"
#include "returns/OpenFiles.h"
#include "spreadsheet/AtomicFile.h"
#include "ui/ClickablePicture.h"
#include "ui/FrmEntrada.h"
#include "ui/FrmMsg.h"
#include "ui/ModuleRunParts.h"
#include "ui/Program.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cups/cups.h>

namespace {

const QString kModules = QStringLiteral(TOLVAN_BINARY_DIR "/ui");

// The libraries an ELF file names as its own direct dependencies.
QStringList neededLibraries(const QString& file)
{
    const Command readelf = runCommand(QStringLiteral("readelf"), {QStringLiteral("-d"), file});
    EXPECT_EQ(readelf.exitCode, 0) << readelf.output.toStdString();
    QStringList needed;
    for (const QString& line : readelf.output.split(u'\n')) {
        if (!line.contains(QStringLiteral("(NEEDED)")))
            continue;
        const qsizetype open = line.indexOf(u'[');
        const qsizetype close = line.indexOf(u']', open);
        if (open >= 0 && close > open)
            needed << line.mid(open + 1, close - open - 1);
    }
    return needed;
}

bool anyStartsWith(const QStringList& names, const char* prefix)
{
    for (const QString& name : names) {
        if (name.startsWith(QLatin1StringView(prefix)))
            return true;
    }
    return false;
}

// Whether this process has a file of that name mapped.
bool mapped(const QString& fileName)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return QString::fromLocal8Bit(maps.readAll()).contains(u'/' + fileName + u'\n');
}

TEST(RunModules, TheProgramLinksNeitherThePrintingNorTheWorkbookLibraries)
{
    const QStringList program = neededLibraries(QStringLiteral(TOLVAN_BINARY_DIR "/ui/tolvan"));
    ASSERT_TRUE(anyStartsWith(program, "libQt6Widgets")) << program.join(u' ').toStdString();
    for (const char* library : {"libQt6PrintSupport", "libcups", "libgsf", "libglib", "libgobject"})
        EXPECT_FALSE(anyStartsWith(program, library)) << library << " in " << program.join(u' ').toStdString();

    const QStringList printer = neededLibraries(kModules + QStringLiteral("/tolvan-printer.so"));
    EXPECT_TRUE(anyStartsWith(printer, "libQt6PrintSupport")) << printer.join(u' ').toStdString();
    EXPECT_TRUE(anyStartsWith(printer, "libcups")) << printer.join(u' ').toStdString();
    const QStringList spreadsheet = neededLibraries(kModules + QStringLiteral("/tolvan-spreadsheet.so"));
    EXPECT_TRUE(anyStartsWith(spreadsheet, "libgsf")) << spreadsheet.join(u' ').toStdString();
    EXPECT_FALSE(anyStartsWith(spreadsheet, "libQt6Gui")) << spreadsheet.join(u' ').toStdString();
}

// The program built on the modules of one folder, driven as a user drives it.
class ProgramOnModules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        uitest::ensureApplication();
        ASSERT_TRUE(folder.isValid());
        sFileIn = folder.filePath(QStringLiteral("DEVOL.Q19"));
        writeReturnsFile(sFileIn.toStdString(),
                         {presentador("19"), ordenante("CLUB DEPORTIVO"), Devolucion{}.str(),
                          RecordBuilder("58").at(3, "80").width(162), RecordBuilder("59").at(3, "80").width(162)});
        // No print spooler: a loaded printer finds no default printer.
        savedServer = qgetenv("CUPS_SERVER");
        const QByteArray none = QFile::encodeName(folder.filePath(QStringLiteral("no-spooler")));
        qputenv("CUPS_SERVER", none);
        cupsSetServer(none.constData());
    }

    void TearDown() override
    {
        program.reset();
        returns::openfiles::closeAll();
        cupsSetServer(nullptr);
        if (savedServer.isNull())
            qunsetenv("CUPS_SERVER");
        else
            qputenv("CUPS_SERVER", savedServer);
    }

    void start(const QString& modules)
    {
        ui::Program::Options options;
        options.chooser = [this](QWidget*, const QString&) { return sFileIn; };
        program = std::make_unique<ui::Program>(ui::moduleRunParts({modules}), options);
        program->show();
        QApplication::processEvents();
        QTest::mouseClick(program->frmEntrada().image1(), Qt::LeftButton);
    }

    // Presses a run's command; notes the message boxes it shows (closing
    // each) and whether the completion window followed.
    void run(QPushButton* command)
    {
        messages.clear();
        completionShown = false;
        std::unique_ptr<uitest::OnNextModal> watch;
        std::function<void(QWidget*)> act = [&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                messages << box->text();
                watch = std::make_unique<uitest::OnNextModal>(act);
                box->button(QMessageBox::Ok)->click();
                return;
            }
            auto* msg = qobject_cast<ui::FrmMsg*>(modal);
            ASSERT_NE(msg, nullptr);
            completionShown = true;
            QTest::mouseClick(msg->cmdAceptar(), Qt::LeftButton);
        };
        watch = std::make_unique<uitest::OnNextModal>(act);
        QTest::mouseClick(command, Qt::LeftButton);
    }

    QTemporaryDir folder;
    QString sFileIn;
    QByteArray savedServer;
    std::unique_ptr<ui::Program> program;
    QStringList messages;
    bool completionShown = false;
};

// The built modules: the conversion writes the workbook through the loaded
// spreadsheet application; the print run reaches the loaded Qt printer, which
// finds no spooler and says so.
TEST_F(ProgramOnModules, TheRunsGoThroughTheLoadedModules)
{
    start(kModules);
    run(program->frmEntrada().cmdProcesar());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(completionShown);
    EXPECT_TRUE(mapped(QStringLiteral("tolvan-spreadsheet.so")));
    const QJsonObject book = spreadsheet::testing::readBack(program->frmEntrada().sLibro);
    const QJsonArray sheets = book[QStringLiteral("sheets")].toArray();
    ASSERT_GE(sheets.size(), 1) << program->frmEntrada().sLibro.toStdString();
    const QJsonObject sheet = sheets.at(0).toObject();
    EXPECT_EQ(sheet[QStringLiteral("name")].toString(), QStringLiteral("CLUB DEPORTIVO"));
    // The returned item's reference, in column A of its row.
    EXPECT_EQ(spreadsheet::testing::cellAt(sheet, 4, 0).at(3).toString(), QStringLiteral("REF000000001"));

    run(program->frmEntrada().cmdImprimir());
    // The loaded printer's own reason: it asked for the spooler.
    EXPECT_EQ(messages, QStringList{QString::fromUtf8(printing::kMsgProblemaImpresora)
                                    + QStringLiteral("\nEl servicio de impresión no responde.")});
    EXPECT_TRUE(completionShown);
    EXPECT_TRUE(mapped(QStringLiteral("tolvan-printer.so")));
}

// Saves given up as the program ends (a termination signal) are given up in
// the spreadsheet module too, which keeps its own copy of the saving code:
// the program hands it its flag when it starts the application.
TEST_F(ProgramOnModules, TheModulesSavesGiveUpWithTheProgramsOwn)
{
    start(kModules);
    spreadsheet::abandonSaves(true);
    run(program->frmEntrada().cmdProcesar());
    spreadsheet::abandonSaves(false);
    EXPECT_FALSE(QFileInfo::exists(program->frmEntrada().sLibro)) << "the module went on saving";
    EXPECT_TRUE(mapped(QStringLiteral("tolvan-spreadsheet.so")));

    run(program->frmEntrada().cmdProcesar());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(QFileInfo::exists(program->frmEntrada().sLibro)) << "saving did not come back";
}

// The warnings Qt's message handler is given while one lives.
class CapturedWarnings
{
public:
    CapturedWarnings() : m_previous(qInstallMessageHandler(&CapturedWarnings::keep)) { sLines.clear(); }
    ~CapturedWarnings() { qInstallMessageHandler(m_previous); }
    CapturedWarnings(const CapturedWarnings&) = delete;
    CapturedWarnings& operator=(const CapturedWarnings&) = delete;

    QString all() const { return sLines.join(u'\n'); }

private:
    static void keep(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type == QtWarningMsg)
            sLines << text;
    }
    static inline QStringList sLines;
    QtMessageHandler m_previous;
};

// A module that is missing, is no library, or lacks its entry: the run says
// what it says when its part fails, with the module on its second line, the
// completion window follows, nothing is written, and the program goes on.
// The warning left for whoever looks into it says why the module failed.
TEST_F(ProgramOnModules, AModuleThatCannotBeHadFailsItsRunWithItsMessage)
{
    struct Case
    {
        const char* what;
        const char* printer;     // the file put in place of the printer module
        const char* spreadsheet; // and of the spreadsheet module (nullptr: none)
        const char* printerWhy;  // what the printer's warning says
        const char* spreadsheetWhy;
    };
    const Case cases[] = {
        {"missing", nullptr, nullptr, "tolvan-printer.so no está en", "tolvan-spreadsheet.so no está en"},
        // The system loader's reason, after the library it could not load.
        {"not a library", "not-a-library", "not-a-library", "/tolvan-printer.so: ", "/tolvan-spreadsheet.so: "},
        {"the other module's entry only", "tolvan-spreadsheet.so", "tolvan-printer.so",
         "tolvan-printer.so no tiene la función tolvanDefaultPrinter",
         "tolvan-spreadsheet.so no tiene la función tolvanStartSpreadsheet"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CapturedWarnings warnings;
        QTemporaryDir modules;
        ASSERT_TRUE(modules.isValid());
        auto put = [&](const char* source, const QString& name) {
            if (!source)
                return;
            const QString target = modules.filePath(name);
            if (QLatin1StringView(source) == QLatin1StringView("not-a-library"))
                ASSERT_TRUE(writeBytes(target, "\x7f"
                                               "ELF no es una biblioteca"));
            else
                ASSERT_TRUE(QFile::copy(kModules + u'/' + QLatin1StringView(source), target));
        };
        put(k.printer, QStringLiteral("tolvan-printer.so"));
        put(k.spreadsheet, QStringLiteral("tolvan-spreadsheet.so"));
        start(modules.path());

        run(program->frmEntrada().cmdProcesar());
        EXPECT_EQ(messages, QStringList{QStringLiteral("No se puede guardar el libro de salida\n"
                                                       "No se puede cargar la aplicación de hoja de cálculo "
                                                       "(tolvan-spreadsheet.so).")});
        EXPECT_TRUE(completionShown);
        EXPECT_FALSE(QFileInfo::exists(program->frmEntrada().sLibro));
        EXPECT_TRUE(warnings.all().contains(QStringLiteral("no se puede cargar la hoja de cálculo: "))
                    && warnings.all().contains(QString::fromUtf8(k.spreadsheetWhy)))
            << warnings.all().toStdString();

        run(program->frmEntrada().cmdImprimir());
        EXPECT_EQ(messages, QStringList{QString::fromUtf8(printing::kMsgProblemaImpresora)
                                        + QStringLiteral("\nNo se puede cargar la impresora (tolvan-printer.so).")});
        EXPECT_TRUE(completionShown);
        EXPECT_TRUE(program->frmEntrada().isVisible());
        EXPECT_TRUE(warnings.all().contains(QStringLiteral("no se puede cargar la impresora: "))
                    && warnings.all().contains(QString::fromUtf8(k.printerWhy)))
            << warnings.all().toStdString();
        program.reset();
    }
}

} // namespace
