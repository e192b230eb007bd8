#include "spreadsheet/StringPool.h"

#include <QHashFunctions>

#include <algorithm>

namespace spreadsheet {

std::uint32_t StringPool::add(QStringView s)
{
    const std::size_t length = std::size_t(s.size());
    Q_ASSERT(length < kBlockChars);
    const auto hash = std::uint32_t(qHash(s));
    Recent& recent = m_recent[hash & (kRecent - 1)];
    if (recent.id != 0 && recent.hash == hash && text(recent.id - 1) == s) {
        return recent.id - 1;
    }
    // The first text gets the first block, even an empty one.
    if (m_blocks.empty() || m_used + length > kBlockChars) {
        m_blocks.push_back(std::make_unique_for_overwrite<char16_t[]>(kBlockChars));
        m_used = 0;
    }
    std::copy_n(reinterpret_cast<const char16_t*>(s.utf16()), length, m_blocks.back().get() + m_used);
    m_places.push_back({std::uint32_t(m_blocks.size() - 1), std::uint16_t(m_used), std::uint16_t(length), hash});
    m_used += length;
    const auto id = std::uint32_t(m_places.size() - 1);
    recent = {id + 1, hash};
    return id;
}

std::vector<std::uint32_t> canonicalTexts(const StringPool& pool)
{
    const std::uint32_t n = pool.count();
    // Hash in the high half, text number in the low half.
    std::vector<std::uint64_t> keys(n);
    for (std::uint32_t id = 0; id < n; ++id) {
        keys[id] = (std::uint64_t(pool.hash(id)) << 32) | id;
    }
    // Stable radix sort on the hash, a byte at a time: text numbers stay in
    // rising order among equal hashes.
    std::vector<std::uint64_t> scratch(n);
    for (int shift = 32; shift < 64; shift += 8) {
        std::size_t counts[257] = {};
        for (const std::uint64_t k : keys) {
            ++counts[((k >> shift) & 0xFF) + 1];
        }
        for (int b = 0; b < 256; ++b) {
            counts[b + 1] += counts[b];
        }
        for (const std::uint64_t k : keys) {
            scratch[counts[(k >> shift) & 0xFF]++] = k;
        }
        keys.swap(scratch);
    }

    std::vector<std::uint32_t> canonical(n);
    std::vector<std::uint32_t> distinct; // the different texts of one run of equal hashes
    for (std::size_t i = 0; i < keys.size();) {
        std::size_t end = i + 1;
        while (end < keys.size() && (keys[end] >> 32) == (keys[i] >> 32)) {
            ++end;
        }
        if (end == i + 1) {
            // A hash of its own: a text with no equal, found without reading it.
            const auto id = std::uint32_t(keys[i]);
            canonical[id] = id;
            i = end;
            continue;
        }
        // Within the run, each text maps to the first text equal to it.
        distinct.clear();
        for (std::size_t a = i; a < end; ++a) {
            const auto id = std::uint32_t(keys[a]);
            canonical[id] = id;
            for (const std::uint32_t earlier : distinct) {
                if (pool.text(earlier) == pool.text(id)) {
                    canonical[id] = earlier;
                    break;
                }
            }
            if (canonical[id] == id) {
                distinct.push_back(id);
            }
        }
        i = end;
    }
    return canonical;
}

} // namespace spreadsheet
