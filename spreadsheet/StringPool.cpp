#include "spreadsheet/StringPool.h"

#include <QHashFunctions>

namespace spreadsheet {

std::uint32_t StringPool::intern(QStringView s)
{
    if ((count() + 1) * 2 > m_slots.size()) {
        grow();
    }
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = qHash(s) & mask;
    while (m_slots[slot] != 0) {
        const std::uint32_t id = m_slots[slot] - 1;
        if (text(id) == s) {
            return id;
        }
        slot = (slot + 1) & mask;
    }
    const std::uint32_t id = count();
    m_chars.insert(m_chars.end(), reinterpret_cast<const char16_t*>(s.utf16()),
                   reinterpret_cast<const char16_t*>(s.utf16()) + s.size());
    m_starts.push_back(std::uint32_t(m_chars.size()));
    m_slots[slot] = id + 1;
    return id;
}

// Doubles the table and puts every text back in it.
void StringPool::grow()
{
    const std::size_t size = m_slots.empty() ? 1024 : m_slots.size() * 2;
    m_slots.assign(size, 0);
    const std::size_t mask = size - 1;
    for (std::uint32_t id = 0; id < count(); ++id) {
        std::size_t slot = qHash(text(id)) & mask;
        while (m_slots[slot] != 0) {
            slot = (slot + 1) & mask;
        }
        m_slots[slot] = id + 1;
    }
}

} // namespace spreadsheet
