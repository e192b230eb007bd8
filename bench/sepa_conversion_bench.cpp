// Converts a generated SEPA payment status report (pain.002) of 50,000
// returned items in 10 ordering parties into a workbook, end to end, and the
// flat SEPA returns file (19.14) and the norm 58 file of the same items, in
// the same run and taking turns with the lxml + xlwt script that converts
// the same report into the same workbook (bench/conversion_lxml_xlwt.py, run
// by /usr/bin/python3). Each conversion runs in a fresh process, so that its
// time is the whole process's and its peak memory its own; before each one
// the disk is brought up to date, untimed (the script does not flush its
// file). Prints min/median/max of each, whole process and the conversion's
// own time (the program's start-up left out), and the ratios of the medians;
// and the same for libxml2's push parser alone going through the report with
// handlers that do nothing (fed as the reader feeds it), the least any
// conversion through it can take.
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
#include <QTemporaryDir>

#include <libxml/parser.h>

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
    return {"REF" + std::to_string(p * kItemsPerParty + i),
            "TITULAR NU\xC3\x91"
            "EZ "
                + std::to_string(i),
            "CUOTA MENSUAL " + std::to_string(i % 12 + 1),
            "INT" + std::to_string(i),
            static_cast<long>((i * 7919 + p) % 10000000),
            static_cast<char>('1' + i % 5)};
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
        out << RecordBuilder("2219143002")
                   .at(11, id)
                   .at(46, "20050118")
                   .at(54, "ORDENANTE " + std::to_string(p + 1) + " S.L.")
                   .at(266, "ES7921000418450200051332")
                   .width(600)
                   .str()
            << "\r\n";
        long long block = 0;
        for (int i = 0; i < kItemsPerParty; ++i) {
            const Item it = item(p, i);
            std::string titular = it.titular;
            titular.replace(titular.find("\xC3\x91"), 2, "\xD1"); // the office's 8-bit set
            const AdeudoPlano adeudo{.referencia = it.referencia,
                                     .mandato = it.interna,
                                     .centimos = it.cents,
                                     .titular = titular,
                                     .cuenta = "ES0700491500051234567890",
                                     .concepto = it.concepto,
                                     .motivo = kCodes[it.motivo - '1'],
                                     .fechaCobro = "20050115"};
            out << adeudo.str() << "\r\n";
            block += it.cents;
        }
        out << RecordBuilder("24")
                   .at(3, id)
                   .at(38, "20050118")
                   .at(46, ceros(block, 17))
                   .at(63, ceros(kItemsPerParty, 8))
                   .width(600)
                   .str()
            << "\r\n";
        out << RecordBuilder("25").at(3, id).at(38, ceros(block, 17)).at(55, ceros(kItemsPerParty, 8)).width(600).str()
            << "\r\n";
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

