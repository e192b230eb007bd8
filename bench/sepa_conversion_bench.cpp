// Converts a generated SEPA payment status report (pain.002) of 50,000
// returned items in 10 ordering parties into a workbook, end to end, and the
// flat SEPA returns file (19.14) and the norm 58 file of the same items, in
// the same run and alternating. Each
// conversion runs in a fresh process of this program, so that its peak
// memory is its own. Prints min/median/max of both and their ratio, and the
// same for QXmlStreamReader alone stepping through every token of the report
// (fed as the reader feeds it), the least any conversion through it can take.
//
//   sepa_conversion_bench [RUNS]          (default 5 runs of each)
//   sepa_conversion_bench --write FOLDER  (only writes the two files)
#include "bench/WholeProcess.h"
#include "tests/support/FlatSepaFile.h"
#include "tests/support/RecordBuilder.h"
#include "tests/support/RecordingMessages.h"

#include "automation/ClassRegistry.h"
#include "export/modMain.h"
#include "core/EventPump.h"
#include "returns/OpenFiles.h"
#include "core/UserMessages.h"
#include "spreadsheet/EmbeddedExcel.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kParties = 10;
constexpr int kItemsPerParty = 5000;

// The values of item i of party p, shared by both files.
struct Item
{
    std::string referencia, titular, concepto, interna;
    long cents;
    char motivo;
};

Item item(int p, int i)
{
    return {"REF" + std::to_string(p * kItemsPerParty + i), "TITULAR NU\xC3\x91" "EZ " + std::to_string(i),
            "CUOTA MENSUAL " + std::to_string(i % 12 + 1), "INT" + std::to_string(i),
            static_cast<long>((i * 7919 + p) % 10000000), static_cast<char>('1' + i % 5)};
}

void writeNorma58(const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    out << presentador("58") << "\r\n";
    for (int p = 0; p < kParties; ++p) {
        out << ordenante("ORDENANTE " + std::to_string(p + 1) + " S.L.") << "\r\n";
        for (int i = 0; i < kItemsPerParty; ++i) {
            const Item it = item(p, i);
            char importe[16];
            std::snprintf(importe, sizeof importe, "%010ld", it.cents);
            std::string titular = it.titular;
            titular.replace(titular.find("\xC3\x91"), 2, "\xD1"); // the office's 8-bit set
            const Devolucion record{.referencia = it.referencia,
                                    .titular = titular,
                                    .importe = importe,
                                    .referenciaInterna = it.interna,
                                    .concepto = it.concepto,
                                    .motivo = std::string(1, it.motivo),
                                    .fechaVto = "150105"};
            out << record.str() << "\r\n";
        }
    }
    out << RecordBuilder("59").width(162).str() << "\r\n";
}

constexpr const char* kCodes[] = {"AC01", "AM04", "MD01", "MS02", "ZZ99"};

// The flat returns file of the same items: one creditor block each, its
// totals, and the general total.
void writeFlat(const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    const std::vector<std::string> header = FicheroPlano('2', "19143", "20050120").lines(true);
    out << header.front() << "\r\n";
    long long total = 0;
    for (int p = 0; p < kParties; ++p) {
        const std::string id = "ES" + ceros(p + 10, 2) + "000B" + ceros(p + 1, 8);
        out << RecordBuilder("2219143002").at(11, id).at(46, "20050118")
                   .at(54, "ORDENANTE " + std::to_string(p + 1) + " S.L.").at(266, "ES7921000418450200051332")
                   .width(600).str()
            << "\r\n";
        long long block = 0;
        for (int i = 0; i < kItemsPerParty; ++i) {
            const Item it = item(p, i);
            std::string titular = it.titular;
            titular.replace(titular.find("\xC3\x91"), 2, "\xD1"); // the office's 8-bit set
            const AdeudoPlano adeudo{.referencia = it.referencia, .mandato = it.interna, .centimos = it.cents,
                                     .titular = titular, .cuenta = "ES0700491500051234567890",
                                     .concepto = it.concepto, .motivo = kCodes[it.motivo - '1'],
                                     .fechaCobro = "20050115"};
            out << adeudo.str() << "\r\n";
            block += it.cents;
        }
        out << RecordBuilder("24").at(3, id).at(38, "20050118").at(46, ceros(block, 17))
                   .at(63, ceros(kItemsPerParty, 8)).width(600).str() << "\r\n";
        out << RecordBuilder("25").at(3, id).at(38, ceros(block, 17)).at(55, ceros(kItemsPerParty, 8))
                   .width(600).str() << "\r\n";
        total += block;
    }
    out << RecordBuilder("99").at(3, ceros(total, 17)).at(20, ceros(kParties * kItemsPerParty, 8)).width(600).str()
        << "\r\n";
}

