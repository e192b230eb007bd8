/*
 * Keeps one map from file number to the reader that owns the open file, either by lines or as a
 * SEPA report. A number counts as open while its entry exists, so erasing the entry both destroys
 * the reader and frees the number. Pointers handed out by the lookups are valid only until then.
 */
#include "returns/OpenFiles.h"

#include "returns/LineReader.h"
#include "returns/Pain002.h"

#include <map>
#include <memory>

namespace returns::openfiles {

namespace {
// A file open on a number: read by lines, or as a SEPA report.
struct OpenFile
{
    std::unique_ptr<LineReader> lines;
    std::unique_ptr<sepa::Pain002Reader> sepa;
};

std::map<int, OpenFile>& table()
{
    static std::map<int, OpenFile> files;
    return files;
}
} // namespace

int freeFile()
{
    int n = 1;
    // The map runs in ascending order, so the first mismatch is the lowest gap: with 1, 2 and 4
    // open, n stops at 3.
    for (const auto& [number, reader] : table()) {
        if (number != n) {
            break;
        }
        ++n;
    }
    return n;
}

bool open(int n, const QString& path)
{
    if (n < 1 || isOpen(n)) {
        return false;
    }
    auto reader = std::make_unique<LineReader>();
    if (!reader->open(path)) {
        return false;
    }
    table()[n].lines = std::move(reader);
    return true;
}

LineReader* reader(int n)
{
    const auto it = table().find(n);
    return it == table().end() ? nullptr : it->second.lines.get();
}

void adoptSepa(int n, std::unique_ptr<sepa::Pain002Reader> sepa)
{
    if (n < 1 || !sepa) {
        return;
    }
    // Creates the entry when the number has none yet.
    OpenFile& file = table()[n];
    file.lines.reset();
    file.sepa = std::move(sepa);
}

sepa::Pain002Reader* sepaReader(int n)
{
    const auto it = table().find(n);
    return it == table().end() ? nullptr : it->second.sepa.get();
}

bool isOpen(int n)
{
    return table().count(n) != 0;
}

void close(int n)
{
    table().erase(n);
}

void closeAll()
{
    table().clear();
}

int openCount()
{
    return static_cast<int>(table().size());
}

} // namespace returns::openfiles
