#include "spreadsheet/StringPool.h"

#include <QHashFunctions>

#include <algorithm>

namespace spreadsheet {

namespace {
constexpr std::size_t kFirstSlots = 1024;
}

std::uint32_t StringPool::add(QStringView s)
{
    const std::size_t length = std::size_t(s.size());
    Q_ASSERT(length < kBlockChars);
    if (2 * (m_places.size() + 1) > m_slots.size()) {
        grow();
    }
    const auto hash = std::uint32_t(qHash(s));
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = hash & mask;
    for (; m_slots[slot] != 0; slot = (slot + 1) & mask) {
        // The hash in the slot spares reading the place of a text that differs.
        if (std::uint32_t(m_slots[slot] >> 32) == hash) {
            const auto id = std::uint32_t(m_slots[slot]) - 1;
            if (text(id) == s) {
                return id;
            }
        }
    }
    // The first text gets the first block, even an empty one.
    if (m_blocks.empty() || m_used + length > kBlockChars) {
        m_blocks.push_back(std::make_unique_for_overwrite<char16_t[]>(kBlockChars));
        m_used = 0;
    }
    std::copy_n(reinterpret_cast<const char16_t*>(s.utf16()), length, m_blocks.back().get() + m_used);
    m_places.push_back({std::uint32_t(m_blocks.size() - 1), std::uint16_t(m_used), std::uint16_t(length)});
    m_used += length;
    m_slots[slot] = (std::uint64_t(hash) << 32) | m_places.size();
    return std::uint32_t(m_places.size() - 1);
}

// Twice the slots, each entry placed again by the hash it holds (no text is
// read or hashed again).
void StringPool::grow()
{
    std::vector<std::uint64_t> table(std::max(kFirstSlots, 2 * m_slots.size()), 0);
    const std::size_t mask = table.size() - 1;
    for (const std::uint64_t entry : m_slots) {
        if (entry == 0) {
            continue;
        }
        std::size_t slot = std::uint32_t(entry >> 32) & mask;
        while (table[slot] != 0) {
            slot = (slot + 1) & mask;
        }
        table[slot] = entry;
    }
    m_slots.swap(table);
}

} // namespace spreadsheet
