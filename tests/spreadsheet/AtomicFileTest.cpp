// Saving a workbook over what the user had: the old file's permissions and
// owner kept, symbolic links followed to the file they name, no temporary
// file outliving the save (not even a killed one), names as long as the
// system allows, and the reason of a failed save in Spanish.
#include "SpreadsheetTestSupport.h"

#include "spreadsheet/AtomicFile.h"
#include "spreadsheet/Workbook.h"
#include "spreadsheet/XlsFile.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace automation;
using namespace spreadsheet;
using namespace spreadsheet::testing;

namespace {

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// An .xls file begins with the compound file's signature.
bool isWorkbook(const QString& path)
{
    return readBytes(path).startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1"));
}

struct stat statOf(const QString& path)
{
    struct stat info
    {
    };
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info;
}

class AtomicSave : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        app = startWithWorkbook(false);
        ASSERT_TRUE(setValue(app, 1, "A1", Variant("nuevo")));
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    ObjectRef app;
};

TEST_F(AtomicSave, TheReplacedWorkbookKeepsItsModeOwnerAndGroup)
{
    const QString file = path(QStringLiteral("DEVOL.xls"));
    ASSERT_TRUE(writeBytes(file, "old"));
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0600), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(QFile::encodeName(file).constData(), 65534, 65534), 0);
    }
    ASSERT_TRUE(saveAs(app, file));
    EXPECT_TRUE(isWorkbook(file));
    const struct stat saved = statOf(file);
    EXPECT_EQ(saved.st_mode & 07777, 0600u);
    if (root) {
        EXPECT_EQ(saved.st_uid, 65534u);
        EXPECT_EQ(saved.st_gid, 65534u);
    }

    // A group-readable one stays so; a new file gets what the user's mask allows.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    ASSERT_TRUE(saveAs(app, file));
    EXPECT_EQ(statOf(file).st_mode & 07777, 0640u);
    const mode_t mask = ::umask(027);
    const QString fresh = path(QStringLiteral("NUEVO.xls"));
    ASSERT_TRUE(saveAs(app, fresh));
    ::umask(mask);
    EXPECT_EQ(statOf(fresh).st_mode & 07777, 0640u);
    EXPECT_EQ(statOf(fresh).st_uid, ::geteuid());
}

