#include "spreadsheet/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace spreadsheet {

namespace {

// Symbolic links followed before giving up, as the system itself does.
constexpr int kMaxLinks = 40;
// The temporary file's name in the target's folder: of a fixed length, so
// that a target whose name is as long as the system allows can still be saved.
constexpr char kTemporaryPrefix[] = "/.tolvan-";

// Set from a signal handler: a lock-free atomic is the one kind of object
// both the handler and the save may touch.
std::atomic<bool> gOwnSavesAbandoned{false};
// The flag abandonSaves() sets: this code's own, or the program's when this
// code runs in the spreadsheet module (shareSavesAbandoned), so that the
// program's signal handler reaches the module's saves too.
std::atomic<std::atomic<bool>*> gSavesAbandoned{&gOwnSavesAbandoned};
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<std::atomic<bool>*>::is_always_lock_free);

// The folder part of an absolute path ("/" for a file at the top).
QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// Follows the symbolic links at `path` to the file they end at, which need
// not exist yet; false with errno set when the links cannot be followed.
bool followLinks(QByteArray& path)
{
    for (int hops = 0; hops < kMaxLinks; ++hops) {
        struct stat info
        {
        };
        if (::lstat(path.constData(), &info) != 0) {
            return errno == ENOENT; // nothing there yet: the new file goes here
        }
        if (!S_ISLNK(info.st_mode)) {
            return true;
        }
        QByteArray target(info.st_size > 0 ? info.st_size + 1 : PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.constData(), target.data(), target.size());
        if (length < 0) {
            return false;
        }
        target.truncate(length);
        path = target.startsWith('/') ? target : folderOf(path) + '/' + target;
    }
    errno = ELOOP;
    return false;
}

// Six letters or digits for a temporary name.
QByteArray randomSuffix()
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != sizeof bits) {
        bits = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())
               * 0x9E3779B97F4A7C15u;
    }
    QByteArray out;
    for (int i = 0; i < 6; ++i, bits /= sizeof kLetters - 1) {
        out += kLetters[bits % (sizeof kLetters - 1)];
    }
    return out;
}

// Gives the unnamed file open on `fd` a free temporary name in `folder`.
bool nameUnnamed(int fd, const QByteArray& folder, QByteArray& name)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folder + kTemporaryPrefix + randomSuffix();
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
            return true;
        }
        // Without /proc, the descriptor itself (which needs more privileges).
        if (errno == ENOENT && ::linkat(fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0) {
            return true;
        }
        if (errno != EEXIST) {
            name.clear();
            return false;
        }
    }
    name.clear();
    errno = EEXIST;
    return false;
}

// The permissions a newly made file gets.
mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

void abandonSaves(bool abandon) noexcept
{
    gSavesAbandoned.load(std::memory_order_acquire)->store(abandon, std::memory_order_relaxed);
}

std::atomic<bool>* savesAbandonedFlag() noexcept
{
    return gSavesAbandoned.load(std::memory_order_acquire);
}

void shareSavesAbandoned(std::atomic<bool>* programFlag) noexcept
{
    gSavesAbandoned.store(programFlag, std::memory_order_release);
}

bool savesAbandoned() noexcept
{
    return gSavesAbandoned.load(std::memory_order_acquire)->load(std::memory_order_relaxed);
}

QString describe(const SaveStatus& status)
{
    switch (status.error) {
    case SaveError::None:
        return {};
    case SaveError::NoName:
        return QStringLiteral("Falta el nombre del fichero.");
    case SaveError::TargetExists:
        return QStringLiteral("El fichero ya existe.");
    case SaveError::TargetIsFolder:
        return QStringLiteral("Ya hay una carpeta con ese nombre.");
    case SaveError::NotRegularFile:
        return QStringLiteral("No es un fichero normal.");
    case SaveError::Abandoned:
        return QStringLiteral("El programa se está cerrando.");
    case SaveError::Compose:
    case SaveError::Create:
    case SaveError::Write:
    case SaveError::Replace:
        break;
    }
    switch (status.systemError) {
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("No existe la carpeta.");
    case EACCES:
    case EPERM:
        return QStringLiteral("No tiene permiso para escribir en la carpeta.");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("No queda espacio en el disco.");
    case EFBIG:
        return QStringLiteral("El fichero es demasiado grande.");
    case EROFS:
        return QStringLiteral("El disco es de solo lectura.");
    case ENAMETOOLONG:
        return QStringLiteral("El nombre del fichero es demasiado largo.");
    case ELOOP:
        return QStringLiteral("Hay demasiados enlaces simbólicos en la ruta.");
    case EIO:
        return QStringLiteral("Error de lectura o escritura en el disco.");
    case ENOMEM:
        return QStringLiteral("No hay memoria suficiente.");
    case EISDIR:
        return QStringLiteral("Ya hay una carpeta con ese nombre.");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("El fichero está en uso.");
    case EXDEV:
        return QStringLiteral("El fichero no se puede mover a otro disco.");
    case EMLINK:
        return QStringLiteral("El fichero tiene demasiados enlaces.");
    case EEXIST:
        return QStringLiteral("El fichero ya existe.");
    case EINTR:
        return QStringLiteral("La operación se ha interrumpido.");
    case EAGAIN:
        return QStringLiteral("El recurso no está disponible; inténtelo de nuevo.");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Hay demasiados ficheros abiertos.");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("El dispositivo no existe o no está conectado.");
    case ESTALE:
        return QStringLiteral("La carpeta compartida ya no está disponible.");
    case ETIMEDOUT:
        return QStringLiteral("El disco o el servidor no responde.");
    case ENOTCONN:
    case ECONNREFUSED:
    case ECONNRESET:
    case EPIPE:
    case EHOSTUNREACH:
    case ENETUNREACH:
        return QStringLiteral("Se ha perdido la conexión.");
    case EOPNOTSUPP:
        return QStringLiteral("El disco no admite la operación.");
    case EOVERFLOW:
        return QStringLiteral("El fichero es demasiado grande para el sistema.");
    case ENOLCK:
        return QStringLiteral("No se puede bloquear el fichero.");
    case 0:
        return status.error == SaveError::Compose ? QStringLiteral("No se pudo componer el libro.")
                                                  : QStringLiteral("Error al escribir el fichero.");
    default:
        // The system's own text is in the system's language; the number
        // alone is what a technician looks up.
        return QStringLiteral("Error del sistema %1.").arg(status.systemError);
    }
}

