// Writes a large workbook through the embedded spreadsheet application by
// member name, the way the conversion run does (every value and format one
// call that reaches its cell afresh from the application), saves it, and
// times the same workbook written by python3-xlwt in the same run.
//
// Each side runs several times (the machine may be shared): the figures are
// the medians, with the fastest and slowest run beside them.
//
// Usage: tolvan_spreadsheet_bench [ROWS [RUNS]]   (default 30000 rows, 5 runs)

#include "tests/support/Command.h"

#include "automation/ClassRegistry.h"
#include "spreadsheet/EmbeddedExcel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

using namespace automation;

namespace {

// Indexed by i % 5, so the list must keep at least five entries.
const char* const kReasons[] = {"Incorriente", "No Domiciliado", "Entidad-Oficina inexistente",
                                "Aplicacion R.D.338/90 NIF", "Desconocido"};
// One heading per column, in the column order of rowText.
const char* const kHeadings[] = {"Código de referencia", "Nombre del titular", "Importe",
                                 "Motivo devolución",    "Código devolución",  "Cuenta corriente",
                                 "Referencia Interna",   "Concepto",           "Fecha Vto"};

// The nine texts of item row i, as bench/spreadsheet_xlwt.py makes them.
QString rowText(int i, int column)
{
    switch (column) {
    case 0:
        // Widened to 64 bits because the product leaves the range of int a little past row
        // 271,000. Row 2 gives 000000015838.
        return QStringLiteral("%1").arg(qint64(i) * 7919 % 1000000007, 12, 10, QLatin1Char('0'));
    case 1:
        return QStringLiteral("Titular número %1, S.L.").arg(i);
    case 2:
        // A decimal comma with two digits after it: row 5003 gives 3,03.
        return QStringLiteral("%1,%2").arg(i % 5000).arg(i % 100, 2, 10, QLatin1Char('0'));
    case 3:
        return QString::fromUtf8(kReasons[i % 5]);
    case 4:
        return QString::number(i % 5 + 1);
    case 5:
        // Row 7 gives 2100-0007-07-0000000007.
        return QStringLiteral("2100-%1-%2-%3")
            .arg(i % 9999, 4, 10, QLatin1Char('0'))
            .arg(i % 97, 2, 10, QLatin1Char('0'))
            .arg(i, 10, 10, QLatin1Char('0'));
    case 6:
        return QStringLiteral("REF-%1").arg(i, 8, 10, QLatin1Char('0'));
    case 7:
        return QStringLiteral("Cuota mensual %1").arg(i % 12 + 1);
    default:
        // Days stay within 1 to 28, so each date exists in its month: row 30 gives 03/07/26.
        return QStringLiteral("%1/%2/26")
            .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
            .arg(i % 12 + 1, 2, 10, QLatin1Char('0'));
    }
}

// A1 address of a cell, as the run makes it: column letter and row number.
QString address(int column, int row)
{
    // Filled from the end backwards, as the digits come out lowest first: column 2, row 15 writes
    // 5, then 1, then C, giving C15. Eight units hold one letter and seven digits. The column must
    // be 0 to 25, as there is a single letter.
    char16_t buffer[8];
    char16_t* end = buffer + std::size(buffer);
    char16_t* p = end;
    do {
        *--p = char16_t(u'0' + row % 10);
        row /= 10;
    } while (row > 0);
    *--p = char16_t(u'A' + column);
    // QChar is one UTF-16 unit, like char16_t, and QString copies the units, so the local buffer
    // may go.
    return QString(reinterpret_cast<const QChar*>(p), end - p);
}

Result rangeOf(const ObjectRef& app, std::int16_t sheet, const QString& addr)
{
    // Two reads, worksheets(sheet) and then range(addr), made anew for each cell because reaching
    // the cell is part of the measured work.
    return getPath(
        app, {{QLatin1StringView("worksheets"), {Variant(sheet)}}, {QLatin1StringView("range"), {Variant(addr)}}});
}

void setValue(const ObjectRef& app, std::int16_t sheet, const QString& addr, const Variant& value)
{
    const Result r = rangeOf(app, sheet, addr);
    // A failed lookup is skipped without a word; only the result of SaveAs decides whether the run
    // counts.
    if (r) {
        r.value.object()->set(u"Value", value);
    }
}

void setBold(const ObjectRef& app, std::int16_t sheet, const QString& addr)
{
    // Three reads and one set make four calls, against three in setValue.
    const Result r = getPath(app, {{QLatin1StringView("worksheets"), {Variant(sheet)}},
                                   {QLatin1StringView("range"), {Variant(addr)}},
                                   {QLatin1StringView("Font")}});
    if (r) {
        r.value.object()->set(u"Bold", Variant(true));
    }
}

// Seconds taken by one run: all calls up to and including SaveAs (what the
// xlwt script's time covers: writing and saving), then SaveAs alone, then
// quit with the freeing of the workbook.
struct RunTimes
{
    // Includes save, so the time of the calls alone is writeAndSave minus save.
    double writeAndSave = 0;
    double save = 0;
    double quit = 0;
};

// The whole conversion-shaped workload; returns false when the save failed.
bool writeWorkbook(const QString& path, const std::vector<QString>& texts, std::size_t& calls, RunTimes& times)
{
    QElapsedTimer clock;
    // Started before the application is made, so its start-up counts towards writeAndSave.
    clock.start();
    // The texts lie flat, nine to a row: column c of item i is at i * 9 + c.
    const int rows = int(texts.size() / 9);
    ClassRegistry registry;
    registerEmbeddedExcel(registry);
    const ObjectRef app = registry.start(QStringLiteral("Excel.Application")).value.object();
    app->get(u"workbooks").value.object()->call(u"Add");
    app->get(u"Application").value.object()->set(u"displayalerts", Variant(false));
    // The tally is kept by hand; here it covers workbooks, Add, Application and displayalerts.
    // Adjust it when calls are added or removed.
    calls += 4;

    // Typed as int16_t because a plain int would not compile as a Variant: it converts equally
    // well to double, int16_t and bool.
    const std::int16_t sheet = 1;
    const QString name = QStringLiteral("Ordenante de prueba, S.A.");
    // One spare sheet appended, as the sheet preparation does.
    {
        // The sheet count serves as the index of the last sheet. Both are read before Add, so
        // "after" refers to the sheet that was last before the new one came.
        const Variant n = getPath(app, {{QLatin1StringView("worksheets")}, {QLatin1StringView("Count")}}).value;
        const NamedArg after{QStringLiteral("after"), getPath(app, {{QLatin1StringView("worksheets"), {n}}}).value};
        app->get(u"worksheets")
            .value.object()
            ->call(u"Add")
            .value.object()
            ->call(u"Move", {}, std::span<const NamedArg>(&after, 1));
    }
    getPath(app, {{QLatin1StringView("worksheets"), {Variant(sheet)}}}).value.object()->set(u"Name", Variant(name));
    setValue(app, sheet, QStringLiteral("D1"), Variant(name));
    rangeOf(app, sheet, QStringLiteral("D1:G1")).value.object()->call(u"merge");
    {
        const ObjectRef title = rangeOf(app, sheet, QStringLiteral("D1")).value.object();
        title->get(u"Font").value.object()->set(u"Bold", Variant(true));
        title->get(u"Font").value.object()->set(u"colorindex", Variant(std::int16_t(5)));
    }
    calls += 12;
    for (int c = 0; c < 9; ++c) {
        setBold(app, sheet, address(c, 3));
        setValue(app, sheet, address(c, 3), Variant(QString::fromUtf8(kHeadings[c])));
        calls += 8;
    }

    for (int i = 0; i < rows; ++i) {
        // Row 1 holds the title and row 3 the headings, so items start at row 5, with row 4 left
        // empty.
        const int row = 5 + i;
        for (int c = 0; c < 9; ++c) {
            setValue(app, sheet, address(c, row), Variant(texts[std::size_t(i) * 9 + std::size_t(c)]));
            // worksheets, range and the set of Value.
            calls += 3;
        }
    }

    // One empty row separates the items from the total: 30000 items fill rows 5 to 30004 and the
    // total goes to row 30006.
    const int total = rows + 6;
    setBold(app, sheet, address(1, total));
    setValue(app, sheet, address(1, total), Variant("Total importes"));
    setBold(app, sheet, address(2, total));
    setValue(app, sheet, address(2, total), Variant(123456.78));
    getPath(app, {{QLatin1StringView("worksheets"), {Variant(sheet)}},
                  {QLatin1StringView("cells")},
                  {QLatin1StringView("entirecolumn")}})
        .value.object()
        ->call(u"autofit");
    getPath(app, {{QLatin1StringView("worksheets"), {Variant(sheet)}}, {QLatin1StringView("pagesetup")}})
        .value.object()
        ->set(u"CenterHorizontally", Variant(true));
    calls += 20;

    QElapsedTimer saving;
    saving.start();
    const NamedArg file{QStringLiteral("FileName"), Variant(path)};
    // The span only points at file, which therefore has to live until the call returns.
    const Result saved =
        app->get(u"ActiveWorkbook").value.object()->call(u"SaveAs", {}, std::span<const NamedArg>(&file, 1));
    times.save = saving.nsecsElapsed() / 1e9;
    times.writeAndSave = clock.nsecsElapsed() / 1e9;
    QElapsedTimer quitting;
    quitting.start();
    // Quit comes before the result of the save is looked at, so the application is told to end
    // after a failed save too. The reference in app lasts until the function returns, so its
    // release is not timed.
    app->call(u"quit");
    times.quit = quitting.nsecsElapsed() / 1e9;
    calls += 3;
    if (!saved) {
        std::fprintf(stderr, "SaveAs failed: %s\n", qPrintable(saved.error));
    }
    return saved.ok;
}

} // namespace

