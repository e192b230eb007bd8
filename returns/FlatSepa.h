#ifndef TOLVAN_RETURNS_FLATSEPA_H
#define TOLVAN_RETURNS_FLATSEPA_H

#include "returns/Devolucion.h"
#include "returns/Record.h"
#include "returns/ReturnsFile.h"

#include <string_view>

class EventPump;

// The flat SEPA direct-debit returns and rejections files of the Spanish
// norms 19.14 (core), 19.15 (COR1) and 19.44 (B2B): records of 600
// characters, a presenter header, per creditor and date a creditor header,
// its returned (or rejected) debits and totals, and a general total that
// closes the file. A returns file's codes are 21, 22, 23, 24, 25, 99; a
// rejections file's 11, 12, 13, 14, 15, 99. Positions count from 1, as for
// the fixed-width files; a line cut short reads as padded with spaces.
namespace returns::plano {

namespace pos {
// Every record
inline constexpr FieldPos Version{3, 5};
inline constexpr FieldPos NumeroDato{8, 3};
// Presenter header (21 / 11)
inline constexpr FieldPos NombrePresentador{46, 70};
inline constexpr FieldPos FechaCreacion{116, 8};
inline constexpr FieldPos IdFichero{124, 35};
// Creditor header (22 / 12)
inline constexpr FieldPos IdAcreedor{11, 35};
inline constexpr FieldPos FechaBloque{46, 8}; // the return date; in 12 the original collection date
inline constexpr FieldPos NombreAcreedor{54, 70};
inline constexpr FieldPos CuentaAcreedor{266, 34};
// Returned (rejected) debit (23 / 13)
inline constexpr FieldPos CodigoReferencia{11, 35};
inline constexpr FieldPos ReferenciaInterna{46, 35};
inline constexpr FieldPos Importe{89, 11};
inline constexpr FieldPos NombreTitular{119, 70};
inline constexpr FieldPos CuentaCorriente{404, 34};
inline constexpr FieldPos Concepto{442, 140};
inline constexpr FieldPos CodigoDevolucion{582, 4};
inline constexpr FieldPos FechaCobro{586, 8}; // 23 only
// General total (99)
inline constexpr FieldPos TotalImportes{3, 17};
inline constexpr FieldPos TotalAdeudos{20, 8};
} // namespace pos

// True when a file's first line is the presenter header of a flat returns
// ("21") or rejections ("11") file of version 19143, 19154 or 19445.
bool esFicheroPlano(std::string_view firstLine);

// Reads every line of an opened flat file in order, as forEachRecord does,
// handing its presenter, creditors and returned debits to `sink`; each
// creditor is an ordering party, numbered by its identifier, so that a later
// block of the same creditor goes on its worksheet. A debit before any
// creditor, an amount that is no number, a general total that is missing
// (a cut file) or disagrees with the debits read (their count or their
// amounts) ends the reading with FormatError: the run then leaves no
// workbook and no printed receipt behind.
ReadEnd readFlatSepa(OpenedReturns& file, EventPump& pump, ItemSink& sink);

} // namespace returns::plano

#endif