TEST_F(AtomicSave, ASymbolicLinkIsSavedThroughToTheFileItNames)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("real")));
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("links")));
    const QString target = path(QStringLiteral("real/DEVOL.xls"));
    struct Case
    {
        const char* what;
        QByteArray link;     // the name the workbook is saved under, in links/
        QByteArray pointsTo; // what that link holds
        QByteArray second;   // a link the first one names, and what it holds
        QByteArray secondPointsTo;
        bool targetExists;
    };
    const QByteArray absolute = QFile::encodeName(target);
    const Case cases[] = {
        {"absolute link", "a.xls", absolute, {}, {}, true},
        {"relative link", "r.xls", "../real/DEVOL.xls", {}, {}, true},
        {"link to a link", "c.xls", "c2.xls", "c2.xls", "../real/DEVOL.xls", true},
        {"link to a file not yet there", "d.xls", absolute, {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(target);
        if (c.targetExists) {
            ASSERT_TRUE(writeBytes(target, "old"));
        }
        const QString links = path(QStringLiteral("links"));
        const QByteArray linkPath = QFile::encodeName(links) + '/' + c.link;
        ASSERT_EQ(::symlink(c.pointsTo.constData(), linkPath.constData()), 0);
        if (!c.second.isEmpty()) {
            const QByteArray secondPath = QFile::encodeName(links) + '/' + c.second;
            ASSERT_EQ(::symlink(c.secondPointsTo.constData(), secondPath.constData()), 0);
        }
        const QStringList linksBefore = entriesOf(links);

        ASSERT_TRUE(saveAs(app, QFile::decodeName(linkPath)));
        EXPECT_TRUE(isWorkbook(target)) << "the file the link names holds the new workbook";
        EXPECT_TRUE(S_ISLNK(statOf(QFile::decodeName(linkPath)).st_mode)) << "the link is still a link";
        char held[4096] = {};
        EXPECT_EQ(QByteArray(held, ::readlink(linkPath.constData(), held, sizeof held)), c.pointsTo);
        EXPECT_EQ(entriesOf(links), linksBefore);
        EXPECT_EQ(entriesOf(path(QStringLiteral("real"))), QStringList{QStringLiteral("DEVOL.xls")});
        for (const QString& name : entriesOf(links)) {
            QFile::remove(links + QLatin1Char('/') + name);
        }
    }

    // A hard link is another name of the old file: it keeps the old contents.
    ASSERT_TRUE(writeBytes(target, "old"));
    const QString hard = path(QStringLiteral("links/hard.xls"));
    ASSERT_EQ(::link(QFile::encodeName(target).constData(), QFile::encodeName(hard).constData()), 0);
    ASSERT_TRUE(saveAs(app, target));
    EXPECT_TRUE(isWorkbook(target));
    EXPECT_EQ(readBytes(hard), QByteArray("old"));

    // A loop of links cannot be saved through, and is told so.
    const QString loop = path(QStringLiteral("links/loop.xls"));
    ASSERT_EQ(::symlink("loop.xls", QFile::encodeName(loop).constData()), 0);
    const Result looped = saveAs(app, loop);
    EXPECT_FALSE(looped);
    EXPECT_EQ(looped.error, QStringLiteral("Hay demasiados enlaces simbólicos en la ruta."));
    EXPECT_TRUE(S_ISLNK(statOf(loop).st_mode));
}

TEST_F(AtomicSave, NamesAsLongAsTheSystemAllowsCanBeSaved)
{
    for (const int length : {248, 251, 255}) {
        SCOPED_TRACE(length);
        const QString name = QString(length - 4, QLatin1Char('n')) + QStringLiteral(".xls");
        const QString file = path(name);
        ASSERT_TRUE(writeBytes(file, "old"));
        const Result saved = saveAs(app, file);
        EXPECT_TRUE(saved) << saved.error.toStdString();
        EXPECT_TRUE(isWorkbook(file));
        EXPECT_EQ(entriesOf(m_dir.path()), QStringList{name});
        QFile::remove(file);
    }
    // One byte more is refused by the system, and said so.
    const Result tooLong = saveAs(app, path(QString(252, QLatin1Char('n')) + QStringLiteral(".xls")));
    EXPECT_FALSE(tooLong);
    EXPECT_EQ(tooLong.error, QStringLiteral("El nombre del fichero es demasiado largo."));
    EXPECT_TRUE(entriesOf(m_dir.path()).isEmpty());
}

TEST_F(AtomicSave, TheTemporaryFileHasNoNameUntilItIsComplete)
{
    const QString file = path(QStringLiteral("DEVOL.xls"));
    ASSERT_TRUE(writeBytes(file, "old"));
    // Whether this file system makes unnamed files at all; where it does not,
    // the save falls back to a named one, checked below as such.
    const int probe = ::open(QFile::encodeName(m_dir.path()).constData(), O_TMPFILE | O_WRONLY, 0600);
    const bool unnamedHere = probe >= 0;
    if (probe >= 0) {
        ::close(probe);
    }
    for (const AtomicFile::Temporary kind : {AtomicFile::Temporary::UnnamedIfPossible, AtomicFile::Temporary::Named}) {
        const bool named = kind == AtomicFile::Temporary::Named || !unnamedHere;
        SCOPED_TRACE(named ? "named" : "unnamed");
        for (const QString& target : {file, path(QString(251, QLatin1Char('n')) + QStringLiteral(".xls"))}) {
            AtomicFile atomic;
            ASSERT_TRUE(atomic.open(target, true, kind).ok());
            ASSERT_TRUE(atomic.write("new", 3).ok());
            if (named) {
                // Hidden, and of the same length whatever the target's name.
                const QString temporary = QFileInfo(QFile::decodeName(atomic.temporaryName())).fileName();
                EXPECT_TRUE(temporary.startsWith(QStringLiteral(".tolvan-"))) << temporary.toStdString();
                EXPECT_EQ(temporary.size(), 14);
                EXPECT_EQ(entriesOf(m_dir.path()).size(), 2);
            } else {
                EXPECT_TRUE(atomic.temporaryName().isEmpty());
                EXPECT_EQ(entriesOf(m_dir.path()), QStringList{QStringLiteral("DEVOL.xls")});
            }
            atomic.discard();
            EXPECT_EQ(entriesOf(m_dir.path()), QStringList{QStringLiteral("DEVOL.xls")});
        }
        EXPECT_EQ(readBytes(file), QByteArray("old"));

        // A process killed in the middle of a save leaves the folder as it was
        // (a named temporary file then stays: where unnamed ones cannot be made).
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            AtomicFile atomic;
            if (atomic.open(file, true, kind).ok() && atomic.write("half", 4).ok()) {
                ::raise(SIGKILL);
            }
            ::_exit(1);
        }
        // The child ends at once; a child stuck in its save is killed after
        // ten seconds and fails the test rather than holding it.
        int status = 0;
        pid_t ended = 0;
        QElapsedTimer waited;
        waited.start();
        while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && waited.elapsed() < 10000) {
            QThread::msleep(10);
        }
        if (ended == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
        ASSERT_EQ(ended, child) << "the saving child did not end within 10 s";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        EXPECT_EQ(readBytes(file), QByteArray("old"));
        if (!named) {
            EXPECT_EQ(entriesOf(m_dir.path()), QStringList{QStringLiteral("DEVOL.xls")});
        }
        for (const QString& name : entriesOf(m_dir.path())) {
            if (name != QStringLiteral("DEVOL.xls")) {
                QFile::remove(path(name));
            }
        }

        // Committed, the new contents are in place and nothing else is left.
        AtomicFile atomic;
        ASSERT_TRUE(atomic.open(file, true, kind).ok());
        ASSERT_TRUE(atomic.write("new", 3).ok());
        ASSERT_TRUE(atomic.commit().ok());
        EXPECT_EQ(readBytes(file), QByteArray("new"));
        EXPECT_EQ(entriesOf(m_dir.path()), QStringList{QStringLiteral("DEVOL.xls")});
        ASSERT_TRUE(writeBytes(file, "old"));
    }
}

