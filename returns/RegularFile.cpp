/*
 * Opens a path for reading and keeps the descriptor only when it belongs to a regular file; on
 * success the caller owns it and must close it.
 */
#include "returns/RegularFile.h"

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace returns {

RegularFile openRegularFile(const QString& path)
{
    if (path.isEmpty()) {
        return {};
    }
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    struct stat info
    {
    };
    // fstat asks the descriptor, not the path, so the answer concerns the very file that was
    // opened.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return {};
    }
    return {fd, info.st_size};
}

} // namespace returns
