#ifndef TOLVAN_SPREADSHEET_ATOMICFILE_H
#define TOLVAN_SPREADSHEET_ATOMICFILE_H

#include <QByteArray>
#include <QString>

#include <atomic>

#include <cstddef>

namespace spreadsheet {

// Why a file could not be saved.
enum class SaveError {
    None,
    NoName,       // the path is empty
    TargetExists, // a file is there and replacing it was not allowed
    TargetIsFolder,
    NotRegularFile, // a FIFO, a device or a socket is there
    Compose,        // the contents could not be made
    Create,         // no temporary file could be made beside the target
    Write,          // writing or flushing the contents failed
    Replace,        // the complete file could not be put in the target's place
    Abandoned,      // the program is ending: the save was given up part way
};

// A save's outcome: what failed and the system's error number (0 if none).
struct SaveStatus
{
    SaveError error = SaveError::None;
    int systemError = 0;

    bool ok() const { return error == SaveError::None; }
};

// Why the save failed, in Spanish, for the user: the system's reason where
// there is one ("No existe la carpeta", "No queda espacio en el disco"...).
QString describe(const SaveStatus& status);

// Asks every save in progress, and every save that starts later, to give up
// at its next piece: the program is ending (a termination signal). Only an
// atomic store, so a signal handler may call it; `false` lets saves go on
// again.
void abandonSaves(bool abandon) noexcept;
// True once abandonSaves(true) was called (and not taken back).
bool savesAbandoned() noexcept;
// The flag both work on, and the program's flag given to the copy of this
// code in the spreadsheet module (SpreadsheetModule.h), so that the module's
// saves give up when the program's abandonSaves() says so.
std::atomic<bool>* savesAbandonedFlag() noexcept;
void shareSavesAbandoned(std::atomic<bool>* programFlag) noexcept;

// A file written whole or not at all. open() makes a temporary file in the
// folder of the target's final path (through any symbolic links), the caller
// writes to fd(), and commit() puts the complete file in the target's place
// in one step; until then, and when the object goes without a commit, the
// target stays as it was and nothing is left behind.
//
// Where the file system allows, the temporary file has no name until it is
// complete, so that not even a killed process leaves it; elsewhere it has a
// hidden name of a fixed length beside the target. The new file takes the
// old one's permissions (and owner and group where the process may set them),
// and a target's other hard links keep the old contents.
class AtomicFile
{
public:
    // How the temporary file is made: unnamed where possible, or always named.
    enum class Temporary { UnnamedIfPossible, Named };

    AtomicFile() = default;
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Starts writing the file that will replace `path`. An existing file is
    // replaced only when `replaceExisting`; what is there must be a regular
    // file (a FIFO, a device or a socket is refused without being opened).
    SaveStatus open(const QString& path, bool replaceExisting, Temporary temporary = Temporary::UnnamedIfPossible);

    // The temporary file's descriptor for writing, -1 when not open.
    int fd() const { return m_fd; }
    // Writes all `size` bytes at `bytes`.
    SaveStatus write(const char* bytes, std::size_t size);
    // Flushes the file to the disk and puts it in the target's place, then
    // flushes the folder, so the new file survives a power cut.
    SaveStatus commit();
    // Throws the temporary file away; the target stays as it was.
    void discard();

    // The path the file is written to: the target with its links followed.
    QByteArray finalPath() const { return m_final; }
    // The temporary file's name, empty while it has none.
    QByteArray temporaryName() const { return m_temporary; }

private:
    SaveStatus fail(SaveError error, int systemError);

    int m_fd = -1;
    QByteArray m_final;
    QByteArray m_folder;
    QByteArray m_temporary;
    bool m_unnamed = false;
};

} // namespace spreadsheet

#endif
