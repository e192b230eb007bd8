#include "returns/OpenFiles.h"

#include "returns/LineReader.h"

#include <map>
#include <memory>

namespace returns::openfiles {

namespace {
std::map<int, std::unique_ptr<LineReader>>& table()
{
    static std::map<int, std::unique_ptr<LineReader>> files;
    return files;
}
} // namespace

int freeFile()
{
    int n = 1;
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
    table()[n] = std::move(reader);
    return true;
}

LineReader* reader(int n)
{
    const auto it = table().find(n);
    return it == table().end() ? nullptr : it->second.get();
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
