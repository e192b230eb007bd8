#include "export/SheetCalls.h"

#include "export/Excel.h"


using namespace Qt::Literals::StringLiterals;
using automation::ObjectRef;
using automation::Result;
using automation::Variant;

namespace exporting {

// The object a successful read yielded, or nothing.
ObjectRef objectOf(const Result& result)
{
    return result ? result.value.object() : ObjectRef();
}

namespace {
// The member names of the per-cell calls, their lengths counted when the
// program is compiled rather than on every call.
constexpr QStringView kWorksheets = u"worksheets";
constexpr QStringView kRange = u"range";
constexpr QStringView kValue = u"Value";
constexpr QStringView kFont = u"Font";
constexpr QStringView kBold = u"Bold";

// Reads one property of `object`, with one index argument or none. The hot
// path of every cell: no step list is built, nothing is held afterwards.
ObjectRef read(const ObjectRef& object, QStringView member, const Variant* index = nullptr)
{
    if (!object) {
        return {};
    }
    Result result = object->get(member, index ? std::span<const Variant>(index, 1) : std::span<const Variant>());
    return result ? std::move(result.value).object() : ObjectRef();
}
} // namespace

// worksheets(nHoja) of oExcel.
ObjectRef hoja(std::int16_t nHoja)
{
    const Variant index(nHoja);
    return read(oExcel, kWorksheets, &index);
}

// range(address) of worksheets(nHoja) of oExcel.
ObjectRef rango(std::int16_t nHoja, const QString& address)
{
    const Variant index(address);
    return read(hoja(nHoja), kRange, &index);
}

// Writes a value to a cell, a text cut to what a cell holds.
bool setValor(std::int16_t nHoja, const QString& address, const Variant& value)
{
    const ObjectRef cell = rango(nHoja, address);
    if (!cell) {
        return false;
    }
    if (const QString* texto = std::get_if<QString>(&value.value()); texto && texto->size() > kMaxTextoCelda) {
        return cell->set(kValue, Variant(textoDeCelda(*texto))).ok;
    }
    return cell->set(kValue, value).ok;
}

// The first kMaxTextoCelda characters of a text; one fewer where the last
// would be the first half of a character written as two (a lone half is no
// character at all).
QString textoDeCelda(const QString& texto)
{
    if (texto.size() <= kMaxTextoCelda) {
        return texto;
    }
    const qsizetype n = texto.at(kMaxTextoCelda - 1).isHighSurrogate() ? kMaxTextoCelda - 1 : kMaxTextoCelda;
    return texto.left(n);
}

// Makes a cell's font bold.
bool setNegrita(std::int16_t nHoja, const QString& address)
{
    const ObjectRef font = read(rango(nHoja, address), kFont);
    return font && font->set(kBold, Variant(true)).ok;
}

// Gives a cell a number format.
bool setFormatoNumero(std::int16_t nHoja, const QString& address, const QString& code)
{
    const ObjectRef cell = rango(nHoja, address);
    return cell && cell->set(u"NumberFormat", Variant(code)).ok;
}

// Sets one property of the worksheet's page set-up.
bool setPagina(std::int16_t nHoja, QStringView member, const Variant& value)
{
    const ObjectRef pageSetup = read(hoja(nHoja), u"pagesetup");
    return pageSetup && pageSetup->set(member, value).ok;
}

// The A1 address of a cell.
QString direccion(char column, std::int32_t row)
{
    QString address;
    direccion(column, row, address);
    return address;
}

// The A1 address of a cell, written in one piece into `address` (one per
// cell written, so no formatting machinery). Writing through data() makes
// the text its own first if a value handed out earlier still shares it.
void direccion(char column, std::int32_t row, QString& address)
{
    std::uint32_t rest = row > 0 ? std::uint32_t(row) : 0u;
    qsizetype digits = 1;
    for (std::uint32_t bound = 10; digits < 10 && rest >= bound; bound *= 10) {
        ++digits;
    }
    // The address before it is mostly as long and no longer shared.
    if (address.size() != 1 + digits || !address.isDetached()) {
        address.resize(1 + digits);
    }
    QChar* out = address.data();
    out[0] = QLatin1Char(column);
    for (qsizetype i = digits; i > 0; --i, rest /= 10) {
        out[i] = QChar(char16_t(u'0' + rest % 10));
    }
}

// The address of column `column` of row `row`.
const QString& DireccionCelda::en(char column, std::int32_t row)
{
    if (row == m_fila && !m_texto.isEmpty()) {
        m_texto.data()[0] = QLatin1Char(column);
    } else {
        direccion(column, row, m_texto);
        m_fila = row;
    }
    return m_texto;
}

} // namespace exporting
