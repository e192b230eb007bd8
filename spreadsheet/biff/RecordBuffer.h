#ifndef TOLVAN_SPREADSHEET_BIFF_RECORDBUFFER_H
#define TOLVAN_SPREADSHEET_BIFF_RECORDBUFFER_H

#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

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
constexpr std::uint16_t InterfaceHdr = 0x00E1;
constexpr std::uint16_t Mms = 0x00C1;
constexpr std::uint16_t InterfaceEnd = 0x00E2;
constexpr std::uint16_t WriteAccess = 0x005C;
constexpr std::uint16_t Dsf = 0x0161;
constexpr std::uint16_t TabId = 0x013D;
constexpr std::uint16_t FnGroupCount = 0x009C;
constexpr std::uint16_t WindowProtect = 0x0019;
constexpr std::uint16_t Protect = 0x0012;
constexpr std::uint16_t Password = 0x0013;
constexpr std::uint16_t Prot4Rev = 0x01AF;
constexpr std::uint16_t Prot4RevPass = 0x01BC;
constexpr std::uint16_t Backup = 0x0040;
constexpr std::uint16_t HideObj = 0x008D;
constexpr std::uint16_t RefreshAll = 0x01B7;
constexpr std::uint16_t BookBool = 0x00DA;
constexpr std::uint16_t UsesElfs = 0x0160;
constexpr std::uint16_t Country = 0x008C;
constexpr std::uint16_t Index = 0x020B;
constexpr std::uint16_t CalcMode = 0x000D;
constexpr std::uint16_t CalcCount = 0x000C;
constexpr std::uint16_t RefMode = 0x000F;
constexpr std::uint16_t Iteration = 0x0011;
constexpr std::uint16_t Delta = 0x0010;
constexpr std::uint16_t SaveRecalc = 0x005F;
constexpr std::uint16_t PrintHeaders = 0x002A;
constexpr std::uint16_t PrintGridlines = 0x002B;
constexpr std::uint16_t GridSet = 0x0082;
constexpr std::uint16_t Guts = 0x0080;
constexpr std::uint16_t DefaultRowHeight = 0x0225;
constexpr std::uint16_t WsBool = 0x0081;
constexpr std::uint16_t Header = 0x0014;
constexpr std::uint16_t Footer = 0x0015;
constexpr std::uint16_t Setup = 0x00A1;
constexpr std::uint16_t Row = 0x0208;
constexpr std::uint16_t DbCell = 0x00D7;
constexpr std::uint16_t Rk = 0x027E;
constexpr std::uint16_t Selection = 0x001D;
constexpr std::uint16_t Format = 0x041E;
constexpr std::uint16_t SupBook = 0x01AE;
constexpr std::uint16_t ExternSheet = 0x0017;
constexpr std::uint16_t Name = 0x0018;
} // namespace rec

// A growing run of BIFF records, little-endian: begin a record, append its
// fields, end it (which fills in its length). Appending is inline and
// checks room once per field.
class RecordBuffer
{
public:
    void begin(std::uint16_t type)
    {
        m_start = m_size;
        u16(type);
        u16(0);
    }
    void end()
    {
        const std::size_t length = m_size - m_start - 4;
        m_bytes[m_start + 2] = std::uint8_t(length);
        m_bytes[m_start + 3] = std::uint8_t(length >> 8);
    }
    // Bytes of data in the record begun last.
    std::size_t recordLength() const { return m_size - m_start - 4; }
    // Stream offset of the header of the record begun last.
    std::size_t recordStart() const { return m_start; }

    // Appends the header of a record of `length` bytes of data and returns
    // where its data goes, to be filled with put16 and put32: one check of
    // room for a whole fixed-size record (the cell records, ROW).
    std::uint8_t* fixed(std::uint16_t type, std::uint16_t length)
    {
        m_start = m_size;
        std::uint8_t* p = room(4 + std::size_t(length));
        put16(p, type);
        put16(p + 2, length);
        return p + 4;
    }
    static void put16(std::uint8_t* p, std::uint16_t v)
    {
        p[0] = std::uint8_t(v);
        p[1] = std::uint8_t(v >> 8);
    }
    static void put32(std::uint8_t* p, std::uint32_t v)
    {
        put16(p, std::uint16_t(v));
        put16(p + 2, std::uint16_t(v >> 16));
    }

    void u8(std::uint8_t v) { *room(1) = v; }
    void u16(std::uint16_t v) { little(v, 2); }
    void u32(std::uint32_t v) { little(v, 4); }
    void f64(double v)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        little(bits, 8);
    }
    // Characters of `s`: one byte each when `compressed`, else UTF-16LE.
    void chars(QStringView s, bool compressed);

    void patch32(std::size_t at, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i) {
            m_bytes[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
        }
    }
    std::size_t size() const { return m_size; }
    // Empties the buffer and keeps its storage, for the next run of records.
    void clear()
    {
        m_size = 0;
        m_start = 0;
    }
    const std::uint8_t* data() const { return m_bytes.get(); }
    // Room for `n` bytes in all, not filled in: the bytes are written once,
    // by the records, so a large sheet costs no pass of zeros first.
    void reserve(std::size_t n)
    {
        if (n > m_capacity) {
            regrow(n);
        }
    }

private:
    // Room for `n` more bytes at the end; returns where they go.
    std::uint8_t* room(std::size_t n)
    {
        if (m_size + n > m_capacity) {
            regrow(std::max(2 * m_capacity, m_size + n + 4096));
        }
        std::uint8_t* p = m_bytes.get() + m_size;
        m_size += n;
        return p;
    }
    // Moves the bytes written so far into new storage of `capacity` bytes.
    void regrow(std::size_t capacity)
    {
        auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
        if (m_size > 0) {
            std::memcpy(bytes.get(), m_bytes.get(), m_size);
        }
        m_bytes = std::move(bytes);
        m_capacity = capacity;
    }
    // Appends the `n` low bytes of `v`, least significant first.
    void little(std::uint64_t v, std::size_t n)
    {
        std::uint8_t* p = room(n);
        for (std::size_t i = 0; i < n; ++i) {
            p[i] = std::uint8_t(v >> (8 * i));
        }
    }

    std::unique_ptr<std::uint8_t[]> m_bytes; // m_capacity of them, m_size used
    std::size_t m_capacity = 0;
    std::size_t m_size = 0;
    std::size_t m_start = 0;
};

// True when every character of `s` fits in one byte (below U+0100), so
// that the text can be stored compressed.
bool fitsInLatin1(QStringView s);

} // namespace spreadsheet::biff

#endif