TEST_F(AtomicSave, AFailedSaveSaysWhyOnItsSecondLineAndLeavesNothing)
{
    const QString old = path(QStringLiteral("DEVOL.xls"));
    ASSERT_TRUE(writeBytes(old, "old"));
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("carpeta.xls")));
    struct Case
    {
        QString target;
        QString why;
    };
    const Case cases[] = {
        {path(QStringLiteral("no-such-folder/DEVOL.xls")), QStringLiteral("No existe la carpeta.")},
        {path(QStringLiteral("DEVOL.xls/inner.xls")), QStringLiteral("No existe la carpeta.")},
        {path(QStringLiteral("carpeta.xls")), QStringLiteral("Ya hay una carpeta con ese nombre.")},
    };
    for (const Case& c : cases) {
        const Result saved = saveAs(app, c.target);
        EXPECT_FALSE(saved) << c.target.toStdString();
        EXPECT_EQ(saved.error, c.why) << c.target.toStdString();
    }

    // A file size limit: the write fails as too large.
    Result limited;
    {
        const FileSizeLimit limit(1024);
        limited = saveAs(app, old);
    }
    EXPECT_EQ(limited.error, QStringLiteral("El fichero es demasiado grande."));
    EXPECT_EQ(readBytes(old), QByteArray("old"));
    EXPECT_EQ(entriesOf(m_dir.path()), (QStringList{QStringLiteral("DEVOL.xls"), QStringLiteral("carpeta.xls")}));
}

