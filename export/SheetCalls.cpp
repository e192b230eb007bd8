#include "export/SheetCalls.h"

#include "export/modMain.h"

using namespace Qt::Literals::StringLiterals;
using automation::getPath;
using automation::ObjectRef;
using automation::Result;
using automation::Variant;

namespace workbook {

// The object a successful read yielded, or nothing.
ObjectRef objectOf(const Result& result)
{
    return result ? result.value.object() : ObjectRef();
}

// worksheets(nHoja) of oExcel.
ObjectRef hoja(std::int16_t nHoja)
{
    return objectOf(getPath(oExcel, {{"worksheets"_L1, {Variant(nHoja)}}}));
}

// range(address) of worksheets(nHoja) of oExcel.
ObjectRef rango(std::int16_t nHoja, const QString& address)
{
    return objectOf(getPath(oExcel, {{"worksheets"_L1, {Variant(nHoja)}}, {"range"_L1, {Variant(address)}}}));
}

// Writes a value to a cell.
bool setValor(std::int16_t nHoja, const QString& address, const Variant& value)
{
    const ObjectRef cell = rango(nHoja, address);
    return cell && cell->set(u"Value", value).ok;
}

// Makes a cell's font bold.
bool setNegrita(std::int16_t nHoja, const QString& address)
{
    const ObjectRef font = objectOf(getPath(oExcel, {{"worksheets"_L1, {Variant(nHoja)}},
                                                     {"range"_L1, {Variant(address)}},
                                                     {"Font"_L1}}));
    return font && font->set(u"Bold", Variant(true)).ok;
}

// The A1 address of a cell.
QString direccion(char column, std::int32_t row)
{
    QString address(1, QLatin1Char(column));
    address += QString::number(row);
    return address;
}

} // namespace workbook
