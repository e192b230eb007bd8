#ifndef TOLVAN_RETURNS_FIXEDWIDTH_H
#define TOLVAN_RETURNS_FIXEDWIDTH_H

#include "returns/Devolucion.h"
#include "returns/ReturnsFile.h"

#include <string>
#include <string_view>

class EventPump;

// The reader of the fixed-width norm 19 and norm 58 files: a presenter
// header record ("51"), an ordering-party header record ("53") before each
// party's returned item records ("56"), each read by its fields (Record.h).
// Every "53" record is an ordering party of its own, with a worksheet of
// its own.
namespace returns {

// The presenter of a "51" record: its date as day/month/20year, unchecked,
// and its office, untrimmed.
Presentador presentadorDe(std::string_view line);

// The ordering party of a "53" record: its name trimmed and its account's
// four groups untrimmed. Its number is the caller's to give.
Ordenante ordenanteDe(std::string_view line);

// The returned item of a "56" record, written into `item`, whose texts keep
// their storage from one item to the next; `campo` is room for the texts
// built from several fields. The due date is read where the file's items
// carry one (llevaFechaVto), the receipt's own texts when `conRecibo`.
void leerDevolucion(std::string_view line, Devolucion& item, std::string& campo, bool conRecibo = true);
Devolucion devolucionDe(std::string_view line);

// Reads every line of an opened fixed-width file in order, as forEachRecord
// does, handing its presenters, ordering parties and returned items to `sink`.
ReadEnd readFixedWidth(OpenedReturns& file, EventPump& pump, ItemSink& sink);

} // namespace returns

#endif