TEST_F(AtomicSave, AFifoADeviceOrASocketIsRefusedAndStaysAsItWas)
{
    const QString fifo = path(QStringLiteral("fifo.xls"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A reader on the FIFO, so that a save which opened it for writing would
    // not block the test but go on and replace it, and fail below.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);

    const QString socketPath = path(QStringLiteral("socket.xls"));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketName = QFile::encodeName(socketPath);
    ASSERT_LT(std::size_t(socketName.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketName.constData(), std::size_t(socketName.size()));
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    // A device node of the test's own (a null device, which only the
    // superuser may make), reached through a link. A real device is never
    // used: a save that went wrong would replace it for the whole machine.
    const QString node = path(QStringLiteral("null"));
    const QString device = path(QStringLiteral("device.xls"));
    const bool haveDevice = ::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    if (haveDevice) {
        ASSERT_EQ(::symlink("null", QFile::encodeName(device).constData()), 0);
    }

    struct Case
    {
        QString target;
        QString inspected;
        mode_t type;
    };
    std::vector<Case> cases = {
        {fifo, fifo, S_IFIFO},
        {socketPath, socketPath, S_IFSOCK},
    };
    QStringList expected{QStringLiteral("fifo.xls"), QStringLiteral("socket.xls")};
    if (haveDevice) {
        cases.push_back({device, node, S_IFCHR});
        expected = QStringList{QStringLiteral("device.xls"), QStringLiteral("fifo.xls"), QStringLiteral("null"),
                               QStringLiteral("socket.xls")};
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        const Result saved = saveAs(app, c.target);
        EXPECT_FALSE(saved);
        EXPECT_EQ(saved.error, QStringLiteral("No es un fichero normal."));
        EXPECT_EQ(statOf(c.inspected).st_mode & S_IFMT, c.type);
    }
    EXPECT_EQ(entriesOf(m_dir.path()), expected);
    ::close(listener);
    ::close(reader);
}

TEST_F(AtomicSave, AFullDiskIsToldAndKeepsTheOldWorkbook)
{
    // A file system of 64 KiB of the test's own, which a superuser can mount.
    const QString disk = path(QStringLiteral("disk"));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("disk")));
    if (::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
    }
    struct Unmount
    {
        QByteArray at;
        ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
    } unmount{QFile::encodeName(disk)};
    const QString old = disk + QStringLiteral("/DEVOL.xls");
    ASSERT_TRUE(writeBytes(old, "old"));
    for (int row = 1; row <= 3000; ++row) {
        const QByteArray address = "A" + QByteArray::number(row);
        ASSERT_TRUE(setValue(app, 1, address.constData(), Variant(QStringLiteral("fila %1").arg(row))));
    }
    const Result full = saveAs(app, old);
    EXPECT_FALSE(full);
    EXPECT_EQ(full.error, QStringLiteral("No queda espacio en el disco."));
    EXPECT_EQ(readBytes(old), QByteArray("old"));
    EXPECT_EQ(entriesOf(disk), QStringList{QStringLiteral("DEVOL.xls")});
}

// A stream on the temporary file that takes bytes until `failAt` of them are
// written, then fails every write with `error`, as a disk that fills up
// part way; it seeks as the file does. One save at a time uses it.
struct FailingStream
{
    int fd = -1;
    std::size_t written = 0;
    std::size_t failAt = std::numeric_limits<std::size_t>::max();
    int error = ENOSPC;
};
FailingStream gStream;

ssize_t writeFailing(void* cookie, const char* bytes, std::size_t size)
{
    auto* stream = static_cast<FailingStream*>(cookie);
    if (stream->written >= stream->failAt) {
        errno = stream->error;
        return -1;
    }
    const std::size_t take = std::min(size, stream->failAt - stream->written);
    std::size_t done = 0;
    while (done < take) {
        const ssize_t n = ::write(stream->fd, bytes + done, take - done);
        if (n <= 0) {
            return -1;
        }
        done += static_cast<std::size_t>(n);
    }
    stream->written += take;
    return static_cast<ssize_t>(take);
}

int seekFailing(void* cookie, off64_t* offset, int whence)
{
    const off64_t at = ::lseek64(static_cast<FailingStream*>(cookie)->fd, *offset, whence);
    if (at < 0) {
        return -1;
    }
    *offset = at;
    return 0;
}

int closeFailing(void* cookie)
{
    return ::close(static_cast<FailingStream*>(cookie)->fd);
}

std::FILE* openFailing(int fd)
{
    gStream.fd = fd;
    gStream.written = 0;
    return ::fopencookie(&gStream, "wb", cookie_io_functions_t{nullptr, writeFailing, seekFailing, closeFailing});
}

std::shared_ptr<Workbook> someRows()
{
    auto book = Workbook::create(1);
    for (int row = 1; row <= 2000; ++row) {
        const CellArea cell = *parseArea(QStringLiteral("A%1").arg(row));
        EXPECT_EQ(book->setValue(*book->sheets[0], cell, QStringLiteral("fila %1").arg(row)), EditError::None);
    }
    return book;
}

TEST(SaveStream, AWriteThatFailsPartWayIsToldAndKeepsTheOldWorkbook)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("DEVOL.xls"));
    const auto book = someRows();
    // The whole file through the stream, and through the save's own.
    gStream.failAt = std::numeric_limits<std::size_t>::max();
    ASSERT_TRUE(saveXls(*book, target, true, openFailing).ok());
    const QByteArray whole = readBytes(target);
    ASSERT_TRUE(saveXls(*book, target, true).ok());
    ASSERT_EQ(readBytes(target), whole);
    ASSERT_GT(whole.size(), 8192);

    const std::size_t size = static_cast<std::size_t>(whole.size());
    const std::size_t failures[] = {0, 1, 511, 512, 4096, size / 2, size - 1};
    for (const std::size_t at : failures) {
        ASSERT_TRUE(writeBytes(target, "old"));
        gStream.failAt = at;
        const SaveStatus saved = saveXls(*book, target, true, openFailing);
        EXPECT_EQ(saved.error, SaveError::Write) << "failing at byte " << at;
        EXPECT_EQ(saved.systemError, ENOSPC) << "failing at byte " << at;
        EXPECT_EQ(readBytes(target), QByteArray("old")) << "failing at byte " << at;
        EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("DEVOL.xls")}) << "failing at byte " << at;
    }
}

