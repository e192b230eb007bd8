#ifndef TOLVAN_EXPORT_CREARHOJA_H
#define TOLVAN_EXPORT_CREARHOJA_H

#include <cstdint>
#include <string>

class QString;

// Readies the worksheet at position nHoja of the output workbook for the
// ordering party whose header record ("53") is sLinea: appends one spare
// worksheet at the end of the workbook, names the worksheet at nHoja after
// the ordering party (its first 31 characters), writes the party's name as the title in D1 (merged over
// D1:G1, bold, colour index 5) and the bold column headings in row 3 (I3, the
// due date, only for a norm 58 file). Works through `oExcel` alone and
// returns normally whatever fails; a failed step is skipped in silence.
void CrearHoja(const std::string& sLinea, const std::int16_t& nHoja);

// The same for an ordering party known by its name alone (a SEPA report's
// creditor): the name is the title as it is, and the worksheet's name cut
// to 31 characters.
void CrearHojaOrdenante(const QString& nombre, const std::int16_t& nHoja);

#endif
