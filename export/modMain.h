#ifndef TOLVAN_EXPORT_MODMAIN_H
#define TOLVAN_EXPORT_MODMAIN_H

class QString;
class UserMessages;
class EventPump;

namespace automation {
class ClassRegistry;
}

namespace exporting {

inline constexpr const char* kMsgNoSePuedeGuardar = "No se puede guardar el libro de salida";
// The second line of the save failure message when the run ran out of memory.
inline constexpr const char* kMotivoSinMemoria = "No hay memoria suficiente.";

} // namespace exporting

// Turns the returns file sFileIn into a workbook saved under sLibro: one
// worksheet per ordering party (prepared by CrearHoja), one row per returned
// item from row 5 down and a bold "Total importes" line under each party's
// items. The spreadsheet application is the class "Excel.Application" of
// `registry`: a running instance is attached to, otherwise one is started.
//
// A SEPA file (a pain.002 report or a flat returns or rejections file) gives
// one worksheet per creditor, in the order in which they first appear, in the
// layout of a norm 58 workbook; its total lines are written once the whole
// file has been read, and one that turns out broken on the way (or, flat,
// not closed by its general total) saves nothing.
//
// The user is told, through `messages`, of a file that cannot be opened, read
// to its end or is not a returns file (a file that cannot be read to its end
// saves nothing), of a workbook that could not be saved, and of items
// left out because their worksheet was full. Every other spreadsheet failure
// skips that one operation; running out of memory ends the run with the save
// failure message and saves nothing. The events are let through once per line; when
// `pump` says the program is closing the run stops at once and saves nothing.
// A blank sLibro ends the run before the application is touched. The returns
// file stays open unless its first line was refused.
void GenerarLibro(const QString& sFileIn, const QString& sLibro, UserMessages& messages, EventPump& pump,
                  const automation::ClassRegistry& registry);

#endif
