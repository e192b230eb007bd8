#ifndef TOLVAN_EXPORT_EXCEL_H
#define TOLVAN_EXPORT_EXCEL_H

#include "automation/Variant.h"

#include <cstdint>

// The spreadsheet application that the conversion run drives; set once the
// run has accepted its file and released when it ends, empty outside a run.
// The sheet preparation and the per-cell calls act on it too.
extern automation::ObjectRef oExcel;

namespace exporting {

// The automation class of the spreadsheet application.
inline constexpr const char* kClaseExcel = "Excel.Application";

// The last row of a worksheet in the saved workbook's format. An ordering
// party's item rows end two rows above it, so that its total line still fits.
inline constexpr std::int32_t kUltimaFila = 65536;
inline constexpr std::int32_t kUltimaFilaDevolucion = kUltimaFila - 2;
// The row of an ordering party's first item row, under the headings of row 3.
inline constexpr std::int32_t kPrimeraFilaDevolucion = 5;

} // namespace exporting

#endif
