#ifndef TOLVAN_SPREADSHEET_STRINGPOOL_H
#define TOLVAN_SPREADSHEET_STRINGPOOL_H

#include <QStringView>

#include <cstdint>
#include <memory>
#include <vector>

namespace spreadsheet {

// The texts of a workbook's cells: UTF-16 code units in blocks that never
// move (so growing copies nothing) and the place, length and hash of each
// text. Compact and cheap to add to for the hundreds of thousands of short
// texts of a large returns file. A small table of recent texts catches the
// values that repeat row after row (reason texts, codes, dates) as they
// come; every other equal text is found when the workbook is saved (see
// canonicalTexts). A text is at most 65,535 code units long (a cell holds
// at most 32,767).
class StringPool
{
public:
    static constexpr std::size_t kBlockChars = 1 << 16;

    // The number of a copy of `s`: a recent equal text's, or a new one.
    std::uint32_t add(QStringView s);

    QStringView text(std::uint32_t id) const
    {
        const Place& p = m_places[id];
        return QStringView(m_blocks[p.block].get() + p.offset, p.length);
    }
    std::uint32_t count() const { return std::uint32_t(m_places.size()); }
    // A hash of the text.
    std::uint32_t hash(std::uint32_t id) const { return m_places[id].hash; }

private:
    struct Place
    {
        std::uint32_t block;
        std::uint16_t offset;
        std::uint16_t length;
        std::uint32_t hash;
    };
    std::vector<std::unique_ptr<char16_t[]>> m_blocks;
    std::size_t m_used = kBlockChars; // code units used in the last block
    std::vector<Place> m_places;
    struct Recent
    {
        std::uint32_t id = 0; // text number + 1, or 0 for none
        std::uint32_t hash = 0;
    };
    static constexpr std::size_t kRecent = 4096;
    std::unique_ptr<Recent[]> m_recent = std::make_unique<Recent[]>(kRecent);
};

// For each text of `pool`, the number of the first text equal to it, so
// that equal texts are stored once. Sorts the texts by a hash (a radix
// sort, cache-friendly) rather than probing a hash table per text.
std::vector<std::uint32_t> canonicalTexts(const StringPool& pool);

} // namespace spreadsheet

#endif
