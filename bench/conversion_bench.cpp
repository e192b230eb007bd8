// Converts a generated norm 58 returns file of 50,000 returned items in 10
// ordering parties into a workbook, end to end (reading, every by-name call,
// saving), and the same file with the committed xlwt script, in the same run.
// Prints both times (medians of several runs), their ratio and the peak
// memory of each.
//
// Without the embedded spreadsheet application the program's run is timed
// against a stand-in application that accepts every call and keeps nothing:
// that figure is the run's own cost, without a workbook.
#include "tests/support/RecordBuilder.h"

#include "automation/ClassRegistry.h"
#include "core/EventPump.h"
#include "core/UserMessages.h"
#include "export/modMain.h"
#include "returns/OpenFiles.h"
#ifdef TOLVAN_HAVE_EMBEDDED_EXCEL
#include "spreadsheet/EmbeddedExcel.h"
#endif

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sys/resource.h>
#include <vector>

using automation::ObjectRef;
using automation::Result;
using automation::Variant;

namespace {

constexpr int kParties = 10;
constexpr int kItemsPerParty = 5000;
constexpr int kProgramRuns = 5;
constexpr int kScriptRuns = 3;

class PrintedMessages final : public UserMessages
{
public:
    void showMessage(const QString& text, MessageIcon) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        ++shown;
    }
    int shown = 0;
};

// An application that answers every call with itself and keeps nothing.
struct NullApplication final : automation::Object
{
    Result get(QStringView, std::span<const Variant>) override { return Result::success(Variant(self())); }
    Result set(QStringView, const Variant&) override { return Result::success(); }
    Result call(QStringView, std::span<const Variant>, std::span<const automation::NamedArg>) override
    {
        return Result::success(Variant(self()));
    }
    ObjectRef self() { return ObjectRef(weak.lock()); }
    std::weak_ptr<NullApplication> weak;
};

// The norm 58 file: presenter header, per party a header and its items, and a
// closing record.
void writeFile(const QString& path)
{
    std::ofstream out(path.toStdString(), std::ios::binary);
    out << presentador("58") << "\r\n";
    for (int p = 0; p < kParties; ++p) {
        out << ordenante("ORDENANTE " + std::to_string(p + 1) + " S.L.") << "\r\n";
        for (int i = 0; i < kItemsPerParty; ++i) {
            char importe[16];
            std::snprintf(importe, sizeof importe, "%010d", (i * 7919 + p) % 10000000);
            Devolucion item{.referencia = "REF" + std::to_string(p * kItemsPerParty + i),
                      .titular = "TITULAR N\xDA\xD1" "EZ " + std::to_string(i),
                      .importe = importe,
                      .referenciaInterna = "INT" + std::to_string(i),
                      .concepto = "CUOTA MENSUAL " + std::to_string(i % 12 + 1),
                      .motivo = std::string(1, char('1' + i % 5)),
                      .fechaVto = "150105"};
            out << item.str() << "\r\n";
        }
    }
    out << RecordBuilder("59").width(162).str() << "\r\n";
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double peakMegabytes(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

// One conversion by the program's run; seconds, or a negative number when no
// workbook was written.
double convert(const automation::ClassRegistry& registry, const QString& in, const QString& out, bool expectFile)
{
    PrintedMessages messages;
    NoEventPump pump;
    const auto start = std::chrono::steady_clock::now();
    GenerarLibro(in, out, messages, pump, registry);
    const double seconds = secondsSince(start);
    returns::openfiles::closeAll();
    if (messages.shown > 0 || (expectFile && !QFileInfo::exists(out))) {
        return -1;
    }
    return seconds;
}

} // namespace

int main()
{
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const QString in = dir.filePath(QStringLiteral("DEVOL58.TXT"));
    writeFile(in);
    std::printf("returns file: %d ordering parties, %d returned items, %lld bytes\n", kParties,
                kParties * kItemsPerParty, static_cast<long long>(QFileInfo(in).size()));

    // The run alone, against an application that does nothing.
    automation::ClassRegistry nullRegistry;
    nullRegistry.registerClass(QString::fromLatin1(exporting::kClaseExcel),
                               {[] { return Result::failure(QStringLiteral("none running")); },
                                [] {
                                    auto app = std::make_shared<NullApplication>();
                                    app->weak = app;
                                    return Result::success(Variant(ObjectRef(app)));
                                }});
    const double alone = convert(nullRegistry, in, dir.filePath(QStringLiteral("null.xls")), false);
    std::printf("run against a do-nothing application: %.3f s\n", alone);

#ifdef TOLVAN_HAVE_EMBEDDED_EXCEL
    automation::ClassRegistry registry;
    registerEmbeddedExcel(registry);
    const QString ours = dir.filePath(QStringLiteral("DEVOL58.xls"));
    std::vector<double> programRuns;
    for (int run = 0; run < kProgramRuns; ++run) {
        const double seconds = convert(registry, in, ours, true);
        if (seconds < 0) {
            std::fprintf(stderr, "the program wrote no workbook\n");
            return 1;
        }
        programRuns.push_back(seconds);
    }
    const double program = median(programRuns);
    std::printf("program (embedded application): median %.3f s of %d runs (fastest %.3f s), workbook %lld bytes\n",
                program, kProgramRuns, *std::min_element(programRuns.begin(), programRuns.end()),
                static_cast<long long>(QFileInfo(ours).size()));
#endif
    const double programPeak = peakMegabytes(RUSAGE_SELF);

    const QString script = QStringLiteral(TOLVAN_SOURCE_DIR "/bench/conversion_xlwt.py");
    const QString theirs = dir.filePath(QStringLiteral("DEVOL58-xlwt.xls"));
    std::vector<double> scriptRuns;
    for (int run = 0; run < kScriptRuns; ++run) {
        QProcess python;
        const auto start = std::chrono::steady_clock::now();
        python.start(QStringLiteral("/usr/bin/python3"), {script, in, theirs});
        const bool finished = python.waitForFinished(10 * 60 * 1000);
        scriptRuns.push_back(secondsSince(start));
        if (!finished || python.exitCode() != 0 || !QFileInfo::exists(theirs)) {
            std::fprintf(stderr, "the xlwt script failed: %s\n", python.readAllStandardError().constData());
            return 1;
        }
    }
    const double scriptSeconds = median(scriptRuns);
    std::printf("xlwt script: median %.3f s of %d runs, workbook %lld bytes\n", scriptSeconds, kScriptRuns,
                static_cast<long long>(QFileInfo(theirs).size()));
#ifdef TOLVAN_HAVE_EMBEDDED_EXCEL
    std::printf("ratio script / program: %.1fx (goal: at least 10x)\n", scriptSeconds / program);
#else
    std::printf("ratio script / run alone: %.1fx (no embedded application in this build)\n", scriptSeconds / alone);
#endif
    std::printf("peak memory: program %.1f MB (goal: under 150 MB), script %.1f MB\n", programPeak,
                peakMegabytes(RUSAGE_CHILDREN));
    return 0;
}
