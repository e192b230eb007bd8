#ifndef TOLVAN_SPREADSHEET_STRINGPOOL_H
#define TOLVAN_SPREADSHEET_STRINGPOOL_H

#include <QStringView>

#include <cstdint>
#include <vector>

namespace spreadsheet {

// The texts of a workbook's cells, each kept once: one buffer of UTF-16
// code units and the start of each text in it, with an open-addressing
// table to find a text that is already there. Compact for the hundreds of
// thousands of short texts of a large returns file.
class StringPool
{
public:
    // The number of the text `s`, adding it when it is new.
    std::uint32_t intern(QStringView s);

    QStringView text(std::uint32_t id) const
    {
        const std::uint32_t begin = m_starts[id];
        return QStringView(m_chars.data() + begin, m_starts[id + 1] - begin);
    }
    std::uint32_t count() const { return std::uint32_t(m_starts.size() - 1); }

private:
    void grow();

    std::vector<char16_t> m_chars;
    std::vector<std::uint32_t> m_starts{0};
    std::vector<std::uint32_t> m_slots; // text number + 1, or 0 for free
};

} // namespace spreadsheet

#endif
