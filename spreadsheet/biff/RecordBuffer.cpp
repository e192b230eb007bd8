#include "spreadsheet/biff/RecordBuffer.h"

namespace spreadsheet::biff {

void RecordBuffer::chars(QStringView s, bool compressed)
{
    if (compressed) {
        for (const QChar c : s) {
            m_bytes.push_back(std::uint8_t(c.unicode()));
        }
    } else {
        for (const QChar c : s) {
            u16(c.unicode());
        }
    }
}

bool fitsInLatin1(QStringView s)
{
    for (const QChar c : s) {
        if (c.unicode() > 0xFF) {
            return false;
        }
    }
    return true;
}

} // namespace spreadsheet::biff