AtomicFile::~AtomicFile()
{
    discard();
}

SaveStatus AtomicFile::fail(SaveError error, int systemError)
{
    discard();
    return {error, systemError};
}

SaveStatus AtomicFile::open(const QString& path, bool replaceExisting, Temporary temporary)
{
    discard();
    if (path.isEmpty()) {
        return {SaveError::NoName, 0};
    }
    m_final = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    if (!followLinks(m_final)) {
        return fail(SaveError::Create, errno);
    }
    struct stat old
    {
    };
    const bool exists = ::stat(m_final.constData(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) {
        return fail(SaveError::TargetIsFolder, EISDIR);
    }
    // stat() looks at a FIFO, a device or a socket without opening it, so
    // nothing here can block; such a file is never replaced by a regular one.
    if (exists && !S_ISREG(old.st_mode)) {
        return fail(SaveError::NotRegularFile, 0);
    }
    if (exists && !replaceExisting) {
        return fail(SaveError::TargetExists, EEXIST);
    }
    m_folder = folderOf(m_final);

    if (temporary == Temporary::UnnamedIfPossible) {
        m_fd = ::open(m_folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        m_unnamed = m_fd >= 0;
    }
    if (m_fd < 0) {
        // The file system makes no unnamed files (or none was asked for).
        QByteArray name = m_folder + kTemporaryPrefix + "XXXXXX";
        m_fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (m_fd < 0) {
            return fail(SaveError::Create, errno);
        }
        m_temporary = name;
    }

    // The old file's owner, group and permissions; the owner only where the
    // process may give it (the superuser), the group where it belongs to it.
    if (exists) {
        if (::fchown(m_fd, old.st_uid, old.st_gid) != 0 && ::fchown(m_fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
            // Neither may be given: the new file is the process's own.
        }
        if (::fchmod(m_fd, old.st_mode & 07777) != 0) {
            return fail(SaveError::Create, errno);
        }
    } else if (::fchmod(m_fd, newFileMode()) != 0) {
        return fail(SaveError::Create, errno);
    }
    return {};
}

SaveStatus AtomicFile::write(const char* bytes, std::size_t size)
{
    if (m_fd < 0) {
        return {SaveError::Write, EBADF};
    }
    while (size > 0) {
        if (savesAbandoned()) {
            return fail(SaveError::Abandoned, 0);
        }
        const ssize_t written = ::write(m_fd, bytes, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return fail(SaveError::Write, written == 0 ? EIO : errno);
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return {};
}

SaveStatus AtomicFile::commit()
{
    if (m_fd < 0) {
        return {SaveError::Write, EBADF};
    }
    if (savesAbandoned()) {
        return fail(SaveError::Abandoned, 0);
    }
    if (::fsync(m_fd) != 0) {
        return fail(SaveError::Write, errno);
    }
    if (savesAbandoned()) {
        return fail(SaveError::Abandoned, 0);
    }
    if (m_unnamed && !nameUnnamed(m_fd, m_folder, m_temporary)) {
        return fail(SaveError::Replace, errno);
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        return fail(SaveError::Write, errno);
    }
    if (::rename(m_temporary.constData(), m_final.constData()) != 0) {
        return fail(SaveError::Replace, errno);
    }
    m_temporary.clear();
    // The rename is kept by the folder: flushed too, or a power cut could
    // bring the old file back. The new file is in place whatever this says.
    const int folder = ::open(m_folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        (void)::fsync(folder);
        ::close(folder);
    }
    return {};
}

void AtomicFile::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.isEmpty()) {
        ::unlink(m_temporary.constData());
        m_temporary.clear();
    }
    m_unnamed = false;
}

} // namespace spreadsheet
