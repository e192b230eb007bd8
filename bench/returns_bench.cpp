// Reads and examines a generated returns file of 100,000 returned items in
// 10 ordering parties, as the runs do, against a plain line-by-line read of
// the same file, and prints both times and their ratio.
#include "tests/support/RecordBuilder.h"
#include "tests/support/RecordingMessages.h"

#include "core/EventPump.h"
#include "returns/OpenFiles.h"
#include "returns/Record.h"
#include "returns/ReturnsFile.h"
#include "returns/Windows1252.h"

#include <QString>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

// The lines of a norm 58 file: presenter header, then per party a header and its items.
std::vector<std::string> returnsLines(int parties, int itemsPerParty)
{
    std::vector<std::string> lines;
    lines.push_back(padded("5195" + std::string(12, ' ') + "311204", 162));
    for (int p = 0; p < parties; ++p) {
        lines.push_back(
            padded("5370" + std::string(24, ' ') + padded("ORDENANTE " + std::to_string(p), 40) + "21000418450200051332", 162));
        for (int i = 0; i < itemsPerParty; ++i) {
            char amount[16];
            std::snprintf(amount, sizeof amount, "%010d", (i * 37) % 100000000);
            std::string line = "5670" + std::string(12, ' ') + padded("REF" + std::to_string(i), 12)
                + padded("TITULAR N\xDA\xD1" "EZ " + std::to_string(i), 40) + "00491500051234567890" + amount + "000001"
                + padded("INT" + std::to_string(i), 10) + padded("CUOTA MENSUAL", 40) + "2" + "150105";
            lines.push_back(padded(line, 162));
        }
    }
    lines.push_back(padded("5970", 162));
    return lines;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main()
{
    const std::string path = "/tmp/tolvan-returns-bench-" + std::to_string(getpid()) + ".txt";
    if (!writeReturnsFile(path, returnsLines(10, 10000))) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }

    // Plain read: every line into a string, nothing else.
    auto start = std::chrono::steady_clock::now();
    std::size_t plainLines = 0, plainBytes = 0;
    {
        std::ifstream in(path, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            ++plainLines;
            plainBytes += line.size();
        }
    }
    const double plain = secondsSince(start);

    // The runs' reader alone: open, recognise, tell every record's kind.
    start = std::chrono::steady_clock::now();
    PrintedMessages messages;
    NoEventPump pump;
    std::size_t kinds[4] = {};
    {
        auto file = returns::openReturnsFile(QString::fromStdString(path), messages);
        if (!file) {
            return 1;
        }
        returns::forEachRecord(*file, pump, [&](const std::string& line) {
            ++kinds[static_cast<int>(returns::recordKind(line))];
            return true;
        });
        returns::openfiles::closeAll();
    }
    const double dispatched = secondsSince(start);

    // The runs' read: open, recognise, examine every record and take its fields.
    start = std::chrono::steady_clock::now();
    std::size_t items = 0, textChars = 0;
    std::int64_t cents = 0;
    auto file = returns::openReturnsFile(QString::fromStdString(path), messages);
    if (!file) {
        return 1;
    }
    returns::forEachRecord(*file, pump, [&](const std::string& line) {
        using namespace returns;
        if (recordKind(line) == RecordKind::Devolucion) {
            ++items;
            textChars += fromWindows1252(trimmedField(line, pos::NombreTitular)).size();
            textChars += fromWindows1252(trimmedField(line, pos::Concepto)).size();
            textChars += cuentaLibro(line).size() + fechaVto(line).size();
            textChars += std::string_view(motivoLibro(line)).size();
            cents += importeCentimosLibro(line).value_or(0);
        }
        return true;
    });
    returns::openfiles::closeAll();
    const double examined = secondsSince(start);
    std::remove(path.c_str());

    std::printf("file: %zu lines, %.1f MB, %zu returned items\n", plainLines, plainBytes / 1e6, items);
    std::printf("plain line read:     %.3f s\n", plain);
    std::printf("read, tell the kind: %.3f s (ratio to plain %.2f)\n", dispatched, dispatched / plain);
    std::printf("read and examine:    %.3f s (ratio to plain %.2f), every field taken and decoded\n", examined,
                examined / plain);
    std::printf("(checksum %lld cents, %zu characters, %zu items by kind)\n", static_cast<long long>(cents), textChars,
                kinds[static_cast<int>(returns::RecordKind::Devolucion)]);
    return 0;
}
