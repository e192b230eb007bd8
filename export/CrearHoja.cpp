#include "export/CrearHoja.h"

#include "export/Excel.h"
#include "export/SheetCalls.h"
#include "returns/Norma.h"
#include "returns/Record.h"
#include "returns/Windows1252.h"

#include <string_view>

using namespace Qt::Literals::StringLiterals;
using automation::getPath;
using automation::NamedArg;
using automation::ObjectRef;
using automation::Result;
using automation::Variant;
using namespace exporting;

namespace {

// The column headings of row 3, in the order they are written.
struct Heading
{
    std::u16string_view cell;
    std::u16string_view text;
};
constexpr Heading kHeadings[] = {
    {u"A3", u"Código de referencia"}, {u"B3", u"Nombre del titular"}, {u"C3", u"Importe"},
    {u"D3", u"Motivo devolución"},    {u"E3", u"Código devolución"},  {u"F3", u"Cuenta corriente"},
    {u"G3", u"Referencia Interna"},   {u"H3", u"Concepto"},
};
constexpr Heading kHeadingFechaVto{u"I3", u"Fecha Vto"};

// A text over the characters of a constant, without copying them.
QString constante(std::u16string_view text)
{
    return QString::fromRawData(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}

// The longest worksheet name the application takes.
constexpr qsizetype kLargoNombreHoja = 31;

// The worksheet's name for an ordering party: its name, cut to its first 31
// characters when longer. The cut never splits a character written as two
// UTF-16 units, and drops the apostrophes it leaves at the end, which the
// application would refuse there; a name that is still refused (or taken,
// by a party whose name starts the same) leaves the worksheet its own name.
QString nombreHoja(const QString& nombre)
{
    if (nombre.size() <= kLargoNombreHoja) {
        return nombre;
    }
    qsizetype largo = kLargoNombreHoja;
    if (nombre.at(largo - 1).isHighSurrogate()) {
        --largo;
    }
    while (largo > 0 && nombre.at(largo - 1) == u'\'') {
        --largo;
    }
    return nombre.left(largo);
}

// Appends a spare worksheet after the last one: the count and the last
// worksheet are taken first, then a worksheet is added and moved after it,
// so it ends up last wherever the application put it.
void anadirHojaAlFinal()
{
    const Result count = getPath(oExcel, {{"worksheets"_L1}, {"Count"_L1}});
    if (!count) {
        return;
    }
    const ObjectRef last = objectOf(getPath(oExcel, {{"worksheets"_L1, {count.value}}}));
    if (!last) {
        return;
    }
    const ObjectRef worksheets = objectOf(getPath(oExcel, {{"worksheets"_L1}}));
    if (!worksheets) {
        return;
    }
    const ObjectRef added = objectOf(worksheets->call(u"Add"));
    if (!added) {
        return;
    }
    const NamedArg after{u"after"_s, Variant(last)};
    added->call(u"Move", {}, std::span(&after, 1));
}

// Writes one heading: its font is made bold first, its text second, each a
// step of its own.
void escribirEncabezado(std::int16_t nHoja, const Heading& heading)
{
    const QString cell = constante(heading.cell);
    setNegrita(nHoja, cell);
    setValor(nHoja, cell, Variant(constante(heading.text)));
}

// Sets a property of the font of the title cell held in `title`.
void setFuenteTitulo(const ObjectRef& title, QStringView member, const Variant& value)
{
    if (const ObjectRef font = objectOf(getPath(title, {{"Font"_L1}}))) {
        font->set(member, value);
    }
}

} // namespace

void CrearHoja(const std::string& sLinea, const std::int16_t& nHoja)
{
    // The ordering party's name, as the sheet's name and its title.
    CrearHojaOrdenante(returns::fromWindows1252(returns::trimmedField(sLinea, returns::pos::NombreOrdenante)), nHoja);
}

void CrearHojaOrdenante(const QString& nombre, const std::int16_t& nHoja)
{
    // A spare worksheet at the end of the workbook, so that the position
    // of the next party's worksheet always exists.
    anadirHojaAlFinal();

    // The worksheet's name, the party's name cut to what a worksheet name
    // holds; a refused name leaves the worksheet with the one it had.
    if (const ObjectRef sheet = hoja(nHoja)) {
        sheet->set(u"Name", Variant(nombreHoja(nombre)));
    }
    // The title in D1: the whole name.
    setValor(nHoja, u"D1"_s, Variant(nombre));
    // The title spans D1:G1.
    if (const ObjectRef span = rango(nHoja, u"D1:G1"_s)) {
        span->call(u"merge");
    }
    // The title cell, held for the two font settings after it.
    const ObjectRef title = rango(nHoja, u"D1"_s);
    // Bold, in colour 5 of the palette.
    setFuenteTitulo(title, u"Bold", Variant(true));
    setFuenteTitulo(title, u"colorindex", Variant(std::int16_t(5)));

    // The headings of row 3, each bold.
    for (const Heading& heading : kHeadings) {
        escribirEncabezado(nHoja, heading);
    }
    // The due date heading, only for files whose items carry one.
    if (returns::llevaFechaVto()) {
        escribirEncabezado(nHoja, kHeadingFechaVto);
    }
}
