/*
 * Opens a returns file, settles its format from its content and reads it through the matching
 * reader. openReturns tries the formats in a fixed order and leaves the answer in two flags of
 * OpenedReturns, which forEachItem follows, while the open file stays in the openfiles table under
 * its number. The first line is read on opening and kept; forEachRecord moves it out as its first
 * record, so an OpenedReturns serves for one such pass. Both loops let window events through
 * between steps and report how they ended as a ReadEnd, which describe and iconOf turn into a
 * message.
 */
#include "returns/ReturnsFile.h"

#include "core/EventPump.h"
#include "core/Messages.h"
#include "core/UserMessages.h"
#include "returns/FixedWidth.h"
#include "returns/FlatSepa.h"
#include "returns/LineReader.h"
#include "returns/Norma.h"
#include "returns/OpenFiles.h"
#include "returns/Pain002.h"
#include "returns/Pain002Items.h"

#include <QString>

namespace returns {

namespace {

// True when the first line may begin an XML document: after a byte-order
// mark and white space it is empty or starts with "<".
bool empiezaComoXml(std::string_view line)
{
    if (line.starts_with("\xEF\xBB\xBF")) {
        line.remove_prefix(3);
    } else if (line.starts_with("\xFF\xFE") || line.starts_with("\xFE\xFF")) {
        return true; // UTF-16, which the XML reader tells by itself
    }
    const std::size_t first = line.find_first_not_of(" \t");
    // A blank first line passes because the root element may begin further down. Passing only
    // earns the file a try with Pain002Reader, whose open() decides.
    return first == std::string_view::npos || line[first] == '<';
}

} // namespace

QString describe(OpenError why)
{
    switch (why) {
    case OpenError::None:
        break;
    case OpenError::CannotOpen:
        return QString::fromLatin1(kMsgNoSePuedeAbrir);
    case OpenError::NotReturnsFile:
        return QString::fromLatin1(kMsgFormatoIncorrecto);
    case OpenError::CannotRead:
        return QString::fromLatin1(kMsgNoSePuedeLeer);
    }
    return {};
}

MessageIcon iconOf(OpenError why)
{
    // Anything but NotReturnsFile gives Critical, None included, so the icon has a meaning only
    // after a failure.
    return why == OpenError::NotReturnsFile ? MessageIcon::Information : MessageIcon::Critical;
}

OpenError openReturns(const QString& path, OpenedReturns& file)
{
    // Starts from a fresh value so that a flag or first line from an earlier opening cannot steer
    // this one.
    file = OpenedReturns();
    file.fileNumber = openfiles::freeFile();
    if (!openfiles::open(file.fileNumber, path)) {
        return OpenError::CannotOpen;
    }
    // An empty file gives an empty first line, which is refused below; a
    // file that cannot be read is told so, not taken for an empty one.
    LineReader* reader = openfiles::reader(file.fileNumber);
    const LineRead primera = reader->readLine(file.firstLine);
    if (primera == LineRead::Failed) {
        openfiles::close(file.fileNumber);
        return OpenError::CannotRead;
    }
    // An empty file must skip the XML test, which would accept its empty first line. It falls
    // through to recogniseNorma instead.
    const bool lineaLeida = primera == LineRead::Line;
    if (lineaLeida && empiezaComoXml(file.firstLine)) {
        auto report = std::make_unique<sepa::Pain002Reader>();
        // The report reader opens the path itself, apart from the LineReader that has already
        // consumed the first line. If it refuses, it is destroyed with this block and the file
        // goes on to the tests below, its first line still in `file`.
        if (report->open(path)) {
            // The table takes over the reader under the same number, where forEachSepaItem looks
            // it up.
            openfiles::adoptSepa(file.fileNumber, std::move(report));
            file.firstLine.clear();
            file.sepa = true;
            sNorma = kNormaSepa;
            return OpenError::None;
        }
    }
    // Tried before the norms, so a line that both tests would accept counts as a flat file.
    if (lineaLeida && plano::esFicheroPlano(file.firstLine)) {
        file.plano = true;
        sNorma = kNormaSepaPlano;
        return OpenError::None;
    }
    const std::optional<std::string> norma = recogniseNorma(file.firstLine);
    // `file` keeps the number after the close, so a caller must not use it once the opening has
    // failed.
    if (!norma) {
        openfiles::close(file.fileNumber);
        return OpenError::NotReturnsFile;
    }
    sNorma = *norma;
    return OpenError::None;
}

QString describe(ReadEnd end)
{
    switch (end) {
    case ReadEnd::ReadError:
        return describe(OpenError::CannotRead);
    case ReadEnd::FormatError:
        return describe(OpenError::NotReturnsFile);
    case ReadEnd::EndOfFile:
    case ReadEnd::StoppedByRun:
    case ReadEnd::StoppedByUser:
        break;
    }
    return {};
}

MessageIcon iconOf(ReadEnd end)
{
    // The ends that are no failure get the Critical icon too, so describe() giving an empty text
    // is what tells them apart.
    return end == ReadEnd::FormatError ? iconOf(OpenError::NotReturnsFile) : iconOf(OpenError::CannotRead);
}

std::optional<OpenedReturns> openReturnsFile(const QString& path, UserMessages& messages)
{
    OpenedReturns file;
    if (const OpenError why = openReturns(path, file); why != OpenError::None) {
        messages.showMessage(describe(why), iconOf(why));
        return std::nullopt;
    }
    return file;
}

ReadEnd forEachRecord(OpenedReturns& file, EventPump& pump, const std::function<bool(const std::string& line)>& examine)
{
    // With no line reader under this number, the line already in hand is still examined and the
    // reading then ends as EndOfFile.
    LineReader* reader = openfiles::reader(file.fileNumber);
    std::string sLinea = std::move(file.firstLine);
    file.firstLine.clear();
    // Every line is examined, the last one too, whether or not a line end
    // follows it; a line end at the very end of the file starts no record.
    for (;;) {
        // The line is examined before the next is read, because opening has already supplied the
        // first. `sLinea` is then refilled, so `examine` must copy whatever it wants to keep.
        if (!examine(sLinea)) {
            return ReadEnd::StoppedByRun;
        }
        if (!pump.processEvents()) {
            return ReadEnd::StoppedByUser;
        }
        switch (reader ? reader->readLine(sLinea) : LineRead::End) {
        case LineRead::Line:
            break;
        case LineRead::End:
            return ReadEnd::EndOfFile;
        case LineRead::Failed:
            return ReadEnd::ReadError;
        }
    }
}

ReadEnd forEachSepaItem(OpenedReturns& file, EventPump& pump,
                        const std::function<bool(const sepa::Devolucion& item)>& examine)
{
    sepa::Pain002Reader* reader = openfiles::sepaReader(file.fileNumber);
    // A file that was not opened as a SEPA report has no such reader and ends here, before any
    // item.
    if (!reader) {
        return ReadEnd::FormatError;
    }
    sepa::Devolucion item;
    std::int64_t devoluciones = 0;
    for (;;) {
        switch (reader->next(item)) {
        case sepa::ReportRead::Item:
            ++devoluciones;
            // `item` is refilled by the next read, so the reference is good for its present
            // content only during this call.
            if (!examine(item)) {
                return ReadEnd::StoppedByRun;
            }
            break;
        // Leaves only the switch: the transaction is not counted or examined, but window events
        // still get their turn below. A report of three transactions, all of this kind, therefore
        // reaches its end with a count of 0 and gives FormatError.
        case sepa::ReportRead::OtherStatus:
            break;
        case sepa::ReportRead::End:
            // A report with no returned item is no returns file.
            return devoluciones == 0 ? ReadEnd::FormatError : ReadEnd::EndOfFile;
        case sepa::ReportRead::Malformed:
            return ReadEnd::FormatError;
        case sepa::ReportRead::Failed:
            return ReadEnd::ReadError;
        }
        if (!pump.processEvents()) {
            return ReadEnd::StoppedByUser;
        }
    }
}

ReadEnd forEachItem(OpenedReturns& file, EventPump& pump, ItemSink& sink)
{
    // openReturns sets at most one of the two flags, and neither of them for a file recognised by
    // its norm, which goes to readFixedWidth.
    if (file.sepa) {
        return sepa::readPain002(file, pump, sink);
    }
    return file.plano ? plano::readFlatSepa(file, pump, sink) : readFixedWidth(file, pump, sink);
}

} // namespace returns
