#ifndef TOLVAN_UI_CAJACOMUN_H
#define TOLVAN_UI_CAJACOMUN_H

#include <QString>

#include <functional>

class QFileDialog;
class QWidget;

namespace ui {

inline constexpr const char* kCajaTitulo = "Abrir fichero a filtrar";
// The filter as the user reads it. Its pattern is "*": "*.*" would hide the
// files whose name has no dot on this platform.
inline constexpr const char* kCajaFiltroTexto = "Todos los ficheros (*.*)";

// Asks the user for the returns file. Returns the full path of the chosen
// file, or a null string when the user cancelled.
using FileChooser = std::function<QString(QWidget* parent)>;

// Sets the dialog up for choosing a returns file: title, existing file only,
// the one filter, and the folder of the program's executable to start in.
void prepararCajaComun(QFileDialog& dialog);

// The file-open dialog `CajaComun`: set up anew and shown modally.
QString mostrarCajaComun(QWidget* parent);

} // namespace ui

#endif
