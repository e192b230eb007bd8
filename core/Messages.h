#ifndef TOLVAN_CORE_MESSAGES_H
#define TOLVAN_CORE_MESSAGES_H

// The texts both runs show when the returns file cannot be used: the
// conversion and the print run open and read it the same way and say the same.
inline constexpr const char* kMsgNoSePuedeAbrir = "No se puede abrir el fichero de entrada";
inline constexpr const char* kMsgFormatoIncorrecto = "El fichero no tiene el formato correcto";
inline constexpr const char* kMsgNoSePuedeLeer = "No se puede leer el fichero de entrada";

#endif
