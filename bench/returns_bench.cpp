// Reads and examines a generated returns file of 100,000 returned items in
// 10 ordering parties, as the runs do, against a plain line-by-line read of
// the same file, and prints the times and their ratios: the records' kinds
// told, their fields taken one by one, and the file read into the item
// model that both runs consume.
#include "tests/support/RecordBuilder.h"
#include "tests/support/RecordingMessages.h"

#include "core/EventPump.h"
#include "returns/Devolucion.h"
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
        lines.push_back(padded("5370" + std::string(24, ' ') + padded("ORDENANTE " + std::to_string(p), 40)
                                   + "21000418450200051332",
                               162));
        for (int i = 0; i < itemsPerParty; ++i) {
            char amount[16];
            std::snprintf(amount, sizeof amount, "%010d", (i * 37) % 100000000);
            std::string line = "5670" + std::string(12, ' ') + padded("REF" + std::to_string(i), 12)
                               + padded("TITULAR N\xDA\xD1"
                                        "EZ "
                                            + std::to_string(i),
                                        40)
                               + "00491500051234567890" + amount + "000001" + padded("INT" + std::to_string(i), 10)
                               + padded("CUOTA MENSUAL", 40) + "2" + "150105";
            lines.push_back(padded(line, 162));
        }
    }
    lines.push_back(padded("5970", 162));
    return lines;
}

// Takes what the conversion takes of each item of the model; the receipt's
// texts are read too when `conRecibo`, as for the print run.
struct TakeItems final : returns::ItemSink
{
    explicit TakeItems(bool conRecibo) : conRecibo(conRecibo) { }
    bool recibos() const override { return conRecibo; }
    bool presentador(const returns::Presentador&) override { return true; }
    bool ordenante(const returns::Ordenante& o) override
    {
        textChars += std::size_t(o.nombre.size());
        return true;
    }
    bool devolucion(const returns::Devolucion& d) override
    {
        ++items;
        textChars += std::size_t(d.nombreTitular.size() + d.concepto.size() + d.cuentaCorriente.size()
                                 + d.fechaVto.size() + d.motivoLibro.size());
        cents += d.centimos.value_or(0);
        return true;
    }
    const bool conRecibo;
    std::size_t items = 0;
    std::size_t textChars = 0;
    std::int64_t cents = 0;
};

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

    // The runs' read through the item model: every field of every item worded
    // for the workbook (the conversion), and for the receipt too (the print run).
    const auto readModel = [&](TakeItems& model) {
        const auto begin = std::chrono::steady_clock::now();
        if (auto opened = returns::openReturnsFile(QString::fromStdString(path), messages)) {
            returns::forEachItem(*opened, pump, model);
        }
        returns::openfiles::closeAll();
        return secondsSince(begin);
    };
    TakeItems libro(false), recibo(true);
    const double modelled = readModel(libro);
    const double modelledRecibo = readModel(recibo);
    std::remove(path.c_str());

    std::printf("file: %zu lines, %.1f MB, %zu returned items\n", plainLines, plainBytes / 1e6, items);
    std::printf("plain line read:     %.3f s\n", plain);
    std::printf("read, tell the kind: %.3f s (ratio to plain %.2f)\n", dispatched, dispatched / plain);
    std::printf("read and examine:    %.3f s (ratio to plain %.2f), every field taken and decoded\n", examined,
                examined / plain);
    std::printf("read into the model: %.3f s (ratio to plain %.2f), %zu items, the workbook's texts\n", modelled,
                modelled / plain, libro.items);
    std::printf("  and the receipt's: %.3f s (ratio to plain %.2f), %zu items\n", modelledRecibo,
                modelledRecibo / plain, recibo.items);
    std::printf("(checksum %lld cents, %zu characters, %zu items by kind)\n", static_cast<long long>(cents), textChars,
                kinds[static_cast<int>(returns::RecordKind::Devolucion)]);
    return 0;
}
