#include "returns/FlatSepa.h"

#include "returns/Pain002.h"
#include "returns/Pain002Items.h"
#include "returns/Windows1252.h"

#include <string>
#include <unordered_map>

namespace returns::plano {

namespace {

// The value of a numeric field of up to 18 digits; none when it is anything else.
std::optional<std::int64_t> numero(std::string_view line, FieldPos at)
{
    const std::string_view digits = field(line, at);
    if (digits.size() != std::size_t(at.length) || !allDigits(digits)) {
        return std::nullopt;
    }
    return digitsValue(digits);
}

// An amount in cents as the workbook writes it: the whole units without
// leading zeros, a comma and two digits ("12345" gives "123,45").
void importeTexto(std::int64_t centimos, std::string& text)
{
    char cifras[24];
    int n = 0;
    cifras[n++] = char('0' + centimos % 10);
    centimos /= 10;
    cifras[n++] = char('0' + centimos % 10);
    centimos /= 10;
    cifras[n++] = ',';
    do {
        cifras[n++] = char('0' + centimos % 10);
        centimos /= 10;
    } while (centimos > 0);
    text.clear();
    while (n > 0) {
        text.push_back(cifras[--n]);
    }
}

// A date AAAAMMDD as dd/mm/yy (`anio4`: dd/mm/yyyy); any other text trimmed, as it is.
void fecha(std::string_view aaaammdd, bool anio4, std::string& text)
{
    text.clear();
    if (aaaammdd.size() != 8 || !allDigits(aaaammdd)) {
        text.append(trimmed(aaaammdd));
        return;
    }
    text.append(aaaammdd.substr(6, 2));
    text.push_back('/');
    text.append(aaaammdd.substr(4, 2));
    text.push_back('/');
    text.append(aaaammdd.substr(anio4 ? 0 : 2, anio4 ? 4 : 2));
}

bool esVersion(std::string_view version)
{
    return version == "19143" || version == "19154" || version == "19445";
}

// The reading of one file: what has been met so far, for the closing total.
class Lectura
{
public:
    explicit Lectura(char tipo, ItemSink& sink) : m_tipo(tipo), m_sink(sink), m_conRecibo(sink.recibos())
    {
        m_item.moneda = QStringLiteral("EUR");
        m_item.dentroDeCasillas = true;
    }

    // Examines one record by its code; false stops the reading, with
    // `formatoIncorrecto` set when the file is what stopped it.
    bool examinar(std::string_view line)
    {
        const std::string_view codigo = field(line, returns::pos::TipoRegistro);
        if (codigo.size() != 2) {
            return true;
        }
        if (codigo == "99") {
            return total(line);
        }
        if (codigo[0] != m_tipo) {
            return true; // a record of another kind is left alone
        }
        switch (codigo[1]) {
        case '1':
            return presentador(line);
        case '2':
            return acreedor(line);
        case '3':
            // Only the one individual record of a debit (dato 003) is an item;
            // optional records that may follow it are left alone.
            return field(line, pos::NumeroDato) == "003" ? devolucion(line) : true;
        default:
            return true;
        }
    }

    // True when the reading ended at the end of a file its total closed.
    bool cerrado() const { return m_cerrado; }
    bool formatoIncorrecto = false;

private:
    bool fallo()
    {
        formatoIncorrecto = true;
        return false;
    }

    bool presentador(std::string_view line)
    {
        Presentador presentador;
        fecha(field(line, pos::FechaCreacion), true, m_campo);
        presentador.fecha = fromWindows1252(m_campo);
        return m_sink.presentador(presentador);
    }

    bool acreedor(std::string_view line)
    {
        if (m_cerrado) {
            return fallo();
        }
        const std::string id(trimmedField(line, pos::IdAcreedor));
        const auto [found, nuevo] = m_numeros.try_emplace(id, std::int64_t(m_numeros.size()) + 1);
        Ordenante ordenante;
        ordenante.numero = found->second;
        ordenante.nombre = fromWindows1252(trimmedField(line, pos::NombreAcreedor));
        sepa::cuentaRecibo(fromWindows1252(trimmedField(line, pos::CuentaAcreedor)), ordenante.cuenta);
        // In a rejections file the block's date is its debits' collection date.
        m_fechaBloque.assign(field(line, pos::FechaBloque));
        m_conAcreedor = true;
        return m_sink.ordenante(ordenante);
    }

