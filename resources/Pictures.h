#ifndef TOLVAN_RESOURCES_PICTURES_H
#define TOLVAN_RESOURCES_PICTURES_H

#include <QImage>

#include <cstdint>

namespace resources {

// The windows' pictures, drawn by draw_resources.cpp.
enum class Picture : std::uint8_t {
    Icono,    // tolvan.png, the program's icon
    Abrir,    // abrir.png, the open-folder picture
    Banner,   // banner.gif, the main window's banner
    AcercaDe, // acercade.jpg, the about window's picture
};

// The picture from the pixels compiled into the program: no image reader
// and no image format plugin is involved, so showing a window loads none.
// A null image only if the program was built wrongly.
QImage picture(Picture which);

} // namespace resources

#endif
