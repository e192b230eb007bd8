#ifndef TOLVAN_RETURNS_RETURNSFILE_H
#define TOLVAN_RETURNS_RETURNSFILE_H

#include "core/UserMessages.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class EventPump;

namespace returns {

class ItemSink;

namespace sepa {
struct Devolucion;
}

// A returns file that has been opened and whose first line told its norm.
struct OpenedReturns
{
    int fileNumber = 0;    // its number in the open-file table
    std::string firstLine; // the first line, the first record to examine
    bool sepa = false;     // a SEPA report, read item by item (no lines)
    bool plano = false;    // a flat SEPA returns or rejections file
};

// Why a returns file could not be taken up by a run.
enum class OpenError : std::uint8_t {
    None,
    CannotOpen,     // missing, unreadable, a folder, a named pipe, no path
    NotReturnsFile, // its first line tells no norm (nor is it a SEPA report)
    CannotRead,     // reading its first line failed
};

// What a run tells the user for the failure (Spanish), and the icon of its
// box: information for a file of the wrong format, critical otherwise.
QString describe(OpenError why);
MessageIcon iconOf(OpenError why);

// Opens a returns file on a free file number and recognises its norm. A file
// that starts as XML and whose root is a pain.002 payment status report is a
// SEPA returns file (`sNorma` "SEPA"); any other file is recognised by its
// first line: a flat SEPA returns or rejections file (`sNorma` "SEPA PLANO"),
// or a norm 19 or 58 file. On success `sNorma` holds the file's norm, the file stays open
// in the table and `file` tells where. On a failure `sNorma` keeps its value
// and the file is closed again if it was opened.
OpenError openReturns(const QString& path, OpenedReturns& file);

// Opens a returns file as both runs begin: as openReturns, telling the user
// of a failure by describe() with its icon; then there is no result.
std::optional<OpenedReturns> openReturnsFile(const QString& path, UserMessages& messages);

// How reading the records ended.
enum class ReadEnd {
    EndOfFile,     // every line was examined
    StoppedByRun,  // the examination asked to stop (a failure of the run)
    StoppedByUser, // the event pump said the program is closing
    FormatError,   // a SEPA report broken on the way, or with no returned item; a
                   // flat SEPA file its general total does not close
    ReadError,     // reading the file failed (or it was cut short) before its end
};

// What a run tells the user when reading ended in a failure (ReadError,
// FormatError), as for a file refused when opened, and the icon of its box;
// empty for the other ends.
QString describe(ReadEnd end);
MessageIcon iconOf(ReadEnd end);

// Examines every line of an opened returns file in order, the first line
// included, one at a time by its own content, and lets the window events
// through once after each line. `examine` returns false to stop reading. A
// line that reading failed in is not examined.
ReadEnd forEachRecord(OpenedReturns& file, EventPump& pump,
                      const std::function<bool(const std::string& line)>& examine);

// Reads the returned items of an opened SEPA report in order, one at a time,
// and lets the window events through once after each transaction. `examine`
// returns false to stop reading. A report that turns out malformed on the
// way, or that holds no returned item, ends with FormatError: the run must
// then leave no workbook and no printed receipt behind.
ReadEnd forEachSepaItem(OpenedReturns& file, EventPump& pump,
                        const std::function<bool(const sepa::Devolucion& item)>& examine);

// Reads an opened returns file of any format through its reader, handing its
// presenters, ordering parties and returned items to `sink` in file order;
// the window events are let through as the reader's loop above says. This is
// all the runs read a file by.
ReadEnd forEachItem(OpenedReturns& file, EventPump& pump, ItemSink& sink);

} // namespace returns

#endif