    bool devolucion(std::string_view line)
    {
        const std::optional<std::int64_t> centimos = numero(line, pos::Importe);
        if (m_cerrado || !m_conAcreedor || !centimos) {
            return fallo();
        }
        ++m_adeudos;
        m_totalCentimos += *centimos;

        Devolucion& item = m_item;
        fromWindows1252(trimmedField(line, pos::CodigoReferencia), item.codigoReferencia);
        fromWindows1252(trimmedField(line, pos::NombreTitular), item.nombreTitular);
        importeTexto(*centimos, m_campo);
        fromWindows1252(m_campo, item.importe);
        item.centimos = centimos;
        const std::string_view codigo = trimmedField(line, pos::CodigoDevolucion);
        fromWindows1252(codigo, item.codigoDevolucion);
        item.motivoLibro = sepa::motivoLibro(item.codigoDevolucion);
        fromWindows1252(trimmedField(line, pos::CuentaCorriente), item.cuentaCorriente);
        fromWindows1252(trimmedField(line, pos::ReferenciaInterna), item.referenciaInterna);
        fromWindows1252(trimmedField(line, pos::Concepto), item.concepto);
        fecha(m_tipo == '2' ? field(line, pos::FechaCobro) : std::string_view(m_fechaBloque), false, m_campo);
        fromWindows1252(m_campo, item.fechaVto);
        if (m_conRecibo) {
            fromWindows1252(trimmedField(line, pos::CodigoReferencia), item.referenciaRecibo);
            fromWindows1252(codigo, item.codigoMotivo);
            item.motivoRecibo = sepa::motivoRecibo(item.codigoDevolucion);
            sepa::cuentaRecibo(item.cuentaCorriente, item.cuenta);
            item.centimosRecibo = centimos;
        }
        return m_sink.devolucion(item);
    }

    // The general total: the number of debits and their amounts must be
    // those read, or some of the file is missing or more than it says.
    bool total(std::string_view line)
    {
        const std::optional<std::int64_t> importes = numero(line, pos::TotalImportes);
        const std::optional<std::int64_t> adeudos = numero(line, pos::TotalAdeudos);
        if (m_cerrado || importes != m_totalCentimos || adeudos != m_adeudos) {
            return fallo();
        }
        m_cerrado = true;
        return true;
    }

    const char m_tipo; // '2' for a returns file, '1' for a rejections file
    ItemSink& m_sink;
    const bool m_conRecibo; // the receipt's own texts are read
    Devolucion m_item;
    std::string m_campo;
    std::string m_fechaBloque;
    std::unordered_map<std::string, std::int64_t> m_numeros; // each creditor's number, by its identifier
    bool m_conAcreedor = false;
    bool m_cerrado = false;
    std::int64_t m_adeudos = 0;
    std::int64_t m_totalCentimos = 0;
};

} // namespace

bool esFicheroPlano(std::string_view firstLine)
{
    const std::string_view codigo = field(firstLine, returns::pos::TipoRegistro);
    return (codigo == "21" || codigo == "11") && esVersion(field(firstLine, pos::Version));
}

ReadEnd readFlatSepa(OpenedReturns& file, EventPump& pump, ItemSink& sink)
{
    Lectura lectura(file.firstLine.empty() ? '2' : file.firstLine[0], sink);
    const ReadEnd end = forEachRecord(file, pump,
                                      [&lectura](const std::string& line) { return lectura.examinar(line); });
    if (lectura.formatoIncorrecto) {
        return ReadEnd::FormatError;
    }
    if (end == ReadEnd::EndOfFile && !lectura.cerrado()) {
        return ReadEnd::FormatError; // a file without its general total was cut
    }
    return end;
}

} // namespace returns::plano