// A stream that passes every byte on and, once `raiseAt` bytes have gone
// through, sends the process a termination signal: as a user ending the
// program in the middle of a save.
struct SignallingStream
{
    int fd = -1;
    std::size_t written = 0;
    std::size_t raiseAt = 0;
    bool raised = false;
};
SignallingStream gSignalling;

ssize_t writeSignalling(void* cookie, const char* bytes, std::size_t size)
{
    auto* stream = static_cast<SignallingStream*>(cookie);
    if (!stream->raised && stream->written >= stream->raiseAt) {
        stream->raised = true;
        ::raise(SIGTERM);
    }
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(stream->fd, bytes + done, size - done);
        if (n <= 0) {
            return -1;
        }
        done += static_cast<std::size_t>(n);
    }
    stream->written += size;
    return static_cast<ssize_t>(size);
}

int seekSignalling(void* cookie, off64_t* offset, int whence)
{
    const off64_t at = ::lseek64(static_cast<SignallingStream*>(cookie)->fd, *offset, whence);
    if (at < 0) {
        return -1;
    }
    *offset = at;
    return 0;
}

int closeSignalling(void* cookie)
{
    return ::close(static_cast<SignallingStream*>(cookie)->fd);
}

std::FILE* openSignalling(int fd)
{
    gSignalling.fd = fd;
    gSignalling.written = 0;
    return ::fopencookie(&gSignalling, "wb",
                         cookie_io_functions_t{nullptr, writeSignalling, seekSignalling, closeSignalling});
}

