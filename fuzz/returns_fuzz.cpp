// Feeds arbitrary bytes to the returns file readers as a whole file: takes
// every field of every line as the fixed-width reader does, then reads the
// file through its format's reader (fixed-width or flat SEPA) into the item
// model and takes every value of it; then reads the same bytes in pieces of
// varying size from a source that fails part way.
#include "tests/support/RecordingMessages.h"

#include "core/EventPump.h"
#include "returns/ByteSource.h"
#include "returns/Devolucion.h"
#include "returns/LineReader.h"
#include "returns/Norma.h"
#include "returns/OpenFiles.h"
#include "returns/Record.h"
#include "returns/ReturnsFile.h"
#include "returns/Windows1252.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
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

// Takes every value a reader hands on, as both runs do.
class TakeEveryValue final : public returns::ItemSink
{
public:
    bool presentador(const returns::Presentador& p) override
    {
        sink += std::size_t(p.fecha.size() + p.oficina.size());
        return true;
    }
    bool ordenante(const returns::Ordenante& o) override
    {
        sink += std::size_t(o.numero) + std::size_t(o.nombre.size()) + cuenta(o.cuenta);
        return true;
    }
    bool devolucion(const returns::Devolucion& d) override
    {
        for (const QString* text : {&d.codigoReferencia, &d.nombreTitular, &d.importe, &d.motivoLibro,
                                    &d.codigoDevolucion, &d.cuentaCorriente, &d.referenciaInterna, &d.concepto,
                                    &d.fechaVto, &d.referenciaRecibo, &d.codigoMotivo, &d.motivoRecibo, &d.moneda}) {
            sink += std::size_t(text->size());
        }
        sink += cuenta(d.cuenta) + std::size_t(d.centimos.value_or(0) + d.centimosRecibo.value_or(0));
        return true;
    }

private:
    static std::size_t cuenta(const returns::Cuenta& c)
    {
        return std::size_t(c.entidad.size() + c.oficina.size() + c.dc.size() + c.numeroCuenta.size());
    }
    volatile std::size_t sink = 0;
};

// Gives the bytes in pieces whose sizes follow the bytes themselves, and
// fails once `failAt` of them have been given.
class PieceSource final : public returns::ByteSource
{
public:
    PieceSource(const std::uint8_t* data, std::size_t size, std::size_t failAt)
        : m_data(data)
        , m_size(size)
        , m_failAt(failAt)
    {
    }
    std::ptrdiff_t read(char* buffer, std::size_t room) override
    {
        if (m_given >= m_failAt) {
            return -1;
        }
        std::size_t n = std::min({room, m_size - m_given, m_failAt - m_given});
        if (m_given < m_size) {
            n = std::min<std::size_t>(n, 1 + m_data[m_given] % 97);
        }
        std::memcpy(buffer, m_data + m_given, n);
        m_given += n;
        return static_cast<std::ptrdiff_t>(n);
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_failAt;
    std::size_t m_given = 0;
};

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
    if (auto file = returns::openReturnsFile(QString::fromStdString(path), messages)) {
        TakeEveryValue sink;
        returns::forEachItem(*file, pump, sink);
    }
    returns::openfiles::closeAll();

    // The same bytes failing at an offset the bytes choose (or not at all).
    const std::size_t failAt = size < 2 ? size : (data[0] | data[1] << 8) % (size + 2);
    returns::LineReader reader;
    reader.open(std::make_unique<PieceSource>(data, size, failAt > size ? SIZE_MAX : failAt));
    std::string line;
    std::size_t given = 0;
    returns::LineRead read;
    while ((read = reader.readLine(line)) == returns::LineRead::Line) {
        given += line.size();
        takeEveryField(line);
    }
    if (line.size() != 0 || given > size || (read == returns::LineRead::Failed) != (failAt <= size)) {
        __builtin_trap();
    }
    return 0;
}
