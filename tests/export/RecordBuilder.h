#ifndef TOLVAN_TESTS_EXPORT_RECORDBUILDER_H
#define TOLVAN_TESTS_EXPORT_RECORDBUILDER_H

#include "returns/Record.h"

#include <QString>

#include <string>
#include <string_view>
#include <vector>

// Builds returns files for the tests, record by record, each field placed at
// its position so that a fixture reads as what it holds.
namespace tolvan::testing {

class Record
{
public:
    // A record with its record code at 1-2 and the norm code at 3-4.
    Record(std::string_view tipo, std::string_view norma)
    {
        put(returns::pos::TipoRegistro, tipo);
        put(returns::pos::CodigoNorma, norma);
    }

    // Places `text` at the field's position, padded with spaces to the
    // field's length (cut to it when longer); the line grows as needed.
    Record& put(returns::FieldPos at, std::string_view text)
    {
        const std::size_t first = static_cast<std::size_t>(at.first - 1);
        const std::size_t length = static_cast<std::size_t>(at.length);
        if (m_line.size() < first + length) {
            m_line.resize(first + length, ' ');
        }
        const std::string value = std::string(text.substr(0, length)) + std::string(length - std::min(length, text.size()), ' ');
        m_line.replace(first, length, value);
        return *this;
    }

    // Pads the record with spaces to `size` bytes, or cuts it there.
    Record& size(std::size_t size)
    {
        m_line.resize(size, ' ');
        return *this;
    }

    operator std::string() const { return m_line; }
    const std::string& str() const { return m_line; }

private:
    std::string m_line;
};

// The norm code of a record: "95" for norm 58 files, "90" for norm 19.
inline std::string_view codigoNorma(std::string_view norma) { return norma == "58" ? "95" : "90"; }

// A presenter header record ("51").
inline Record presentador(std::string_view norma)
{
    return Record("51", codigoNorma(norma)).put(returns::pos::FechaCabecera, "311204").size(162);
}

// An ordering-party header record ("53").
inline Record ordenante(std::string_view norma, std::string_view nombre)
{
    return Record("53", codigoNorma(norma)).put(returns::pos::NombreOrdenante, nombre).size(162);
}

// The values of a returned item record ("56").
struct Item
{
    std::string referencia = "REF000000001";
    std::string titular = "GARCIA LOPEZ JUAN";
    std::string cuenta = "21000418450200051332";
    std::string importe = "0000012345";
    std::string codigoDevolucion = "000001";
    std::string referenciaInterna = "INT0000001";
    std::string concepto = "CUOTA ENERO";
    std::string motivo = "1";
    std::string fechaVto = "311204";
};

inline Record devolucion(std::string_view norma, const Item& item)
{
    using namespace returns;
    return Record("56", codigoNorma(norma))
        .put(pos::CodigoReferencia, item.referencia)
        .put(pos::NombreTitular, item.titular)
        .put(pos::CuentaCorriente, item.cuenta)
        .put({89, 10}, item.importe)
        .put(pos::CodigoDevolucion, item.codigoDevolucion)
        .put(pos::ReferenciaInterna, item.referenciaInterna)
        .put(pos::Concepto, item.concepto)
        .put(pos::MotivoDevolucion, item.motivo)
        .put(pos::FechaVto, item.fechaVto)
        .size(162);
}

// A record of a code the runs leave alone (a total record, "58" and the like).
inline Record otro(std::string_view tipo, std::string_view norma)
{
    return Record(tipo, codigoNorma(norma)).size(162);
}

// The lines of a file, each ended by CR LF.
inline std::string fileText(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

} // namespace tolvan::testing

#endif