// The child's part for the parser alone: every element and text of the
// file, the file read in 64 KiB pieces and given to the parser 16 KiB at a
// time, as the reader gives it; prints its seconds.
int tokensOnce(const char* in)
{
    constexpr qsizetype kPart = 16 * 1024;
    QFile file(QString::fromLocal8Bit(in));
    if (!file.open(QIODevice::ReadOnly)) {
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    xmlSAXHandler handlers{};
    handlers.initialized = XML_SAX2_MAGIC;
    static long long events = 0;
    handlers.startElementNs = [](void*, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int,
                                 const xmlChar**) { ++events; };
    handlers.endElementNs = [](void*, const xmlChar*, const xmlChar*, const xmlChar*) { ++events; };
    handlers.characters = [](void*, const xmlChar*, int) { ++events; };
    handlers.serror = [](void*, xmlErrorPtr) {};
    xmlParserCtxtPtr parser = xmlCreatePushParserCtxt(&handlers, nullptr, nullptr, 0, nullptr);
    xmlCtxtUseOptions(parser, XML_PARSE_NONET);
    QByteArray piece;
    int failed = 0;
    while (!failed && !(piece = file.read(64 * 1024)).isEmpty()) {
        for (qsizetype at = 0; at < piece.size() && !failed; at += kPart) {
            failed = xmlParseChunk(parser, piece.constData() + at, int(std::min<qsizetype>(kPart, piece.size() - at)),
                                   0);
        }
    }
    if (!failed) {
        failed = xmlParseChunk(parser, nullptr, 0, 1);
    }
    xmlFreeParserCtxt(parser);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (failed || events == 0) {
        return 1;
    }
    std::printf("%.6f\n", seconds);
    return 0;
}

// One run in a process of its own: its whole time, the time it printed (its
// own, start-up left out; none for the script) and its peak memory; no value
// when it failed.
struct Measure
{
    double wall = -1;
    double seconds = -1;
    double peakMiB = 0;
};

Measure measure(const std::vector<std::string>& argv, bool printsItsTime)
{
    bench::settleDisk();
    const bench::ProcessRun run = bench::runProcess(argv);
    if (!run.ok) {
        return {};
    }
    return {run.seconds, printsItsTime ? std::atof(run.output.c_str()) : run.seconds, run.peakMiB};
}

// Prints the spread of the runs' whole and own times and their largest peak;
// gives the medians.
std::pair<double, double> report(const char* what, const std::vector<Measure>& runs)
{
    std::vector<double> wall, seconds;
    double peak = 0;
    for (const Measure& m : runs) {
        wall.push_back(m.wall);
        seconds.push_back(m.seconds);
        peak = std::max(peak, m.peakMiB);
    }
    const bench::Spread w = bench::spread(wall);
    const bench::Spread s = bench::spread(seconds);
    std::printf("%-16s whole process min %.3f s  median %.3f s  max %.3f s | own median %.3f s | peak RSS %.1f MiB\n",
                what, w.min, w.median, w.max, s.median, peak);
    return {w.median, s.median};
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
    const std::string script = TOLVAN_SOURCE_DIR "/bench/conversion_lxml_xlwt.py";
    const std::string normBook = dir.filePath(QStringLiteral("n.xls")).toStdString();
    const std::string sepaBook = dir.filePath(QStringLiteral("s.xls")).toStdString();
    const std::string pythonBook = dir.filePath(QStringLiteral("p.xls")).toStdString();
    const std::string flatBook = dir.filePath(QStringLiteral("f.xls")).toStdString();
    // The five take turns, the one that goes first changing from round to
    // round, so that each follows each of the others as often.
    const std::vector<std::pair<std::vector<std::string>, bool>> commands = {
        {{exe, "--convert", norma, normBook}, true},
        {{exe, "--convert", sepa, sepaBook}, true},
        {{"/usr/bin/python3", script, sepa, pythonBook}, false},
        {{exe, "--tokens", sepa, std::string()}, true},
        {{exe, "--convert", plano, flatBook}, true},
    };
    std::vector<std::vector<Measure>> measures(commands.size());
    for (int run = 0; run < runs; ++run) {
        for (std::size_t k = 0; k < commands.size(); ++k) {
            const std::size_t c = (k + std::size_t(run)) % commands.size();
            const Measure m = measure(commands[c].first, commands[c].second);
            if (m.wall < 0 || (c == 2 && !QFileInfo::exists(QString::fromStdString(pythonBook)))) {
                std::fprintf(stderr, "a conversion wrote no workbook, or the report did not parse\n");
                return 1;
            }
            measures[c].push_back(m);
        }
    }
    const std::vector<Measure>& normRuns = measures[0];
    const std::vector<Measure>& sepaRuns = measures[1];
    const std::vector<Measure>& pythonRuns = measures[2];
    const std::vector<Measure>& tokenRuns = measures[3];
    const std::vector<Measure>& flatRuns = measures[4];
    const auto [normWall, normOwn] = report("norm 58", normRuns);
    const auto [sepaWall, sepaOwn] = report("SEPA pain.002", sepaRuns);
    const auto [pythonWall, pythonOwn] = report("lxml + xlwt", pythonRuns);
    const auto [tokenWall, tokenOwn] = report("XML parse only", tokenRuns);
    const auto [flatWall, flatOwn] = report("flat 19.14", flatRuns);
    (void)pythonOwn;
    (void)tokenWall;
    std::printf("ratio SEPA / norm 58 (medians): whole process %.2f, own time %.2f\n", sepaWall / normWall,
                sepaOwn / normOwn);
    std::printf("ratio flat 19.14 / norm 58 (medians): whole process %.2f, own time %.2f\n", flatWall / normWall,
                flatOwn / normOwn);
    std::printf("ratio lxml + xlwt / SEPA (medians, whole process): %.2f\n", pythonWall / sepaWall);
    std::printf("XML parse only: %.1f MB/s, %.2f of the norm 58 conversion's own time; load average %.2f\n",
                double(QFileInfo(QString::fromStdString(sepa)).size()) / tokenOwn / 1e6, tokenOwn / normOwn,
                bench::loadAverage());
    return 0;
}
