#include "returns/ReturnsFile.h"

#include "core/EventPump.h"
#include "core/Messages.h"
#include "core/UserMessages.h"
#include "returns/LineReader.h"
#include "returns/Norma.h"
#include "returns/OpenFiles.h"

#include <QString>

namespace returns {

std::optional<OpenedReturns> openReturnsFile(const QString& path, UserMessages& messages)
{
    OpenedReturns file;
    file.fileNumber = openfiles::freeFile();
    if (!openfiles::open(file.fileNumber, path)) {
        messages.showMessage(QString::fromLatin1(kMsgNoSePuedeAbrir), MessageIcon::Critical);
        return std::nullopt;
    }
    // An empty file gives an empty first line, which is refused below; a
    // file that cannot be read is told so, not taken for an empty one.
    LineReader* reader = openfiles::reader(file.fileNumber);
    reader->readLine(file.firstLine);
    if (reader->failed()) {
        messages.showMessage(QString::fromLatin1(kMsgNoSePuedeLeer), MessageIcon::Critical);
        openfiles::close(file.fileNumber);
        return std::nullopt;
    }
    const std::optional<std::string> norma = recogniseNorma(file.firstLine);
    if (!norma) {
        messages.showMessage(QString::fromLatin1(kMsgFormatoIncorrecto), MessageIcon::Information);
        openfiles::close(file.fileNumber);
        return std::nullopt;
    }
    sNorma = *norma;
    return file;
}

ReadEnd forEachRecord(OpenedReturns& file, EventPump& pump,
                      const std::function<bool(const std::string& line)>& examine)
{
    LineReader* reader = openfiles::reader(file.fileNumber);
    std::string sLinea = std::move(file.firstLine);
    file.firstLine.clear();
    // Every line is examined, the last one too, whether or not a line end
    // follows it; a line end at the very end of the file starts no record.
    for (bool more = true; more;) {
        if (!examine(sLinea)) {
            return ReadEnd::StoppedByRun;
        }
        if (!pump.processEvents()) {
            return ReadEnd::StoppedByUser;
        }
        more = reader && reader->readLine(sLinea);
        if (reader && reader->failed()) {
            return ReadEnd::ReadError;
        }
    }
    return ReadEnd::EndOfFile;
}

} // namespace returns
