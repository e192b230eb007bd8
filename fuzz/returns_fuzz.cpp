// Feeds arbitrary bytes to the returns file reader as a whole file, then
// takes every field of every line as both runs do.
#include "tests/support/RecordingMessages.h"

#include "core/EventPump.h"
#include "returns/Norma.h"
#include "returns/OpenFiles.h"
#include "returns/Record.h"
#include "returns/ReturnsFile.h"
#include "returns/Windows1252.h"

#include <QString>

#include <cstdio>
#include <cstdint>
#include <unistd.h>

namespace {

void takeEveryField(const std::string& line)
{
    using namespace returns;
    volatile std::size_t sink = 0;
    sink += static_cast<std::size_t>(recordKind(line));
    for (FieldPos at : {pos::FechaCabecera, pos::OficinaCabecera, pos::NombreOrdenante, pos::CuentaOrdenante,
                        pos::CodigoReferencia, pos::NombreTitular, pos::CodigoDevolucion, pos::ReferenciaInterna,
                        pos::Concepto, pos::MotivoDevolucion, pos::NumeroCuenta}) {
        sink += fromWindows1252(trimmedField(line, at)).size() + field(line, at).size();
    }
    sink += cuentaLibro(line).size() + entidadOficinaRecibo(line).size();
    sink += fechaVto(line).size() + fechaCabecera(line).size();
    sink += std::string_view(motivoLibro(line)).size() + std::string_view(motivoRecibo(line)).size();
    if (auto text = importeTextoLibro(line)) {
        sink += text->size();
    }
    sink += importeCentimosLibro(line).value_or(0) + importeCentimosRecibo(line).value_or(0);
    (void)sink;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = "/tmp/tolvan-fuzz-" + std::to_string(getpid()) + ".txt";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    RecordingMessages messages; // kept for this input only, never shown
    NoEventPump pump;
    if (auto file = returns::openReturnsFile(QString::fromStdString(path), messages)) {
        returns::forEachRecord(*file, pump, [](const std::string& line) {
            takeEveryField(line);
            return true;
        });
    }
    returns::openfiles::closeAll();
    return 0;
}
