#ifndef TOLVAN_EXPORT_SHEETCALLS_H
#define TOLVAN_EXPORT_SHEETCALLS_H

#include "automation/Object.h"

#include <QString>

#include <cstdint>

// The worksheet operations that the conversion run and the sheet preparation
// share. Each one starts again from `oExcel` (worksheets(nHoja) -> range ->
// ...) and issues a single member call; nothing is held between calls. A
// failure is returned as false and is the caller's to skip.
namespace exporting {

// The object a successful read yielded, or nothing.
automation::ObjectRef objectOf(const automation::Result& result);

// worksheets(nHoja) of oExcel.
automation::ObjectRef hoja(std::int16_t nHoja);

// range(address) of worksheets(nHoja) of oExcel.
automation::ObjectRef rango(std::int16_t nHoja, const QString& address);

// The most characters a cell holds. The spreadsheet application refuses a
// longer text, as Excel does, and the cell would stay empty.
inline constexpr qsizetype kMaxTextoCelda = 32767;

// Writes a value to a cell: range(address).Value = value. A text longer than
// a cell holds goes in cut to its first kMaxTextoCelda characters.
bool setValor(std::int16_t nHoja, const QString& address, const automation::Variant& value);

// A text as a cell holds it: cut to kMaxTextoCelda characters, never inside a
// character written as two.
QString textoDeCelda(const QString& texto);

// Makes a cell's font bold: range(address).Font.Bold = true.
bool setNegrita(std::int16_t nHoja, const QString& address);

// Gives a cell a number format: range(address).NumberFormat = code.
bool setFormatoNumero(std::int16_t nHoja, const QString& address, const QString& code);

// Sets one property of the worksheet's page set-up:
// worksheets(nHoja).pagesetup.member = value.
bool setPagina(std::int16_t nHoja, QStringView member, const automation::Variant& value);

// The A1 address of a cell: column letter and row number ("C12").
QString direccion(char column, std::int32_t row);
// The same address written into `address`, reusing its storage when no one
// else holds it (one address per cell written, so no allocation each time).
void direccion(char column, std::int32_t row, QString& address);

// The address of the cell being written, kept from cell to cell. Along a
// row only the column letter changes, so that is all that is written again,
// unless a call still holds the address (then it gets storage of its own,
// and what the call was given never changes).
class DireccionCelda
{
public:
    const QString& en(char column, std::int32_t row);

private:
    QString m_texto;
    std::int32_t m_fila = -1; // the row m_texto names, -1 before the first
};

} // namespace exporting

#endif
