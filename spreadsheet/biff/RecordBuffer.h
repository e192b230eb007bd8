#ifndef TOLVAN_SPREADSHEET_BIFF_RECORDBUFFER_H
#define TOLVAN_SPREADSHEET_BIFF_RECORDBUFFER_H

#include <QStringView>

#include <cstdint>
#include <cstring>
#include <vector>

namespace spreadsheet::biff {

// The most data one BIFF8 record holds; more goes into CONTINUE records.
constexpr std::size_t kMaxRecordData = 8224;

// Record numbers of the BIFF8 records this program writes.
namespace rec {
constexpr std::uint16_t Bof = 0x0809;
constexpr std::uint16_t Eof = 0x000A;
constexpr std::uint16_t Codepage = 0x0042;
constexpr std::uint16_t Window1 = 0x003D;
constexpr std::uint16_t DateMode = 0x0022;
constexpr std::uint16_t Precision = 0x000E;
constexpr std::uint16_t Font = 0x0031;
constexpr std::uint16_t Xf = 0x00E0;
constexpr std::uint16_t Style = 0x0293;
constexpr std::uint16_t BoundSheet = 0x0085;
constexpr std::uint16_t Sst = 0x00FC;
constexpr std::uint16_t ExtSst = 0x00FF;
constexpr std::uint16_t Continue = 0x003C;
constexpr std::uint16_t HCenter = 0x0083;
constexpr std::uint16_t VCenter = 0x0084;
constexpr std::uint16_t DefColWidth = 0x0055;
constexpr std::uint16_t ColInfo = 0x007D;
constexpr std::uint16_t Dimensions = 0x0200;
constexpr std::uint16_t LabelSst = 0x00FD;
constexpr std::uint16_t Number = 0x0203;
constexpr std::uint16_t Blank = 0x0201;
constexpr std::uint16_t Window2 = 0x023E;
constexpr std::uint16_t MergedCells = 0x00E5;
} // namespace rec

// A growing run of BIFF records, little-endian: begin a record, append its
// fields, end it (which fills in its length).
class RecordBuffer
{
public:
    void begin(std::uint16_t type)
    {
        m_start = m_bytes.size();
        u16(type);
        u16(0);
    }
    void end()
    {
        const std::size_t length = m_bytes.size() - m_start - 4;
        m_bytes[m_start + 2] = std::uint8_t(length);
        m_bytes[m_start + 3] = std::uint8_t(length >> 8);
    }
    // Bytes of data in the record begun last.
    std::size_t recordLength() const { return m_bytes.size() - m_start - 4; }
    // Stream offset of the header of the record begun last.
    std::size_t recordStart() const { return m_start; }

    void u8(std::uint8_t v) { m_bytes.push_back(v); }
    void u16(std::uint16_t v)
    {
        m_bytes.push_back(std::uint8_t(v));
        m_bytes.push_back(std::uint8_t(v >> 8));
    }
    void u32(std::uint32_t v)
    {
        u16(std::uint16_t(v));
        u16(std::uint16_t(v >> 16));
    }
    void f64(double v)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        u32(std::uint32_t(bits));
        u32(std::uint32_t(bits >> 32));
    }
    // Characters of `s`: one byte each when `compressed`, else UTF-16LE.
    void chars(QStringView s, bool compressed);

    void patch32(std::size_t at, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i) {
            m_bytes[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
        }
    }
    std::size_t size() const { return m_bytes.size(); }
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
    void reserve(std::size_t n) { m_bytes.reserve(n); }

private:
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_start = 0;
};

// True when every character of `s` fits in one byte (below U+0100), so
// that the text can be stored compressed.
bool fitsInLatin1(QStringView s);

} // namespace spreadsheet::biff

#endif
