#ifndef TOLVAN_RETURNS_DEVOLUCION_H
#define TOLVAN_RETURNS_DEVOLUCION_H

#include <QString>

#include <cstdint>
#include <optional>

// What both runs take from a returns file, whatever its format: the
// presenter, the ordering parties and their returned items, each with its
// texts worded as the workbook and the receipt show them. Every reader of a
// returns file fills these values and hands them to an ItemSink in file
// order; the runs consume nothing else. A reader fills what its format has
// and leaves the rest empty.
namespace returns {

// An account in the boxes of the receipt: bank, branch, control digits and
// account number, each as it is printed; or, for an account that has no such
// groups (an IBAN of another country), the whole text in `numeroCuenta` and
// `entera` set.
struct Cuenta
{
    QString entidad;
    QString oficina;
    QString dc;
    QString numeroCuenta;
    bool entera = false;
};

// The presenter of the file, as the receipt prints it.
struct Presentador
{
    QString fecha;   // the file's date (day/month/year)
    QString oficina; // the presenter's office; empty where the format has none
};

// An ordering party: the items after it are its own, until the next one.
struct Ordenante
{
    // Which ordering party of the file, from 1, in the order of first
    // appearance; a party met again (a later block of the same creditor)
    // keeps its number, and its items go on its worksheet.
    std::int64_t numero = 0;
    // No later block of the file comes back to this party: its worksheet is
    // complete as soon as the next party begins.
    bool ultimoBloque = false;
    QString nombre; // the worksheet's name and title, and the receipt's TITULARES CUENTA
    Cuenta cuenta;  // its account on the receipt
};

// One returned item.
struct Devolucion
{
    // The workbook's item row, column by column.
    QString codigoReferencia;             // A
    QString nombreTitular;                // B, and the receipt's TITULAR RECIBO
    QString importe;                      // C, as written ("123,45"); empty leaves the cell empty
    std::optional<std::int64_t> centimos; // what the amount adds to the total; none adds nothing
    QString motivoLibro;                  // D, the reason's text
    QString codigoDevolucion;             // E
    QString cuentaCorriente;              // F
    QString referenciaInterna;            // G, and the receipt's REFERENCIA INTERNA
    QString concepto;                     // H, and the receipt's CONCEPTO
    QString fechaVto;                     // I (where the items carry a due date), and the receipt's FECHA VTO

    // The receipt's own texts where they differ from the workbook's.
    QString referenciaRecibo; // REFERENCIA
    QString codigoMotivo;     // CODIGO DEV.
    QString motivoRecibo;     // MOTIVO DEVOLUCIÓN
    QString moneda;           // the currency box
    Cuenta cuenta;            // the debtor's account boxes
    // The amount printed, in cents; none when it is no number (the print run
    // then stops at this item, unless importeTalRecibo has a value).
    std::optional<std::int64_t> centimosRecibo;
    // An amount the receipt prints as the file sent it, where the format has
    // amounts that are no number printed so (a SEPA amount that is not plain).
    std::optional<QString> importeTalRecibo;
    // Each text of the receipt keeps inside its box (values of any length, in
    // a smaller size where needed); otherwise each is printed as it is from
    // its place, as the fixed-width fields always were.
    bool dentroDeCasillas = false;

    // A batch the bank rejected whole without listing its transactions: its
    // row stands for all of them (A its id, B the count, C its sum), and it
    // gets no receipt, as it has no debtor.
    bool remesaCompleta = false;
};

// Receives what a reader reads, in file order. Each returns false to stop
// the reading (a failure of the run).
class ItemSink
{
public:
    virtual ~ItemSink() = default;
    virtual bool presentador(const Presentador& presentador) = 0;
    virtual bool ordenante(const Ordenante& ordenante) = 0;
    virtual bool devolucion(const Devolucion& devolucion) = 0;
    // False for a sink that prints no receipt: the readers then leave the
    // item's receipt texts (referenciaRecibo to centimosRecibo) unread, as
    // the conversion of a large file spends its time per item.
    virtual bool recibos() const { return true; }

protected:
    ItemSink() = default;
    ItemSink(const ItemSink&) = default;
    ItemSink& operator=(const ItemSink&) = default;
};

} // namespace returns

#endif