void writePain002(const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.002.001.03\">\n<CstmrPmtStsRpt>\n"
           "<GrpHdr><MsgId>BENCH</MsgId><CreDtTm>2005-01-20T10:00:00</CreDtTm>"
           "<InitgPty><Nm>BANCO</Nm></InitgPty></GrpHdr>\n"
           "<OrgnlGrpInfAndSts><OrgnlMsgId>REM</OrgnlMsgId><OrgnlMsgNmId>pain.008.001.02</OrgnlMsgNmId>"
           "</OrgnlGrpInfAndSts>\n";
    for (int p = 0; p < kParties; ++p) {
        const std::string creditor = "ORDENANTE " + std::to_string(p + 1) + " S.L.";
        out << "<OrgnlPmtInfAndSts><OrgnlPmtInfId>P" << p << "</OrgnlPmtInfId>\n";
        for (int i = 0; i < kItemsPerParty; ++i) {
            const Item it = item(p, i);
            char amount[32];
            std::snprintf(amount, sizeof amount, "%ld.%02ld", it.cents / 100, it.cents % 100);
            out << "<TxInfAndSts><OrgnlEndToEndId>" << it.referencia << "</OrgnlEndToEndId><TxSts>RJCT</TxSts>"
                << "<StsRsnInf><Rsn><Cd>" << kCodes[it.motivo - '1'] << "</Cd></Rsn></StsRsnInf>\n"
                << "<OrgnlTxRef><Amt><InstdAmt Ccy=\"EUR\">" << amount << "</InstdAmt></Amt>"
                << "<ReqdColltnDt>2005-01-15</ReqdColltnDt><MndtRltdInf><MndtId>" << it.interna
                << "</MndtId></MndtRltdInf><RmtInf><Ustrd>" << it.concepto << "</Ustrd></RmtInf>\n"
                << "<Dbtr><Nm>" << it.titular << "</Nm></Dbtr><DbtrAcct><Id><IBAN>ES0700491500051234567890</IBAN>"
                << "</Id></DbtrAcct>\n<Cdtr><Nm>" << creditor << "</Nm></Cdtr><CdtrAcct><Id>"
                << "<IBAN>ES7921000418450200051332</IBAN></Id></CdtrAcct></OrgnlTxRef></TxInfAndSts>\n";
        }
        out << "</OrgnlPmtInfAndSts>\n";
    }
    out << "</CstmrPmtStsRpt>\n</Document>\n";
}

// The child's part: one conversion; prints its seconds.
int convertOnce(const char* in, const char* out)
{
    int argc = 1;
    char name[] = "sepa_conversion_bench";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    automation::ClassRegistry registry;
    registerEmbeddedExcel(registry);
    PrintedMessages messages;
    NoEventPump pump;
    const auto start = std::chrono::steady_clock::now();
    GenerarLibro(QString::fromLocal8Bit(in), QString::fromLocal8Bit(out), messages, pump, registry);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    returns::openfiles::closeAll();
    if (messages.count > 0 || !QFileInfo::exists(QString::fromLocal8Bit(out))) {
        return 1;
    }
    std::printf("%.6f\n", seconds);
    return 0;
}

// The child's part for the parser alone: every token of the file, the file
// fed in 64 KiB pieces; prints its seconds.
int tokensOnce(const char* in)
{
    QFile file(QString::fromLocal8Bit(in));
    if (!file.open(QIODevice::ReadOnly)) {
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    QXmlStreamReader xml;
    long long tokens = 0;
    for (;;) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::Invalid && xml.error() == QXmlStreamReader::PrematureEndOfDocumentError
            && !file.atEnd()) {
            xml.addData(file.read(64 * 1024));
            continue;
        }
        if (token == QXmlStreamReader::Invalid || token == QXmlStreamReader::EndDocument) {
            break;
        }
        ++tokens;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (xml.hasError() || tokens == 0) {
        return 1;
    }
    std::printf("%.6f\n", seconds);
    return 0;
}

