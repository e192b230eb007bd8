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

// Asks the user for the returns file, starting in `carpeta`. Returns the full
// path of the chosen file, or a null string when the user cancelled.
using FileChooser = std::function<QString(QWidget* parent, const QString& carpeta)>;

// The folder the dialog starts in: that of `ultimoFichero`, the file chosen
// last, when there is one. The first time, `carpetaPrograma` (the program's
// own folder) when the user may write there, as in a copy run from the
// user's own folders; else `descargas`, the desktop's download folder, when
// it exists, since bank files are downloaded; else the home folder.
QString carpetaInicial(const QString& ultimoFichero, const QString& carpetaPrograma, const QString& descargas);
// The same for this program and this user.
QString carpetaInicial(const QString& ultimoFichero);

// Sets the dialog up for choosing a returns file: title, existing file only,
// the one filter, and the folder to start in.
void prepararCajaComun(QFileDialog& dialog, const QString& carpeta);

// The file-open dialog `CajaComun`: set up anew and shown modally.
QString mostrarCajaComun(QWidget* parent, const QString& carpeta);

} // namespace ui

#endif
