#ifndef TOLVAN_RETURNS_PAIN002ITEMS_H
#define TOLVAN_RETURNS_PAIN002ITEMS_H

#include "returns/Devolucion.h"
#include "returns/ReturnsFile.h"

class EventPump;

// The returned items of a SEPA payment status report (pain.002) as the runs
// take them: each transaction carries its creditor and the report's date, so
// the reader tells of a presenter and of an ordering party whenever they
// change from one item to the next. An ordering party is known by its name:
// a later payment block of the same creditor goes on its worksheet.
namespace returns::sepa {

struct Devolucion;

// The boxes of the receipt for an account, into `cuenta`'s storage: a
// Spanish IBAN in its bank, branch, control digits and account number
// (characters 5-8, 9-12, 13-14, 15-24, spaces passed over), and so a
// domestic account of 20 digits (CCC, as flat files may give the debtor's);
// any other text whole.
void cuentaRecibo(const QString& iban, Cuenta& cuenta);

// The item of one returned transaction of the report; the receipt's own
// texts too when `conRecibo`.
void leerDevolucion(const Devolucion& origen, returns::Devolucion& item, bool conRecibo = true);

// Reads the returned items of an opened report in order, as forEachSepaItem
// does, handing them to `sink` with their presenter and ordering parties.
ReadEnd readPain002(OpenedReturns& file, EventPump& pump, ItemSink& sink);

} // namespace returns::sepa

#endif
