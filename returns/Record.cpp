/*
 * Cuts fixed-width records into fields and makes from them the texts and amounts that the workbook
 * and the receipt show. field does the cutting and stays within the line, trimmedField adds the
 * trimming, and no state is kept between calls. The workbook's amounts are trimmed and may have
 * short cents, while the receipt's needs both parts at full width. The string_view results point
 * into the line given, so they last only as long as its bytes do.
 */
#include "returns/Record.h"

namespace returns {

namespace {

// Cents from the digits after the decimal comma: "5" is 50 cents, "45" is 45.
std::int64_t centsFromDecimals(std::string_view decimals)
{
    if (decimals.empty()) {
        return 0;
    }
    return decimals.size() == 1 ? digitsValue(decimals) * 10 : digitsValue(decimals.substr(0, 2));
}

} // namespace

RecordKind recordKind(std::string_view line)
{
    // A line shorter than two bytes matches no code and ends as Otro.
    const std::string_view code = field(line, pos::TipoRegistro);
    if (code == "51") {
        return RecordKind::Presentador;
    }
    if (code == "53") {
        return RecordKind::Ordenante;
    }
    if (code == "56") {
        return RecordKind::Devolucion;
    }
    return RecordKind::Otro;
}

std::string_view field(std::string_view line, FieldPos at)
{
    const std::size_t first = static_cast<std::size_t>(at.first - 1);
    // substr throws when its start lies past the end, hence this check; it shortens an overlong
    // length itself: bytes 17-22 of a 20-byte line give the four bytes 17-20.
    if (first >= line.size()) {
        return {};
    }
    return line.substr(first, static_cast<std::size_t>(at.length));
}

// A plain scan from each end, without a search for each byte.
std::string_view trimmed(std::string_view text)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end && *begin == ' ') {
        ++begin;
    }
    // For a text of spaces only, begin has already met end, so this stops at once and the result
    // is empty.
    while (end > begin && end[-1] == ' ') {
        --end;
    }
    return std::string_view(begin, std::size_t(end - begin));
}

// Reason codes and their two wordings, in the order they are compared.
namespace {
struct Motivo
{
    char code;
    const char* libro;
    const char* recibo;
};
constexpr Motivo kMotivos[] = {
    {'1', "Incorriente", "INCORRIENTE"},
    {'2', "No Domiciliado", "NO DOMICILIADO"},
    {'3', "Entidad-Oficina inexistente", "ENTIDAD-OFICINA INEXISTENTE"},
    {'4', "Aplicacion R.D.338/90 NIF", "APLICACION R.D.338/90 NIF"},
};
// Kept out of the table, so its zero code is never compared with a byte of the line.
constexpr Motivo kDesconocido{'\0', "Desconocido", "DESCONOCIDO"};

const Motivo& motivo(std::string_view line)
{
    const std::string_view code = field(line, pos::MotivoDevolucion);
    // A line that ends before the reason byte gives an empty field, whose code[0] must not be
    // read.
    if (code.size() == 1) {
        for (const Motivo& m : kMotivos) {
            if (m.code == code[0]) {
                return m;
            }
        }
    }
    return kDesconocido;
}
} // namespace

const char* motivoLibro(std::string_view line)
{
    return motivo(line).libro;
}

const char* motivoRecibo(std::string_view line)
{
    return motivo(line).recibo;
}

std::string cuentaLibro(std::string_view line)
{
    std::string text;
    cuentaLibro(line, text);
    return text;
}

// `line` must not view `text`, which is emptied before the fields are read. The hyphens are
// written whatever the groups hold, so a line too short for an account gives "---".
void cuentaLibro(std::string_view line, std::string& text)
{
    text.clear();
    text.append(trimmedField(line, pos::Entidad));
    text.push_back('-');
    text.append(trimmedField(line, pos::Oficina));
    text.push_back('-');
    text.append(trimmedField(line, pos::DC));
    text.push_back('-');
    text.append(trimmedField(line, pos::NumeroCuenta));
}

std::string entidadOficinaRecibo(std::string_view line)
{
    std::string text(field(line, pos::Entidad));
    text.append("  -  ");
    text.append(field(line, pos::Oficina));
    return text;
}

std::string fechaVto(std::string_view line)
{
    std::string text;
    fechaVto(line, text);
    return text;
}

void fechaVto(std::string_view line, std::string& text)
{
    text.clear();
    text.append(trimmedField(line, {156, 2}));
    text.push_back('/');
    text.append(trimmedField(line, {158, 2}));
    text.push_back('/');
    text.append(trimmedField(line, {160, 2}));
}

std::string fechaCabecera(std::string_view line)
{
    std::string text;
    text.append(field(line, {17, 2}));
    text.push_back('/');
    text.append(field(line, {19, 2}));
    text.append("/20");
    text.append(field(line, {21, 2}));
    return text;
}

std::optional<std::string> importeTextoLibro(std::string_view line)
{
    std::string text;
    if (!importeTextoLibro(line, text)) {
        return std::nullopt;
    }
    return text;
}

bool importeTextoLibro(std::string_view line, std::string& text)
{
    const std::string_view whole = trimmedField(line, pos::ImporteEnteros);
    const std::string_view cents = trimmedField(line, pos::ImporteCentimos);
    // The cents are shown as the bank sent them, letters too, so that the
    // cell tells what the file holds; such an amount counts in no total.
    if (!allDigits(whole)) {
        return false;
    }
    // For all zeros the search gives npos, and the minimum keeps the last digit: "00000000" gives
    // "0". The digit check above rules out an empty text, whose size() - 1 would wrap round.
    const std::string_view significant = whole.substr(std::min(whole.find_first_not_of('0'), whole.size() - 1));
    text.assign(significant);
    text.push_back(',');
    text.append(cents);
    return true;
}

std::optional<std::int64_t> importeCentimosLibro(std::string_view line)
{
    const std::string_view whole = trimmedField(line, pos::ImporteEnteros);
    const std::string_view cents = trimmedField(line, pos::ImporteCentimos);
    // Only an amount the workbook shows counts in its total, so that the
    // total line is always the sum of the amounts above it.
    if (!allDigits(whole) || (!cents.empty() && !allDigits(cents))) {
        return std::nullopt;
    }
    // Blank cents count as none and a single digit as tenths: "00000012" with "5 " gives 12 * 100
    // + 50 = 1250.
    return digitsValue(whole) * 100 + centsFromDecimals(cents);
}

std::optional<std::int64_t> importeCentimosRecibo(std::string_view line)
{
    const std::string_view whole = field(line, pos::ImporteEnteros);
    const std::string_view cents = field(line, pos::ImporteCentimos);
    if (whole.size() != 8 || cents.size() != 2 || !allDigits(cents)) {
        return std::nullopt;
    }
    // Only left padding goes: "     123" with "45" gives 12345, but "123     " fails the digit
    // check. An all-blank part becomes empty, which fails it too.
    const std::string_view digits = whole.substr(std::min(whole.find_first_not_of(' '), whole.size()));
    if (!allDigits(digits)) {
        return std::nullopt;
    }
    return digitsValue(digits) * 100 + digitsValue(cents);
}

} // namespace returns