// Takes a copy, so the caller's run order stays as it was. The list must not be empty. An even
// count gives the upper of the two middle values: 1, 2, 3, 4 gives 3.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int main(int argc, char** argv)
{
    QCoreApplication qapp(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 30000;
    // At least one run, because median and the dereferenced minimum and maximum need a non-empty
    // list; atoi turns text that is no number into 0, which becomes 1 here.
    const int runs = std::max(1, argc > 2 ? std::atoi(argv[2]) : 5);
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("embedded.xls"));
    const QString theirs = dir.filePath(QStringLiteral("xlwt.xls"));

    // The texts are made beforehand, on both sides: only the writing is timed.
    std::vector<QString> texts;
    texts.reserve(std::size_t(rows) * 9);
    for (int i = 0; i < rows; ++i) {
        for (int c = 0; c < 9; ++c) {
            texts.push_back(rowText(i, c));
        }
    }

    std::size_t calls = 0;
    std::vector<double> oursSeconds;
    std::vector<double> saveSeconds;
    std::vector<double> quitSeconds;
    for (int run = 0; run < runs; ++run) {
        // Reset so that the printed figure is the count of one run and not the sum of them all.
        calls = 0;
        RunTimes times;
        // Each run saves to the same path, so the file size printed at the end is that of the last
        // run.
        if (!writeWorkbook(ours, texts, calls, times)) {
            return 1;
        }
        oursSeconds.push_back(times.writeAndSave);
        saveSeconds.push_back(times.save);
        quitSeconds.push_back(times.quit);
    }
    rusage self{};
    // The peak covers all embedded runs and the prepared texts; child processes are not part of
    // RUSAGE_SELF.
    getrusage(RUSAGE_SELF, &self);

    std::vector<double> theirsSeconds;
    std::vector<double> theirsWall;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        // The script gets only the row count and makes its own texts, so a change to rowText has
        // to be made there as well to keep the two workloads equal.
        const Command python = runCommand(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(TOLVAN_SOURCE_DIR "/bench/spreadsheet_xlwt.py"), theirs, QString::number(rows)}, -1,
            Channels::Separate);
        if (python.exitCode != 0) {
            std::fprintf(stderr, "xlwt script failed: %s\n", qPrintable(python.errors));
            return 1;
        }
        // Wall time includes starting the interpreter; the script's output is read as its own time
        // in seconds, and output that is not a number would read as 0.
        theirsWall.push_back(timer.nsecsElapsed() / 1e9);
        theirsSeconds.push_back(python.output.trimmed().toDouble());
    }
    rusage children{};
    // For children, ru_maxrss is the largest single process waited for, not a sum over the runs.
    getrusage(RUSAGE_CHILDREN, &children);

    const auto [oursMin, oursMax] = std::minmax_element(oursSeconds.begin(), oursSeconds.end());
    const auto [theirsMin, theirsMax] = std::minmax_element(theirsSeconds.begin(), theirsSeconds.end());
    std::printf("rows: %d x 9 text cells, %zu automation calls per run, %d runs each\n", rows, calls, runs);
    std::printf("embedded application, calls and SaveAs: median %.3f s (fastest %.3f, slowest %.3f); "
                "SaveAs alone median %.3f s; then quit median %.3f s; file %lld bytes\n",
                median(oursSeconds), *oursMin, *oursMax, median(saveSeconds), median(quitSeconds),
                QFileInfo(ours).size());
    std::printf("python3-xlwt, same cells and formats:  median %.3f s (fastest %.3f, slowest %.3f) inside the script, "
                "median %.3f s with interpreter start-up; file %lld bytes\n",
                median(theirsSeconds), *theirsMin, *theirsMax, median(theirsWall), QFileInfo(theirs).size());
    // Above 1 the embedded application is faster: 3.0 s against 0.5 s prints 6.0 x. The script's
    // own time is used, without interpreter start-up.
    std::printf("ratio of medians (xlwt script / embedded): %.1f x\n", median(theirsSeconds) / median(oursSeconds));
    // Linux gives ru_maxrss in kilobytes, hence the single division by 1024.
    std::printf("peak memory (ru_maxrss): this process %.1f MB, largest xlwt process %.1f MB\n",
                self.ru_maxrss / 1024.0, children.ru_maxrss / 1024.0);
    return 0;
}
