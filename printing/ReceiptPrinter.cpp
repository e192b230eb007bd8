/*
 * Turns the outcome of a printer operation into one Spanish line for the user. The error picks the
 * sentence, and the status's detail is worked into some of them; for a refused job it can be the
 * whole line. Success gives an empty string, for which the print run adds no second line to its
 * message.
 */
#include "printing/ReceiptPrinter.h"

QString describe(const PrintStatus& status)
{
    // Every case returns and there is no default label, so a compiler that checks enum switches
    // can point out a PrintError without its sentence.
    switch (status.error) {
    case PrintError::None:
        return {};
    case PrintError::NoPrinter:
        return QStringLiteral("No hay ninguna impresora predeterminada.");
    case PrintError::PrinterStopped:
        return QStringLiteral("La impresora está detenida o no acepta trabajos.");
    case PrintError::NoSpooler:
        return QStringLiteral("El servicio de impresión no responde.");
    case PrintError::Closing:
        return QStringLiteral("El programa se está cerrando.");
    case PrintError::NoPicture:
        return QStringLiteral("No hay imagen del recibo que dibujar.");
    case PrintError::SpoolFile:
        return QStringLiteral("No se pudo crear el fichero de impresión.");
    case PrintError::PageLayout:
        return QStringLiteral("No se admite el formato de página.");
    case PrintError::Begin:
        return QStringLiteral("No se pudo empezar el documento en %1.").arg(status.detail);
    case PrintError::NewPage:
        return QStringLiteral("No se pudo empezar una página nueva.");
    case PrintError::Finish:
        return QStringLiteral("No se pudo terminar el documento.");
    case PrintError::Incomplete:
        // The painter reports no failed write: a document cut short is a full
        // disk or a file size limit.
        return QStringLiteral("No queda espacio para el trabajo de impresión.");
    case PrintError::Replace:
        return QStringLiteral("No se pudo escribir %1.").arg(status.detail);
    case PrintError::NoModule:
        return QStringLiteral("No se puede cargar la impresora (%1).").arg(status.detail);
    // With no reason from the spooler a general sentence stands in, so the user still gets a
    // cause.
    case PrintError::JobRefused:
        // The spooler's own words, which say more than any of ours.
        return status.detail.isEmpty() ? QStringLiteral("El servicio de impresión no aceptó el trabajo.")
                                       : status.detail;
    }
    return {};
}