// One run in a child process of this program: the seconds it printed (its
// own time, start-up left out) and its peak memory; no value when it failed.
struct Measure
{
    double seconds = -1;
    double peakMiB = 0;
};

Measure measure(const std::string& self, const std::string& mode, const std::string& in, const std::string& out)
{
    const bench::ProcessRun run = bench::runProcess({self, mode, in, out});
    return run.ok ? Measure{std::atof(run.output.c_str()), run.peakMiB} : Measure{};
}

// Prints the spread of the runs' own times and their largest peak; gives the median.
double report(const char* what, const std::vector<Measure>& runs)
{
    std::vector<double> seconds;
    double peak = 0;
    for (const Measure& m : runs) {
        seconds.push_back(m.seconds);
        peak = std::max(peak, m.peakMiB);
    }
    const bench::Spread s = bench::spread(seconds);
    std::printf("%-16s min %.3f s  median %.3f s  max %.3f s  peak RSS %.1f MiB\n", what, s.min, s.median, s.max,
                peak);
    return s.median;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--convert") {
        return convertOnce(argv[2], argv[3]);
    }
    if (argc == 4 && std::string(argv[1]) == "--tokens") {
        return tokensOnce(argv[2]);
    }
    if (argc == 3 && std::string(argv[1]) == "--write") {
        // Only the two files, to profile a conversion of them: FOLDER/DEVOL58.TXT and FOLDER/DEVOL.XML.
        writeNorma58(std::string(argv[2]) + "/DEVOL58.TXT");
        writePain002(std::string(argv[2]) + "/DEVOL.XML");
        return 0;
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const std::string norma = dir.filePath(QStringLiteral("DEVOL58.TXT")).toStdString();
    const std::string sepa = dir.filePath(QStringLiteral("DEVOL.XML")).toStdString();
    const std::string plano = dir.filePath(QStringLiteral("DEVOL1914.TXT")).toStdString();
    writeNorma58(norma);
    writePain002(sepa);
    writeFlat(plano);
    const auto bytes = [](const std::string& path) {
        return static_cast<long long>(QFileInfo(QString::fromStdString(path)).size());
    };
    std::printf("%d returned items in %d ordering parties: norm 58 file %lld bytes, pain.002 %lld bytes, "
                "flat 19.14 %lld bytes\n",
                kParties * kItemsPerParty, kParties, bytes(norma), bytes(sepa), bytes(plano));

    const char* self = "/proc/self/exe";
    char exe[4096];
    const ssize_t len = readlink(self, exe, sizeof exe - 1);
    if (len <= 0) {
        return 1;
    }
    exe[len] = '\0';
    std::vector<Measure> normRuns, sepaRuns, tokenRuns, flatRuns;
    for (int run = 0; run < runs; ++run) {
        const Measure n = measure(exe, "--convert", norma, dir.filePath(QStringLiteral("n.xls")).toStdString());
        const Measure f = measure(exe, "--convert", plano, dir.filePath(QStringLiteral("f.xls")).toStdString());
        const Measure s = measure(exe, "--convert", sepa, dir.filePath(QStringLiteral("s.xls")).toStdString());
        const Measure t = measure(exe, "--tokens", sepa, std::string());
        if (n.seconds < 0 || s.seconds < 0 || t.seconds < 0 || f.seconds < 0) {
            std::fprintf(stderr, "a conversion wrote no workbook, or the report did not parse\n");
            return 1;
        }
        normRuns.push_back(n);
        sepaRuns.push_back(s);
        tokenRuns.push_back(t);
        flatRuns.push_back(f);
    }
    const double normMedian = report("norm 58", normRuns);
    const double sepaMedian = report("SEPA pain.002", sepaRuns);
    const double tokenMedian = report("XML tokens only", tokenRuns);
    const double flatMedian = report("flat 19.14", flatRuns);
    std::printf("ratio SEPA / norm 58 (medians): %.2f\n", sepaMedian / normMedian);
    std::printf("ratio flat 19.14 / norm 58 (medians): %.2f\n", flatMedian / normMedian);
    std::printf("ratio XML tokens only / norm 58 (medians): %.2f; load average %.2f\n", tokenMedian / normMedian,
                bench::loadAverage());
    return 0;
}
