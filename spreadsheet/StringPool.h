#ifndef TOLVAN_SPREADSHEET_STRINGPOOL_H
#define TOLVAN_SPREADSHEET_STRINGPOOL_H

#include <QStringView>

#include <cstdint>
#include <memory>
#include <vector>

namespace spreadsheet {

// The texts of a workbook's cells, each different text once: UTF-16 code
// units in blocks that never move (so growing copies nothing), the place
// and length of each text, and an open-addressing hash table from a text
// (by its hash) to its number. Adding a text costs one probe of the table, which
// either finds the equal text already there or takes the free slot; the
// numbers run from 0 in the order the texts first came, so the table is the
// workbook's shared string table as it stands. A text is at most 65,535
// code units long (a cell holds at most 32,767).
class StringPool
{
public:
    static constexpr std::size_t kBlockChars = 1 << 16;

    // The number of `s`: that of the equal text already held, or a new one.
    std::uint32_t add(QStringView s) { return add(s, prepare(s)); }
    // The first half of add(): makes room, hashes `s` and starts fetching
    // the slot it will look at, so that the caller can do other work while
    // that memory comes (the table is megabytes, and the slot of a new text
    // is never in the cache). add(s, hash), given the hash prepare returned,
    // then finishes.
    std::uint32_t prepare(QStringView s);
    std::uint32_t add(QStringView s, std::uint32_t hash);

    QStringView text(std::uint32_t id) const
    {
        const Place& p = m_places[id];
        return QStringView(m_blocks[p.block].get() + p.offset, p.length);
    }
    // The hash by which the table places a text.
    static std::uint32_t hash(QStringView s);
    // The number of different texts held.
    std::uint32_t count() const { return std::uint32_t(m_places.size()); }

private:
    struct Place
    {
        std::uint32_t block;
        std::uint16_t offset;
        std::uint16_t length;
    };
    void grow();

    std::vector<std::unique_ptr<char16_t[]>> m_blocks;
    std::size_t m_used = kBlockChars; // code units used in the last block
    std::vector<Place> m_places;
    // Each slot: the text's hash in the high half, its number + 1 in the low
    // half; 0 for a free slot. Never more than half full.
    std::vector<std::uint64_t> m_slots;
};

} // namespace spreadsheet

#endif
