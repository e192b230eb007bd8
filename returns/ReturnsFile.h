#ifndef TOLVAN_RETURNS_RETURNSFILE_H
#define TOLVAN_RETURNS_RETURNSFILE_H

#include <functional>
#include <optional>
#include <string>

class QString;
class UserMessages;
class EventPump;

namespace returns {

namespace sepa {
struct Devolucion;
}

// A returns file that has been opened and whose first line told its norm.
struct OpenedReturns
{
    int fileNumber = 0;   // its number in the open-file table
    std::string firstLine; // the first line, the first record to examine
    bool sepa = false;     // a SEPA report, read item by item (no lines)
};

// Opens a returns file on a free file number and recognises its norm, as both
// runs begin. A file that starts as XML and whose root is a pain.002 payment
// status report is a SEPA returns file (`sNorma` "SEPA"); any other file is
// recognised by its first line. When the file cannot be opened the user is
// told so (critical icon); when its first line is not recognised the user is
// told so (information icon) and the file is closed; when reading its first
// line fails the user is told that the file cannot be read (critical icon)
// and it is closed. In each case `sNorma` keeps its value and there is no
// result. On success `sNorma` holds the file's norm and the file stays open
// in the table.
std::optional<OpenedReturns> openReturnsFile(const QString& path, UserMessages& messages);

// How reading the records ended.
enum class ReadEnd {
    EndOfFile,     // every line was examined
    StoppedByRun,  // the examination asked to stop (a failure of the run)
    StoppedByUser, // the event pump said the program is closing
    FormatError,   // a SEPA report broken on the way, or with no returned item
    ReadError,     // reading the file failed (or it was cut short) before its end
};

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

} // namespace returns

#endif
