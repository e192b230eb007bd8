/*
 * Rebuilds a picture from pixels compiled into the program: the enum value gives a file name, the
 * name finds the table entry, and its rows are unpacked into a new image. Nothing is cached, so
 * each call unpacks again.
 */
#include "resources/Pictures.h"

#include <QByteArray>

#include <cstring>
#include <string_view>

namespace resources {

namespace {

// A picture's pixels as tolvan-embed-pictures wrote them: its rows one after
// another without padding, compressed with qCompress.
struct EmbeddedPicture
{
    const char* fileName;
    int width;
    int height;
    QImage::Format format;
    // Bytes in `packed`; compressed data may hold zero bytes, so its end cannot be found by a
    // terminator.
    int packedSize;
    const char* packed;
};

const EmbeddedPicture kPictures[] = {
#include "EmbeddedPictures.inc"
};

const char* fileNameOf(Picture which)
{
    switch (which) {
    case Picture::Icono:
        return "tolvan.png";
    case Picture::Abrir:
        return "abrir.png";
    case Picture::Banner:
        return "banner.gif";
    case Picture::AcercaDe:
        return "acercade.jpg";
    }
    return "";
}

} // namespace

QImage picture(Picture which)
{
    const std::string_view name = fileNameOf(which);
    for (const EmbeddedPicture& p : kPictures) {
        if (name != p.fileName)
            continue;
        const QByteArray rows = qUncompress(reinterpret_cast<const uchar*>(p.packed),
                                            static_cast<qsizetype>(p.packedSize));
        QImage image(p.width, p.height, p.format);
        // Bytes of a row without padding: 741 pixels of 24 bits take 2223.
        const qsizetype rowBytes = qsizetype(p.width) * image.depth() / 8;
        // The exact size keeps the copy below inside `rows`; data that fails to unpack comes back
        // empty and stops here too.
        if (image.isNull() || rows.size() != rowBytes * p.height)
            return {};
        // Copied row by row because QImage aligns its lines to 4 bytes: 2223 bytes of pixels
        // occupy 2224.
        for (int y = 0; y < p.height; ++y)
            std::memcpy(image.scanLine(y), rows.constData() + y * rowBytes, static_cast<std::size_t>(rowBytes));
        return image;
    }
    return {};
}

} // namespace resources
