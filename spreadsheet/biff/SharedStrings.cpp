#include "spreadsheet/biff/SharedStrings.h"

#include "spreadsheet/StringPool.h"
#include "spreadsheet/biff/RecordBuffer.h"

#include <algorithm>

namespace spreadsheet::biff {

namespace {

// Where a string of the index starts: its stream offset and its offset from
// the start of the record (header included) that holds its first byte.
struct IndexEntry
{
    std::uint32_t streamOffset;
    std::uint16_t recordOffset;
};

// Strings per EXTSST bucket: at least 8, and no more than 128 buckets.
std::uint16_t bucketSize(std::size_t count)
{
    return std::uint16_t(std::max<std::size_t>(8, (count + 127) / 128));
}

} // namespace

// SST: total and unique counts, then each string as a character count, a
// flags byte (bit 0: two bytes per character) and its characters. A string
// header never straddles two records; characters may, and the record they
// continue in starts with the flags byte again.
void writeSharedStrings(RecordBuffer& out, const SharedStrings& table, const StringPool& pool)
{
    const std::uint16_t perBucket = bucketSize(table.count);
    std::vector<IndexEntry> index;
    index.reserve(table.count / perBucket + 1);

    out.begin(rec::Sst);
    out.u32(table.references);
    out.u32(table.count);
    for (std::uint32_t i = 0; i < table.count; ++i) {
        const QStringView s = pool.text(i);
        const bool compressed = fitsInLatin1(s);
        const std::size_t charSize = compressed ? 1 : 2;
        // Header and at least one character (or the header alone for an empty text).
        const std::size_t needed = 3 + (s.isEmpty() ? 0 : charSize);
        if (out.recordLength() + needed > kMaxRecordData) {
            out.end();
            out.begin(rec::Continue);
        }
        if (i % perBucket == 0) {
            index.push_back({std::uint32_t(out.size()), std::uint16_t(out.size() - out.recordStart())});
        }
        out.u16(std::uint16_t(s.size()));
        out.u8(compressed ? 0x00 : 0x01);
        QStringView rest = s;
        while (!rest.isEmpty()) {
            std::size_t room = (kMaxRecordData - out.recordLength()) / charSize;
            if (room == 0) {
                out.end();
                out.begin(rec::Continue);
                out.u8(compressed ? 0x00 : 0x01);
                room = (kMaxRecordData - 1) / charSize;
            }
            const qsizetype n = qsizetype(std::min<std::size_t>(room, std::size_t(rest.size())));
            out.chars(rest.first(n), compressed);
            rest = rest.sliced(n);
        }
    }
    out.end();

    // EXTSST: strings per bucket, then for each bucket where its first string starts.
    out.begin(rec::ExtSst);
    out.u16(perBucket);
    for (const IndexEntry& e : index) {
        out.u32(e.streamOffset);
        out.u16(e.recordOffset);
        out.u16(0);
    }
    out.end();
}

} // namespace spreadsheet::biff
