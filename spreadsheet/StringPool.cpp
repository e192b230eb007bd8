#include "spreadsheet/StringPool.h"

#include <algorithm>
#include <cstring>

namespace spreadsheet {

namespace {
constexpr std::size_t kFirstSlots = 1024;

// Mixes 64 bits so that every bit of the input moves every bit of the output.
inline std::uint64_t mix(std::uint64_t h)
{
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    return h ^ (h >> 32);
}

} // namespace

// The code units four at a time, each group multiplied into the running
// value, the length mixed in: fast on the short texts of cells. Which slot
// a text lands in changes nothing the pool hands out (numbers go by arrival).
std::uint32_t StringPool::hash(QStringView s)
{
    const char16_t* p = s.utf16();
    std::size_t n = std::size_t(s.size());
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    for (; n >= 4; n -= 4, p += 4) {
        std::uint64_t v;
        std::memcpy(&v, p, sizeof v);
        h = (h ^ v) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
    }
    std::uint64_t tail = 0;
    if (n > 0) {
        std::memcpy(&tail, p, 2 * n);
    }
    return std::uint32_t(mix(h ^ tail));
}

std::uint32_t StringPool::prepare(QStringView s)
{
    if (2 * (m_places.size() + 1) > m_slots.size()) {
        grow();
    }
    const std::uint32_t hash = StringPool::hash(s);
    __builtin_prefetch(&m_slots[hash & (m_slots.size() - 1)]);
    return hash;
}

std::uint32_t StringPool::add(QStringView s, std::uint32_t hash)
{
    const std::size_t length = std::size_t(s.size());
    Q_ASSERT(length < kBlockChars);
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = hash & mask;
    for (; m_slots[slot] != 0; slot = (slot + 1) & mask) {
        // The hash in the slot spares reading the place of a text that differs.
        if (std::uint32_t(m_slots[slot] >> 32) == hash) {
            const auto id = std::uint32_t(m_slots[slot]) - 1;
            const QStringView held = text(id);
            if (held.size() == s.size() && (length == 0 || std::memcmp(held.utf16(), s.utf16(), 2 * length) == 0)) {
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
