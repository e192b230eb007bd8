/*
 * Defines the shared application reference where sheet calls start.
 */
#include "export/Excel.h"

// While empty, hoja() yields nothing and setValor() returns false.
automation::ObjectRef oExcel;
