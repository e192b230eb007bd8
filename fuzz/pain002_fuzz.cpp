// Feeds arbitrary bytes to the SEPA report reader as a whole file, then takes
// every value of every returned item as both runs do.
#include "tests/support/RecordingMessages.h"

#include "core/EventPump.h"
#include "returns/OpenFiles.h"
#include "returns/Pain002.h"
#include "returns/ReturnsFile.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// What every value of an item is, whatever the report: no longer than a
// value is kept, without XML white space around it, and whole characters
// only (a half of a character written as two never stands alone).
void checkValue(const QString& value)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    if (value.size() > returns::sepa::Pain002Reader::kMaxValor
        || (!value.isEmpty() && (blank(value.front()) || blank(value.back())))) {
        std::abort();
    }
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c.isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            std::abort();
        }
    }
}

void takeEveryValue(const returns::sepa::Devolucion& item)
{
    using namespace returns::sepa;
    volatile std::size_t sink = 0;
    paraCadaValor(item, [&sink](const QString& value) {
        checkValue(value);
        sink += static_cast<std::size_t>(value.size());
    });
    sink += static_cast<std::size_t>(importeCentimos(item.importe).value_or(0));
    sink += static_cast<std::size_t>(importeTextoLibro(item.importe).value_or(QString()).size());
    sink += static_cast<std::size_t>(importeLibro(item.importe, item.moneda).size());
    sink += static_cast<std::size_t>(importeTotalCentimos(item.importe, item.moneda).value_or(0));
    sink += static_cast<std::size_t>(importeTalRecibo(item.importe).value_or(QString()).size());
    sink += static_cast<std::size_t>(remesaCompletaLibro(item.numeroAdeudos).size()
                                     + importeRemesaLibro(item.importe).size());
    sink += static_cast<std::size_t>(fechaVto(item.fechaVto).size());
    sink += static_cast<std::size_t>(motivoLibro(item.codigoDevolucion).size()
                                     + motivoRecibo(item.codigoDevolucion).size());
    for (const QString* iban : {&item.cuentaCorriente, &item.cuentaOrdenante}) {
        if (const auto cuenta = cuentaEspanola(*iban)) {
            sink += static_cast<std::size_t>(cuenta->entidad.size() + cuenta->oficina.size() + cuenta->dc.size()
                                             + cuenta->numeroCuenta.size());
        }
    }
    (void)sink;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Built once per process; the process id keeps fuzzers running side by side from overwriting
    // each other's input.
    static const std::string path = "/tmp/tolvan-fuzz-" + std::to_string(getpid()) + ".xml";
    // Opening with "wb" truncates the file, so no bytes of a longer earlier input remain.
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    RecordingMessages messages;
    NoEventPump pump;
    if (auto file = returns::openReturnsFile(QString::fromStdString(path), messages)) {
        if (file->sepa) {
            // Returning true asks for the next item, so reading does not stop at the first.
            returns::forEachSepaItem(*file, pump, [](const returns::sepa::Devolucion& item) {
                takeEveryValue(item);
                return true;
            });
        }
    }
    // The process runs many inputs, so files left open by one would pile up over the next ones.
    returns::openfiles::closeAll();
    return 0;
}
