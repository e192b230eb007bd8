#ifndef TOLVAN_RETURNS_REGULARFILE_H
#define TOLVAN_RETURNS_REGULARFILE_H

#include <sys/types.h>

class QString;

namespace returns {

// A regular file opened for reading: its descriptor (-1 when none was had)
// and its size when it was opened.
struct RegularFile
{
    int fd = -1;
    off_t size = 0;
};

// Opens `path` for reading when it is a regular file, without waiting on
// anything: a named pipe would otherwise hold the open until something writes
// to it, and a folder opens too on Linux. The descriptor is then set back to
// blocking reads. No descriptor for a missing or unreadable file, a folder, a
// named pipe or an empty path.
RegularFile openRegularFile(const QString& path);

} // namespace returns

#endif