void abandonOnSignal(int)
{
    abandonSaves(true);
}

TEST(SaveStream, ATerminationSignalDuringANamedSaveLeavesNoTemporaryFile)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("DEVOL.xls"));
    const auto book = someRows();
    // Where in the file the signal comes: at the start, inside the workbook
    // stream, and near its end.
    for (const std::size_t at : {std::size_t(0), std::size_t(4096), std::size_t(20000)}) {
        SCOPED_TRACE(at);
        ASSERT_TRUE(writeBytes(target, "old"));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The program's way: the handler only asks the save to give up.
            struct sigaction action
            {
            };
            action.sa_handler = abandonOnSignal;
            ::sigaction(SIGTERM, &action, nullptr);
            gSignalling.raiseAt = at;
            const SaveStatus saved = saveXls(*book, target, true, openSignalling, AtomicFile::Temporary::Named);
            ::_exit(!gSignalling.raised ? 3 : saved.error == SaveError::Abandoned ? 0 : 4);
        }
        // The child gets ten seconds; one still saving then is a fault.
        int status = 0;
        pid_t ended = 0;
        for (int waited = 0; waited < 1000 && ended == 0; ++waited) {
            ended = ::waitpid(child, &status, WNOHANG);
            if (ended == 0) {
                ::usleep(10000);
            }
        }
        if (ended == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            FAIL() << "the save did not end within ten seconds";
        }
        ASSERT_EQ(ended, child);
        ASSERT_TRUE(WIFEXITED(status)) << "the save ended by the signal itself";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "3: the signal never came, 4: the save did not give up";
        EXPECT_EQ(readBytes(target), QByteArray("old"));
        EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("DEVOL.xls")});
    }
    // Without the signal the same save goes through.
    gSignalling.raiseAt = std::numeric_limits<std::size_t>::max();
    gSignalling.raised = false;
    EXPECT_TRUE(saveXls(*book, target, true, openSignalling, AtomicFile::Temporary::Named).ok());
    EXPECT_TRUE(isWorkbook(target));
}

TEST(SaveStatusText, OtherReasonsKeepTheSystemsNumber)
{
    EXPECT_EQ(describe({SaveError::None, 0}), QString());
    EXPECT_EQ(describe({SaveError::Write, ENOSPC}), QStringLiteral("No queda espacio en el disco."));
    EXPECT_EQ(describe({SaveError::Create, EACCES}), QStringLiteral("No tiene permiso para escribir en la carpeta."));
    EXPECT_EQ(describe({SaveError::Write, EXFULL}), QStringLiteral("Error del sistema %1.").arg(EXFULL));
}

TEST(SaveStatusText, TheErrorsASaveCanMeetAreToldInSpanish)
{
    const std::pair<int, const char*> cases[] = {
        {EXDEV, "El fichero no se puede mover a otro disco."},
        {EIO, "Error de lectura o escritura en el disco."},
        {EROFS, "El disco es de solo lectura."},
        {EMLINK, "El fichero tiene demasiados enlaces."},
        {ENAMETOOLONG, "El nombre del fichero es demasiado largo."},
        {ELOOP, "Hay demasiados enlaces simbólicos en la ruta."},
        {EBUSY, "El fichero está en uso."},
        {ETXTBSY, "El fichero está en uso."},
        {EDQUOT, "No queda espacio en el disco."},
        {ESTALE, "La carpeta compartida ya no está disponible."},
        {EMFILE, "Hay demasiados ficheros abiertos."},
    };
    for (const auto& [error, text] : cases) {
        EXPECT_EQ(describe({SaveError::Replace, error}), QString::fromUtf8(text)) << error;
    }
    EXPECT_EQ(describe({SaveError::NotRegularFile, 0}), QStringLiteral("No es un fichero normal."));
}

} // namespace
