/*
 * Writes BIFF records and whole workbook streams into memory and compares them with expected
 * bytes, fields and record orders. The tests of single records fill a RecordBuffer and compare it
 * as hex text or cut it into records. The stream tests join the written pieces, cut the result
 * with records() and then search it by type or by position. Record::at counts from the start of
 * the bytes given to records(), and the offsets stored in BOUNDSHEET and INDEX count from the
 * start of the stream, so a stream must be joined whole before it is cut. Several tests share
 * sampleBook(), and its rows, texts and widths are repeated in their expected values, so the two
 * must change together.
 */
#include "spreadsheet/StringPool.h"
#include "spreadsheet/Workbook.h"
#include "spreadsheet/biff/RecordBuffer.h"
#include "spreadsheet/biff/Records.h"
#include "spreadsheet/biff/SharedStrings.h"
#include "spreadsheet/biff/WorkbookStream.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace spreadsheet;
using namespace spreadsheet::biff;

namespace {

QByteArray bytesOf(const RecordBuffer& out)
{
    // This constructor copies the bytes, so the result stays valid after the buffer is gone.
    return QByteArray(reinterpret_cast<const char*>(out.data()), qsizetype(out.size()));
}

// Both sides of a comparison pass through here, so a failing test prints readable byte pairs. The
// expected literals go through fromHex first, which skips spaces, so a leading space in a joined
// literal makes no difference.
std::string hex(const QByteArray& b)
{
    return b.toHex(' ').toStdString();
}

// One record as it lies in a stream: its type, where its header starts, its data.
struct Record
{
    std::uint16_t type;
    // Position of the record's four-byte header, not of its data; offsets stored in the stream are
    // compared with this value.
    std::size_t at;
    // The data without the header, so offsets into it start at 0 just after the length field.
    QByteArray data;
};

// Reads two bytes, low byte first: 34 12 gives 0x1234. The caller must make sure that at + 1 is
// still inside the array.
std::uint16_t u16At(const QByteArray& b, std::size_t at)
{
    // The casts to uint8_t come before the widening because char may be signed: a byte such as E0
    // would otherwise become negative and set all the bits above it.
    return std::uint16_t(std::uint8_t(b[qsizetype(at)]) | std::uint8_t(b[qsizetype(at + 1)]) << 8);
}

std::uint32_t u32At(const QByteArray& b, std::size_t at)
{
    // The upper half is widened to 32 bits before the shift, since a 16-bit value would be
    // promoted to int and could overflow. The bytes 00 00 01 00 give 0x10000.
    return std::uint32_t(u16At(b, at)) | std::uint32_t(u16At(b, at + 2)) << 16;
}

// Cuts a run of bytes into records by following the length in each header. It doesn't check the
// types, so one wrong length shows up as nonsense records from there on.
std::vector<Record> records(const QByteArray& stream)
{
    std::vector<Record> out;
    // The condition makes sure a whole header can be read; one to three bytes left at the end are
    // dropped without a record.
    for (std::size_t at = 0; at + 4 <= std::size_t(stream.size());) {
        const std::uint16_t length = u16At(stream, at + 2);
        // mid() stops at the end of the stream, so a record whose length reaches past it comes out
        // with shorter data than it announced.
        out.push_back({u16At(stream, at), at, stream.mid(qsizetype(at + 4), length)});
        // The header counts too, so a record with no data, such as EOF, still moves the position
        // on by 4 and the loop ends.
        at += 4 + length;
    }
    return out;
}

QByteArray wholeStream(const Workbook& book)
{
    QByteArray all;
    // EXPECT rather than ASSERT, because a fatal gtest assertion returns without a value and can't
    // be used in a function that returns one.
    EXPECT_TRUE(writeWorkbookStream(book, [&all](const RecordBuffer& piece) {
        all += bytesOf(piece);
        return true;
    }));
    return all;
}

} // namespace

// The expected bytes include the header. In "0a 00 00 00" for EOF the first two bytes are the type
// and the next two a data length of 0; BOF's "09 08 10 00" announces 16 bytes of data.
TEST(BiffRecords, EachWriterGivesItsExactBytes)
{
    struct Case
    {
        const char* what;
        std::function<void(RecordBuffer&)> write;
        const char* bytes;
    };
    // This array and the next two are captured by reference in the table's lambdas, which run only
    // in the loop at the end, so they have to live as long as the table.
    const std::uint32_t dbCells[] = {0x200, 0x300};
    const std::uint16_t cellOffsets[] = {40, 64};
    const CellArea title[] = {{0, 3, 0, 6}};
    const Case cases[] = {
        {"BOF globals", [](RecordBuffer& o) { writeBof(o, kGlobalsSubstream); },
         "09 08 10 00 00 06 05 00 bb 0d cc 07 00 00 00 00 06 00 00 00"},
        {"BOF worksheet", [](RecordBuffer& o) { writeBof(o, kWorksheetSubstream); },
         "09 08 10 00 00 06 10 00 bb 0d cc 07 00 00 00 00 06 00 00 00"},
        {"EOF", [](RecordBuffer& o) { writeEof(o); }, "0a 00 00 00"},
        {"FONT Arial 10", [](RecordBuffer& o) { writeFont(o, false, 0); },
         "31 00 15 00 c8 00 00 00 ff 7f 90 01 00 00 00 02 00 00 05 00 41 72 69 61 6c"},
        // Colour index 5 of the palette is colour number 12.
        {"FONT bold blue", [](RecordBuffer& o) { writeFont(o, true, 5); },
         "31 00 15 00 c8 00 01 00 0c 00 bc 02 00 00 00 02 00 00 05 00 41 72 69 61 6c"},
        {"FONT colour 56", [](RecordBuffer& o) { writeFont(o, false, 56); },
         "31 00 15 00 c8 00 00 00 3f 00 90 01 00 00 00 02 00 00 05 00 41 72 69 61 6c"},
        {"XF Normal style", [](RecordBuffer& o) { writeXf(o, 0, true, 0); },
         "e0 00 14 00 00 00 00 00 f5 ff 20 00 00 00 00 00 00 00 00 00 00 00 c0 20"},
        {"XF other style", [](RecordBuffer& o) { writeXf(o, 1, true, 0x3D); },
         "e0 00 14 00 01 00 00 00 f5 ff 20 00 00 f4 00 00 00 00 00 00 00 00 c0 20"},
        {"XF cell with its own font", [](RecordBuffer& o) { writeXf(o, 5, false, 0x02); },
         "e0 00 14 00 05 00 00 00 01 00 20 00 00 08 00 00 00 00 00 00 00 00 c0 20"},
        {"STYLE Normal", [](RecordBuffer& o) { writeNormalStyle(o); }, "93 02 04 00 00 80 00 ff"},
        {"BOUNDSHEET", [](RecordBuffer& o) { writeBoundSheet(o, u"Hoja1", 0x1234); },
         "85 00 0d 00 34 12 00 00 00 00 05 00 48 6f 6a 61 31"},
        {"BOUNDSHEET two bytes a character", [](RecordBuffer& o) { writeBoundSheet(o, u"a€", 0x10000); },
         "85 00 0c 00 00 00 01 00 00 00 02 01 61 00 ac 20"},
        {"INDEX", [&](RecordBuffer& o) { writeIndex(o, 0, 9, 0x1234, dbCells); },
         "0b 02 18 00 00 00 00 00 00 00 00 00 09 00 00 00 34 12 00 00 00 02 00 00 00 03 00 00"},
        {"DELTA", [](RecordBuffer& o) { writeDelta(o, 0.001); }, "10 00 08 00 fc a9 f1 d2 4d 62 50 3f"},
        {"DEFAULTROWHEIGHT", [](RecordBuffer& o) { writeDefaultRowHeight(o); }, "25 02 04 00 00 00 ff 00"},
        {"HCENTER", [](RecordBuffer& o) { writeU16Record(o, rec::HCenter, 1); }, "83 00 02 00 01 00"},
        {"SETUP", [](RecordBuffer& o) { writeSetup(o, PageSetup{}); },
         "a1 00 22 00 09 00 64 00 01 00 01 00 01 00 02 00 58 02 58 02"
         " 00 00 00 00 00 00 e0 3f 00 00 00 00 00 00 e0 3f 01 00"},
        // Landscape (the portrait bit clear), one page wide and as many tall
        // as needed, the values valid (neither "not initialised" bit set).
        {"SETUP landscape, one page wide",
         [](RecordBuffer& o) {
             // The page counts land in bytes 6 and 8 of the data, here 01 00 and 00 00, and the
             // flags in byte 10. Those flags read 02 00 for the portrait cases and 00 00 here.
             writeSetup(o, PageSetup{.landscape = true, .fitToPages = true, .fitPagesWide = 1, .fitPagesTall = 0});
         },
         "a1 00 22 00 09 00 64 00 01 00 01 00 00 00 00 00 58 02 58 02"
         " 00 00 00 00 00 00 e0 3f 00 00 00 00 00 00 e0 3f 01 00"},
        {"SETUP portrait at 75 %", [](RecordBuffer& o) { writeSetup(o, PageSetup{.zoom = 75}); },
         "a1 00 22 00 09 00 4b 00 01 00 01 00 01 00 02 00 58 02 58 02"
         " 00 00 00 00 00 00 e0 3f 00 00 00 00 00 00 e0 3f 01 00"},
        {"WSBOOL", [](RecordBuffer& o) { writeWsBool(o, false); }, "81 00 02 00 c1 04"},
        {"WSBOOL fitted to pages", [](RecordBuffer& o) { writeWsBool(o, true); }, "81 00 02 00 c1 05"},
        {"FORMAT", [](RecordBuffer& o) { writeFormat(o, 164, u"#,##0.00"); },
         "1e 04 0d 00 a4 00 08 00 00 23 2c 23 23 30 2e 30 30"},
        {"FORMAT two bytes a character", [](RecordBuffer& o) { writeFormat(o, 165, u"0 €"); },
         "1e 04 0b 00 a5 00 03 00 01 30 00 20 00 ac 20"},
        {"XF cell with its own font and number format", [](RecordBuffer& o) { writeXf(o, 6, false, 0x03, 164); },
         "e0 00 14 00 06 00 a4 00 01 00 20 00 00 0c 00 00 00 00 00 00 00 00 c0 20"},
        {"SUPBOOK of the workbook itself", [](RecordBuffer& o) { writeOwnSupBook(o, 3); }, "ae 01 04 00 03 00 01 04"},
        {"EXTERNSHEET",
         [](RecordBuffer& o) {
             // Each worksheet index becomes six bytes: a zero, then the index twice. Two
             // references after a two-byte count give 2 + 2 * 6 = 14 bytes, the 0e in the header.
             const std::uint16_t sheets[] = {0, 2};
             writeExternSheet(o, sheets);
         },
         "17 00 0e 00 02 00 00 00 00 00 00 00 00 00 02 00 02 00"},
        // Built-in, name of one byte (code 7), 11 bytes of formula, local to
        // the third worksheet; a 3D area (0x3B) through reference 1, rows
        // 1-3, columns A-IV, all absolute.
        {"NAME Print_Titles", [](RecordBuffer& o) { writePrintTitles(o, 2, 1, 0, 2); },
         "18 00 1b 00 20 00 00 01 0b 00 00 00 03 00 00 00 00 00 00 07 3b 01 00 00 00 02 00 00 00 ff 00"},
        {"COLINFO", [](RecordBuffer& o) { writeColInfo(o, 2, 4, 2633, 15); },
         "7d 00 0c 00 02 00 04 00 49 0a 0f 00 06 00 00 00"},
        {"DIMENSIONS", [](RecordBuffer& o) { writeDimensions(o, 0, 65536, 3, 256); },
         "00 02 0e 00 00 00 00 00 00 00 01 00 03 00 00 01 00 00"},
        {"ROW", [](RecordBuffer& o) { writeRow(o, 4, 0, 8); },
         "08 02 10 00 04 00 00 00 08 00 ff 00 00 00 00 00 00 01 0f 00"},
        {"DBCELL", [&](RecordBuffer& o) { writeDbCell(o, 100, cellOffsets); }, "d7 00 08 00 64 00 00 00 28 00 40 00"},
        {"LABELSST", [](RecordBuffer& o) { writeLabelSst(o, 4, 1, 16, 70000); },
         "fd 00 0a 00 04 00 01 00 10 00 70 11 01 00"},
        {"RK", [](RecordBuffer& o) { writeRk(o, 7, 2, 17, *rkValue(123.5)); },
         "7e 02 0a 00 07 00 02 00 11 00 00 e0 5e 40"},
        {"NUMBER", [](RecordBuffer& o) { writeNumber(o, 7, 2, 17, 0.1); },
         "03 02 0e 00 07 00 02 00 11 00 9a 99 99 99 99 99 b9 3f"},
        {"BLANK", [](RecordBuffer& o) { writeBlank(o, 65535, 255, 16); }, "01 02 06 00 ff ff ff 00 10 00"},
        {"MERGEDCELLS", [&](RecordBuffer& o) { writeMergedCells(o, title); },
         "e5 00 0a 00 01 00 00 00 00 00 03 00 06 00"},
        {"WINDOW2 of the first worksheet", [](RecordBuffer& o) { writeWindow2(o, true); },
         "3e 02 12 00 b6 06 00 00 00 00 40 00 00 00 00 00 00 00 00 00 00 00"},
        {"WINDOW2 of another worksheet", [](RecordBuffer& o) { writeWindow2(o, false); },
         "3e 02 12 00 b6 00 00 00 00 00 40 00 00 00 00 00 00 00 00 00 00 00"},
        {"SELECTION", [](RecordBuffer& o) { writeSelection(o); },
         "1d 00 0f 00 03 00 00 00 00 00 00 01 00 00 00 00 00 00 00"},
        {"COUNTRY", [](RecordBuffer& o) { writeCountry(o); }, "8c 00 04 00 22 00 22 00"},
    };
    for (const Case& c : cases) {
        // A new buffer for each case, so the bytes compared belong to one writer only.
        RecordBuffer out;
        c.write(out);
        EXPECT_EQ(hex(bytesOf(out)), hex(QByteArray::fromHex(c.bytes))) << c.what;
    }
}

TEST(BiffRecords, WriteAccessIsPaddedWithSpaces)
{
    RecordBuffer out;
    writeWriteAccess(out, u"Tolvan");
    const QByteArray b = bytesOf(out);
    // The header is 4 bytes and the data is always expected to be 112 (0x70), whatever the length
    // of the name.
    ASSERT_EQ(b.size(), 4 + 112);
    // 13 bytes are the header (4), the character count (2), the flag byte (1) and the six letters
    // of the name.
    EXPECT_EQ(hex(b.first(13)), hex(QByteArray::fromHex("5c 00 70 00 06 00 00 54 6f 6c 76 61 6e")));
    // The count and flag (3 bytes) and the six letters use 9 of the 112 data bytes, which leaves
    // 103 spaces.
    EXPECT_EQ(b.sliced(13), QByteArray(112 - 9, ' '));
}

// An RK value packs a number into 30 bits and two flags: bit 1 marks an integer, bit 0 a value to
// be divided by 100. With neither or only bit 0 set, the 30 bits are the top of a double.
TEST(BiffRecords, RkHoldsANumberOnlyWhenItGivesItBackExactly)
{
    struct Case
    {
        double value;
        // Empty when no RK form gives the number back exactly, so that it needs a NUMBER record
        // instead.
        std::optional<std::uint32_t> rk;
    };
    // Traced: 1 is 1 << 2 with the integer flag, 6. 246.9 is 24690 hundredths, shifted and with
    // both flags, 3. 0.5 keeps the top bits of its double with no flag. 5368709.12 is 536870912
    // hundredths, one past the 30-bit integers, so it takes the double form with flag 1. -0.0
    // compares equal to 0 and yet must give no RK, so the sign has to be looked at separately.
    const Case cases[] = {
        {0, 0x00000002},
        {1, 0x00000006},
        {-1, 0xFFFFFFFE},
        {536870911, 0x7FFFFFFE}, // the largest 30-bit integer
        {536870912, 0x41C00000}, // 2^29: past the integers, but the double's top bits hold it
        {-536870912, 0x80000002},
        {0.5, 0x3FE00000},
        {246.9, (24690U << 2) | 3},
        {1000000.04, (100000004U << 2) | 3},
        {123.45, (12345U << 2) | 3},
        {-0.05, std::uint32_t(-5 * 4) | 3},
        {0.1 + 0.2, std::nullopt}, // not a whole number of hundredths
        {1.0 / 3, std::nullopt},
        {1e10, std::nullopt},
        {5368709.12, 0x41C00001},   // 2^29 hundredths: the double's top bits, divided by 100
        {12345678.9, std::nullopt}, // too many hundredths for either form
        {-0.0, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rkValue(c.value), c.rk) << c.value;
    }
}

// A text is stored one byte a character only when every character is below
// U+0100, wherever a wider one stands; stored so, each byte is its character.
TEST(BiffSharedStrings, TextsAreStoredInOneByteOnlyWhenEveryCharacterFits)
{
    // Lengths from 1 to 13, with the wide character tried at each position, catch a check that
    // handles characters in groups of four or eight and misses one in the remainder.
    for (qsizetype length = 1; length <= 13; ++length) {
        QString latin1(length, QChar(0xFF));
        for (qsizetype i = 0; i < length; ++i) {
            // The values climb in steps of 3 from 0xA0 to at most 0xC4, so they stay below 0x100
            // and differ from each other; a swapped or repeated byte would show.
            latin1[i] = QChar(char16_t(0xA0 + 3 * i));
        }
        EXPECT_TRUE(fitsInLatin1(latin1)) << length;
        RecordBuffer out;
        out.chars(latin1, true);
        // Fatal, because the loop below reads that many bytes from the buffer.
        ASSERT_EQ(out.size(), std::size_t(length));
        for (qsizetype i = 0; i < length; ++i) {
            EXPECT_EQ(out.data()[i], std::uint8_t(0xA0 + 3 * i)) << length << " at " << i;
        }
        for (qsizetype at = 0; at < length; ++at) {
            // U+0100 is the first character past the limit and has a low byte of 0; U+FFFF has its
            // top bit set, which a signed comparison would take for a negative number and let
            // through.
            for (const char16_t wide : {char16_t(0x100), u'€', u'\uFFFF'}) {
                // Starts again from the narrow text each time, so exactly one character is wide
                // and its position alone is tested.
                QString text = latin1;
                text[at] = QChar(wide);
                EXPECT_FALSE(fitsInLatin1(text)) << length << " at " << at;
            }
        }
    }
}

// A record's data ends at 8224 bytes at the latest, and the rest goes on in CONTINUE records. A
// text cut in the middle repeats its flag byte at the start of the next record; a header is kept
// together with at least its first character.
TEST(BiffSharedStrings, TextsSplitAcrossContinueRecordsAtTheRecordLimit)
{
    // The SST record holds 8 bytes of counts before its first string; a
    // string's header is 3 bytes.
    struct Case
    {
        const char* what;
        std::vector<QString> texts;
        // Lengths of the data alone, without the four-byte headers.
        std::vector<std::size_t> lengths; // of SST, then each CONTINUE
        // Bytes at the start of the first CONTINUE record's data.
        const char* continueStart;
    };
    // 8 bytes of counts, 3 of header and 8213 characters make exactly 8224.
    const QString a8213(8213, u'a');
    // In the second case five characters are left over, and with the repeated flag byte they make
    // 6. With two-byte characters 8213 bytes are free, so 4106 of them fit (8 + 3 + 8212 = 8223),
    // and the other four take 1 + 8 = 9. After 8209 narrow characters 4 bytes are free: enough for
    // a header and one narrow character, too few for a header and a wide one, which needs 5.
    const Case cases[] = {
        {"one-byte text that fills the record exactly", {a8213}, {8224}, ""},
        {"one-byte text five characters too long", {QString(8218, u'a')}, {8224, 6}, "00 61 61 61 61 61"},
        {"two-byte text: only whole characters in the first record",
         {QString(4110, u'€')},
         {8223, 9},
         "01 ac 20 ac 20 ac 20 ac 20"},
        {"header that would fall across the limit starts the next record",
         {QString(8210, u'a'), QStringLiteral("abc")},
         {8221, 6},
         "03 00 00 61 62 63"},
        {"header and one character still fit: the rest continues",
         {QString(8209, u'a'), QStringLiteral("abc")},
         {8224, 3},
         "00 62 63"},
        {"two-byte header and character no longer fit",
         {QString(8209, u'a'), QStringLiteral("ab€")},
         {8220, 9},
         "03 00 01 61 00 62 00 ac 20"},
        {"two-byte text split after its first character",
         {QString(8208, u'a'), QStringLiteral("ab€")},
         {8224, 5},
         "01 62 00 ac 20"},
    };
    for (const Case& c : cases) {
        // A new pool for each case, so its count is the number of this case's texts, which differ
        // from one another.
        StringPool pool;
        for (const QString& t : c.texts) {
            pool.add(t);
        }
        // Each text counts as used once, so the total and the number of different texts are the
        // same figure.
        const SharedStrings table{pool.count(), pool.count()};
        RecordBuffer out;
        writeSharedStrings(out, table, pool);
        const std::vector<Record> recs = records(bytesOf(out));
        // One more record than the listed lengths. Fatal, since the lines below index into recs.
        ASSERT_EQ(recs.size(), c.lengths.size() + 1) << c.what; // EXTSST last
        for (std::size_t i = 0; i < c.lengths.size(); ++i) {
            EXPECT_EQ(recs[i].type, i == 0 ? rec::Sst : rec::Continue) << c.what;
            EXPECT_EQ(std::size_t(recs[i].data.size()), c.lengths[i]) << c.what << " record " << i;
        }
        EXPECT_EQ(recs.back().type, rec::ExtSst) << c.what;
        // Puts the number of texts into the low byte of both counts: with two texts the expected
        // start is 02 00 00 00 02 00 00 00. One byte is enough because the cases hold only one or
        // two texts.
        EXPECT_EQ(hex(recs[0].data.first(8)), hex(QByteArray::fromHex("01 00 00 00 01 00 00 00")
                                                      .replace(0, 1, QByteArray(1, char(c.texts.size())))
                                                      .replace(4, 1, QByteArray(1, char(c.texts.size())))))
            << c.what;
        // With a single length there is no CONTINUE record, and recs[1] would be the EXTSST.
        if (c.lengths.size() > 1) {
            // The first byte tells the two kinds of split apart: 00 or 01 alone is the repeated
            // flag of a text that was cut, while 03 00 and a flag is the full header of a text
            // that starts here.
            const QByteArray start = QByteArray::fromHex(c.continueStart);
            EXPECT_EQ(hex(recs[1].data.first(start.size())), hex(start)) << c.what;
        }
    }
}

namespace {

// A worksheet of cells in rows 0, 2 and 4 (one row block), 40 and 70
// (two more), a merged title, a number cell and a fitted column.
std::shared_ptr<Workbook> sampleBook()
{
    // The second worksheet stays untouched and serves as the empty one in the tests.
    auto book = Workbook::create(2);
    Worksheet& s = *book->sheets[0];
    const std::uint32_t title = book->strings.add(u"ACME Cobros");
    const std::uint32_t item = book->strings.add(u"000123");
    // Writes straight into the cells rather than through setValue, so the tests fix the text ids
    // themselves. The id of `item` stands in four cells, although the pool holds it once.
    auto text = [&](int r, int c, std::uint32_t id) {
        Cell* cell = s.cell(r, c, true);
        cell->kind = CellKind::Text;
        cell->text = id;
    };
    text(0, 3, title);
    // Added by hand instead of through Workbook::merge, so no blank cells appear in E1 to G1 and
    // row 0 holds a single cell record.
    s.merged.push_back({0, 3, 0, 6});
    text(2, 0, item);
    text(2, 7, item);
    text(4, 1, item);
    text(40, 2, item);
    Cell* total = s.cell(70, 2, true);
    total->kind = CellKind::Number;
    // 24690 hundredths, so this cell comes out as an RK record and not as a NUMBER.
    total->number = 246.9;
    // 3000 is 0x0BB8, the b8 0b expected in the COLINFO record.
    s.widths[5] = 3000;
    s.page.centerHorizontally = true;
    return book;
}

// The records of worksheet `n`'s substream, found from its BOUNDSHEET.
std::vector<Record> sheetRecords(const QByteArray& stream, int n)
{
    std::vector<Record> all = records(stream);
    int seen = 0;
    for (const Record& r : all) {
        // The counter moves only when the type matches, because && skips the right side otherwise;
        // `seen` therefore counts worksheets in directory order.
        if (r.type == rec::BoundSheet && seen++ == n) {
            // A BOUNDSHEET's data begins with the stream position of its worksheet's BOF.
            const std::uint32_t offset = u32At(r.data, 0);
            std::vector<Record> out;
            for (const Record& s : all) {
                // Collects from that position up to and including the first EOF. If the offset
                // pointed into the middle of a record, the list would not start with BOF and the
                // comparisons would fail.
                if (s.at >= offset) {
                    out.push_back(s);
                    if (s.type == rec::Eof) {
                        break;
                    }
                }
            }
            return out;
        }
    }
    // Reached when the stream has no worksheet `n`.
    return {};
}

// Returns the first record of the type, or null if there is none. The pointer leads into `recs`,
// so that vector must outlive it and stay unchanged.
const Record* find(const std::vector<Record>& recs, std::uint16_t type)
{
    for (const Record& r : recs) {
        if (r.type == type) {
            return &r;
        }
    }
    return nullptr;
}

} // namespace

TEST(BiffWorksheet, RecordsComeInTheApplicationsOrder)
{
    // The workbook is a temporary that lives until this statement ends, which is enough because
    // the stream is a copy.
    const QByteArray stream = wholeStream(*sampleBook());
    std::vector<std::uint16_t> types;
    for (const Record& r : sheetRecords(stream, 0)) {
        types.push_back(r.type);
    }
    using namespace rec;
    // Each block of 32 rows gives its ROW records, then its cells, then a DBCELL: rows 0, 2 and 4
    // fall in 0-31, row 40 in 32-63 and row 70 in 64-95. Row 2 has two cells, hence four LABELSST
    // for three rows. Setup keeps its rec:: because a test body is a member of a class derived
    // from testing::Test, where the plain name finds a gtest member first.
    const std::vector<std::uint16_t> expected{Bof,
                                              Index,
                                              CalcMode,
                                              CalcCount,
                                              RefMode,
                                              Iteration,
                                              Delta,
                                              SaveRecalc,
                                              PrintHeaders,
                                              PrintGridlines,
                                              GridSet,
                                              Guts,
                                              DefaultRowHeight,
                                              WsBool,
                                              Header,
                                              Footer,
                                              HCenter,
                                              VCenter,
                                              rec::Setup,
                                              DefColWidth,
                                              ColInfo,
                                              Dimensions,
                                              Row,
                                              Row,
                                              Row,
                                              LabelSst,
                                              LabelSst,
                                              LabelSst,
                                              LabelSst,
                                              DbCell, // rows 0, 2, 4
                                              Row,
                                              LabelSst,
                                              DbCell, // row 40
                                              Row,
                                              Rk,
                                              DbCell, // row 70
                                              Window2,
                                              Selection,
                                              MergedCells,
                                              Eof};
    EXPECT_EQ(types, expected);
}

TEST(BiffWorksheet, DimensionsHcenterAndColumnsHoldTheSheetsValues)
{
    const std::vector<Record> recs = sheetRecords(wholeStream(*sampleBook()), 0);
    // Rows 0..70, columns A..H: the ends are one past the last.
    EXPECT_EQ(hex(find(recs, rec::Dimensions)->data),
              hex(QByteArray::fromHex("00 00 00 00 47 00 00 00 00 00 08 00 00 00")));
    EXPECT_EQ(hex(find(recs, rec::HCenter)->data), hex(QByteArray::fromHex("01 00")));
    // Column 5 as both first and last, width 3000 and XF 15, the one a cell without a look of its
    // own uses.
    EXPECT_EQ(hex(find(recs, rec::ColInfo)->data), hex(QByteArray::fromHex("05 00 05 00 b8 0b 0f 00 06 00 00 00")));
    // Row 70 (0x46), column 2, XF 15, then 24690 * 4 + 3 = 98763, which is 0x000181CB with its low
    // byte first.
    EXPECT_EQ(hex(find(recs, rec::Rk)->data), hex(QByteArray::fromHex("46 00 02 00 0f 00 cb 81 01 00")));
    // An empty worksheet: no rows, no blocks.
    const std::vector<Record> empty = sheetRecords(wholeStream(*sampleBook()), 1);
    EXPECT_EQ(hex(find(empty, rec::Dimensions)->data), hex(QByteArray(14, 0)));
    // Only the fixed 16 bytes, since no block means no DBCELL offset after them.
    EXPECT_EQ(find(empty, rec::Index)->data.size(), 16);
    EXPECT_EQ(find(empty, rec::Row), nullptr);
    // HCENTER is written for a worksheet that isn't centred too, with the value 0.
    EXPECT_EQ(hex(find(empty, rec::HCenter)->data), hex(QByteArray::fromHex("00 00")));
}

TEST(BiffWorksheet, IndexAndDbcellOffsetsLeadToTheirRowsAndCells)
{
    const QByteArray stream = wholeStream(*sampleBook());
    const std::vector<Record> recs = sheetRecords(stream, 0);
    // Matches only the exact start of a header, so an offset that is off by even one byte gives
    // null instead of a nearby record.
    auto recordAt = [&](std::size_t at) -> const Record* {
        for (const Record& r : recs) {
            if (r.at == at) {
                return &r;
            }
        }
        return nullptr;
    };
    const Record& index = *find(recs, rec::Index);
    EXPECT_EQ(u32At(index.data, 4), 0U);  // first row
    EXPECT_EQ(u32At(index.data, 8), 71U); // last row + 1
    const Record* defColWidth = recordAt(u32At(index.data, 12));
    ASSERT_NE(defColWidth, nullptr);
    EXPECT_EQ(defColWidth->type, rec::DefColWidth);

    // Each block: its rows, and for each row the first cell of that row.
    const std::vector<std::vector<int>> blocks{{0, 2, 4}, {40}, {70}};
    // 16 fixed bytes and four for each block: 28 for the three blocks here.
    ASSERT_EQ(index.data.size(), qsizetype(16 + 4 * blocks.size()));
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        // INDEX holds positions from the start of the stream, whereas the offsets inside a DBCELL
        // are relative.
        const Record* dbCell = recordAt(u32At(index.data, 16 + 4 * b));
        ASSERT_NE(dbCell, nullptr) << b;
        ASSERT_EQ(dbCell->type, rec::DbCell) << b;
        // The first field of a DBCELL is the distance back from its own header to the first ROW of
        // the block.
        const std::size_t firstRow = dbCell->at - u32At(dbCell->data, 0);
        ASSERT_EQ(dbCell->data.size(), qsizetype(4 + 2 * blocks[b].size())) << b;
        std::size_t cellAt = firstRow + 20; // from the end of the first ROW record
        for (std::size_t i = 0; i < blocks[b].size(); ++i) {
            // The ROW records of a block follow each other without a gap, each 4 + 16 = 20 bytes
            // long.
            const Record* row = recordAt(firstRow + 20 * i);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->type, rec::Row);
            EXPECT_EQ(u16At(row->data, 0), blocks[b][i]);
            // The first offset counts from the end of the first ROW, each later one from the first
            // cell of the row before, so they add up. In the first block two more ROWs give 40;
            // row 0 has one LABELSST of 14 bytes, so the next is 14; row 2 has two, so the last is
            // 28.
            cellAt += u16At(dbCell->data, 4 + 2 * i);
            const Record* cell = recordAt(cellAt);
            ASSERT_NE(cell, nullptr) << b << " " << i;
            // An offset that is too short could still hit a ROW record, whose data also begins
            // with a row number.
            EXPECT_NE(cell->type, rec::Row);
            EXPECT_EQ(u16At(cell->data, 0), blocks[b][i]) << "first cell of row " << blocks[b][i];
        }
    }
}

TEST(BiffWorkbook, BoundsheetOffsetsLeadToEachWorksheetsBof)
{
    auto book = sampleBook();
    // The euro sign makes this name take two bytes a character, 22 for its 11 characters, so its
    // BOUNDSHEET is longer than the first one and the offsets have to allow for that.
    book->sheets[1]->name = QStringLiteral("Peñas € Cía");
    const QByteArray stream = wholeStream(*book);
    const std::vector<Record> recs = records(stream);
    std::vector<std::uint32_t> offsets;
    for (const Record& r : recs) {
        if (r.type == rec::BoundSheet) {
            offsets.push_back(u32At(r.data, 0));
        }
    }
    ASSERT_EQ(offsets.size(), 2U);
    std::size_t bofs = 0;
    for (const Record& r : recs) {
        // The BOF at position 0 opens the globals and has no BOUNDSHEET.
        if (r.type == rec::Bof && r.at > 0) {
            // Fatal, so that one BOF too many doesn't read past the end of the offsets; the count
            // after the loop catches one too few.
            ASSERT_LT(bofs, offsets.size());
            EXPECT_EQ(r.at, offsets[bofs]) << bofs;
            EXPECT_EQ(u16At(r.data, 2), kWorksheetSubstream);
            ++bofs;
        }
    }
    EXPECT_EQ(bofs, 2U);
    EXPECT_EQ(recs.front().type, rec::Bof);
    EXPECT_EQ(u16At(recs.front().data, 2), kGlobalsSubstream);
}

TEST(BiffWorkbook, WorksheetsComeOutAsLongAsCountedBeforehand)
{
    // Every kind of cell record (LABELSST, RK, NUMBER, BLANK), rows in
    // several blocks of 32 with gaps, merges, widths and an empty worksheet:
    // the directory, written before any worksheet, says where each begins.
    auto book = Workbook::create(3);
    Worksheet& mixed = *book->sheets[0];
    // After a multiple of 7 the loop jumps three rows, otherwise one: 0, 3, 4, 5, 6, 7, 10 and so
    // on. The gaps make the number of rows in a block differ from 32, and the rows up to 74 spread
    // over three blocks.
    for (int r = 0; r < 75; r += (r % 7 == 0 ? 3 : 1)) {
        book->setValue(mixed, {r, 0, r, 0}, QStringView(u"texto"));
        book->setValue(mixed, {r, 1, r, 1}, double(r * 100)); // an RK
        book->setValue(mixed, {r, 2, r, 2}, 0.1 + r);         // no RK form: NUMBER
        book->setBold(mixed, {r, 4, r, 4}, true);             // a BLANK with a style
    }
    // Covers column 4 of row 0 as well, where the loop has just made a bold blank.
    book->merge(mixed, {0, 3, 0, 6});
    book->autofit(mixed, 0, 6);
    Worksheet& numbers = *book->sheets[2];
    for (int r = 0; r < 40; ++r) {
        // Mixes both number records: row 0 holds 1/3, a NUMBER of 18 bytes, and row 1 holds 0.25,
        // an RK of 14. A length counted beforehand is right only if it picks the same form for
        // each value as the writing does.
        book->setValue(numbers, {r, 200, r, 200}, 1.0 / (r + 3));
    }
    QByteArray stream;
    ASSERT_TRUE(writeWorkbookStream(*book, [&stream](const RecordBuffer& piece) {
        stream += bytesOf(piece);
        return true;
    }));
    const std::vector<Record> recs = records(stream);
    std::vector<std::uint32_t> offsets;
    std::vector<std::size_t> bofs;
    for (const Record& r : recs) {
        if (r.type == rec::BoundSheet) {
            offsets.push_back(u32At(r.data, 0));
        }
        if (r.type == rec::Bof && r.at > 0) {
            bofs.push_back(r.at);
        }
    }
    // A worksheet counted too short or too long shifts the BOF of those after it, so its error
    // appears at the next offset. The last worksheet has none after it, and this comparison says
    // nothing about its length.
    EXPECT_EQ(offsets, (std::vector<std::uint32_t>(bofs.begin(), bofs.end())));
    ASSERT_EQ(bofs.size(), 3U);
    EXPECT_EQ(recs.back().type, rec::Eof);
    // EOF is a bare header of 4 bytes and must end the stream. This also catches one to three
    // stray bytes, which records() drops.
    EXPECT_EQ(recs.back().at + 4, std::size_t(stream.size()));
}

TEST(BiffWorkbook, GlobalsComeInTheApplicationsOrder)
{
    const std::vector<Record> recs = records(wholeStream(*sampleBook()));
    std::vector<std::uint16_t> types;
    for (const Record& r : recs) {
        if (r.type == rec::Font || r.type == rec::Xf) {
            // back() is valid here because the stream opens with a BOF, which has already been
            // pushed. Joining a run keeps the expected list independent of how many fonts and XFs
            // there are.
            if (types.back() == r.type) {
                continue; // one entry for each run of FONT or XF records
            }
        }
        types.push_back(r.type);
        // The first EOF closes the globals; the worksheets' records after it are left out.
        if (r.type == rec::Eof) {
            break;
        }
    }
    using namespace rec;
    const std::vector<std::uint16_t> expected{
        Bof,          InterfaceHdr,  Mms,        InterfaceEnd, WriteAccess, Codepage,     Dsf,    TabId,
        FnGroupCount, WindowProtect, Protect,    Password,     Prot4Rev,    Prot4RevPass, Backup, HideObj,
        Window1,      DateMode,      Precision,  RefreshAll,   BookBool,    Font,         Xf,     Style,
        UsesElfs,     BoundSheet,    BoundSheet, Country,      Sst,         ExtSst,       Eof};
    EXPECT_EQ(types, expected);
    // TABID: one identifier per worksheet, in tab order.
    for (const Record& r : recs) {
        if (r.type == rec::TabId) {
            EXPECT_EQ(hex(r.data), hex(QByteArray::fromHex("01 00 02 00")));
        }
    }
}

TEST(BiffRecords, ExternSheetContinuesWithWholeReferences)
{
    // 2000 references need 2 + 2000 * 6 = 12002 bytes, more than one record holds. At most 1370
    // whole references fit beside the count in the first.
    std::vector<std::uint16_t> sheets(2000);
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        sheets[i] = std::uint16_t(i);
    }
    RecordBuffer out;
    writeExternSheet(out, sheets);
    const std::vector<Record> recs = records(bytesOf(out));
    ASSERT_GE(recs.size(), 2U);
    EXPECT_EQ(recs[0].type, rec::ExternSheet);
    QByteArray data;
    for (std::size_t i = 0; i < recs.size(); ++i) {
        if (i > 0) {
            EXPECT_EQ(recs[i].type, rec::Continue);
            // Unlike a split text, a continued reference list has no flag byte in front, so the
            // data is a plain multiple of 6 and can be joined as it is below.
            EXPECT_EQ(recs[i].data.size() % 6, 0) << "a reference split across records";
        }
        EXPECT_LE(std::size_t(recs[i].data.size()), kMaxRecordData);
        data += recs[i].data;
    }
    // Fatal, as the loop below reads six bytes for each reference.
    ASSERT_EQ(data.size(), qsizetype(2 + 6 * sheets.size()));
    EXPECT_EQ(u16At(data, 0), 2000);
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        ASSERT_EQ(u16At(data, 2 + 6 * i), 0) << i;
        ASSERT_EQ(u16At(data, 4 + 6 * i), i) << i;
        ASSERT_EQ(u16At(data, 6 + 6 * i), i) << i;
    }
}

TEST(BiffWorksheet, PageSetupReachesSetupWsboolAndHcenter)
{
    auto book = sampleBook();
    // Replaces the whole page setup of the first worksheet; members not named here take their
    // defaults.
    book->sheets[0]->page = PageSetup{
        .centerHorizontally = true, .landscape = true, .fitToPages = true, .fitPagesWide = 1, .fitPagesTall = 0};
    const QByteArray stream = wholeStream(*book);
    const std::vector<Record> fitted = sheetRecords(stream, 0);
    EXPECT_EQ(hex(find(fitted, rec::Setup)->data),
              hex(QByteArray::fromHex("09 00 64 00 01 00 01 00 00 00 00 00 58 02 58 02"
                                      " 00 00 00 00 00 00 e0 3f 00 00 00 00 00 00 e0 3f 01 00")));
    // Fitting to pages turns the value 0x04C1 into 0x05C1, a difference of the single bit 0x0100.
    EXPECT_EQ(hex(find(fitted, rec::WsBool)->data), hex(QByteArray::fromHex("c1 05")));
    EXPECT_EQ(hex(find(fitted, rec::HCenter)->data), hex(QByteArray::fromHex("01 00")));
    // The other worksheet keeps the application's defaults.
    const std::vector<Record> plain = sheetRecords(stream, 1);
    EXPECT_EQ(hex(find(plain, rec::WsBool)->data), hex(QByteArray::fromHex("c1 04")));
    EXPECT_EQ(u16At(find(plain, rec::Setup)->data, 10), 0x0002); // portrait
}

TEST(BiffWorkbook, EachTitledWorksheetGetsAPrintTitlesNameThroughItsOwnReference)
{
    auto book = Workbook::create(4);
    // Worksheets 0 and 2 get no title rows, so the references are numbered 0 and 1 while the
    // worksheets they lead to are 1 and 3. Mixing up the two numberings would fail below.
    book->sheets[1]->page.titleFirstRow = 0;
    book->sheets[1]->page.titleLastRow = 2;
    book->sheets[3]->page.titleFirstRow = 4;
    book->sheets[3]->page.titleLastRow = 4;
    const std::vector<Record> recs = records(wholeStream(*book));
    std::vector<std::uint16_t> types;
    for (const Record& r : recs) {
        if (r.type == rec::Country || r.type == rec::SupBook || r.type == rec::ExternSheet || r.type == rec::Name
            || r.type == rec::Sst) {
            types.push_back(r.type);
        }
    }
    using namespace rec;
    EXPECT_EQ(types, (std::vector<std::uint16_t>{Country, SupBook, ExternSheet, Name, Name, Sst}));
    const Record& supBook = *find(recs, rec::SupBook);
    EXPECT_EQ(u16At(supBook.data, 0), 4); // the workbook's worksheets
    const Record& externSheet = *find(recs, rec::ExternSheet);
    // One reference for each worksheet with titles, not one for each worksheet. Fatal, because the
    // count bounds the reads from this record.
    ASSERT_EQ(u16At(externSheet.data, 0), 2);
    // Each name: local to its worksheet, its reference to that same worksheet, its rows.
    struct Expected
    {
        std::uint16_t sheet;
        std::uint16_t firstRow;
        std::uint16_t lastRow;
    };
    const Expected expected[] = {{1, 0, 2}, {3, 4, 4}};
    std::size_t n = 0;
    for (const Record& r : recs) {
        if (r.type != rec::Name) {
            continue;
        }
        ASSERT_LT(n, std::size(expected));
        // The NAME records are expected in tab order, so the n-th one belongs to the n-th titled
        // worksheet.
        const Expected& e = expected[n++];
        EXPECT_EQ(u16At(r.data, 0), 0x0020);         // built-in
        // 14 fixed bytes and a flag byte come before the one-character name. The formula follows
        // at 16 with its 3B, which puts the reference at 17 and the rows at 19 and 21.
        EXPECT_EQ(std::uint8_t(r.data[15]), 0x07);   // Print_Titles
        // Counted from 1 here, while the reference table counts worksheets from 0: worksheet 3 is
        // 4 in this field.
        EXPECT_EQ(u16At(r.data, 8), e.sheet + 1);    // local to the worksheet
        const std::uint16_t ref = u16At(r.data, 17); // through this reference
        ASSERT_LT(ref, u16At(externSheet.data, 0));
        EXPECT_EQ(u16At(externSheet.data, 2 + 6 * ref), 0);       // of the workbook itself
        EXPECT_EQ(u16At(externSheet.data, 4 + 6 * ref), e.sheet); // to its own worksheet
        EXPECT_EQ(u16At(externSheet.data, 6 + 6 * ref), e.sheet);
        EXPECT_EQ(u16At(r.data, 19), e.firstRow);
        EXPECT_EQ(u16At(r.data, 21), e.lastRow);
    }
    EXPECT_EQ(n, 2U);
}

TEST(BiffWorkbook, ANumberFormatGetsItsFormatRecordAndTheCellsXfUsesIt)
{
    auto book = Workbook::create(1);
    Worksheet& sheet = *book->sheets[0];
    ASSERT_EQ(book->setValue(sheet, {6, 2, 6, 2}, 12375.5), EditError::None);
    ASSERT_EQ(book->setBold(sheet, {6, 2, 6, 2}, true), EditError::None);
    ASSERT_EQ(book->setNumberFormat(sheet, {6, 2, 6, 2}, QStringLiteral("#,##0.00")), EditError::None);
    ASSERT_EQ(book->setValue(sheet, {6, 1, 6, 1}, 1.0), EditError::None); // General
    const QByteArray stream = wholeStream(*book);
    const std::vector<Record> recs = records(stream);
    // Collects the style XFs along with the cell XFs, because a cell's XF index counts both kinds.
    // The pointers lead into `recs`, which must stay as it is while they are used.
    std::vector<const Record*> xfs;
    std::vector<const Record*> formats;
    for (const Record& r : recs) {
        if (r.type == rec::Xf) {
            xfs.push_back(&r);
        }
        if (r.type == rec::Format) {
            formats.push_back(&r);
        }
    }
    // Only the format set above gets a FORMAT record; the cell left at General adds none.
    ASSERT_EQ(formats.size(), 1U);
    EXPECT_EQ(hex(formats[0]->data), hex(QByteArray::fromHex("a4 00 08 00 00 23 2c 23 23 30 2e 30 30")));
    // Each cell's XF: the total's is bold with format 164, the other's General.
    std::map<std::uint16_t, std::uint16_t> xfOfColumn;
    for (const Record& r : sheetRecords(stream, 0)) {
        if (r.type == rec::Rk || r.type == rec::Number) {
            // A cell record begins with row, column and XF index, two bytes each.
            xfOfColumn[u16At(r.data, 2)] = u16At(r.data, 4);
        }
    }
    ASSERT_EQ(xfOfColumn.size(), 2U);
    const QByteArray& total = xfs.at(xfOfColumn[2])->data;
    EXPECT_EQ(u16At(total, 2), 164);
    // In this byte 0x04 marks an own number format and 0x08 an own font; both must be set for the
    // XF's values to count.
    EXPECT_EQ(std::uint8_t(total[9]) & 0x0C, 0x0C) << "its own number format and font";
    const std::vector<Record> fonts = [&] {
        std::vector<Record> out;
        for (const Record& r : recs) {
            if (r.type == rec::Font) {
                out.push_back(r);
            }
        }
        return out;
    }();
    const std::uint16_t font = u16At(total, 0);
    // BIFF has no font with index 4, so indexes above it are one higher than the record's place:
    // font 5 is the fifth FONT record, fonts[4].
    ASSERT_LT(std::size_t(font > 4 ? font - 1 : font), fonts.size());
    // The weight stands at byte 6 of a FONT: 700 for bold, 400 for regular.
    EXPECT_EQ(u16At(fonts[font > 4 ? font - 1 : font].data, 6), 700) << "bold";
    EXPECT_EQ(u16At(xfs.at(xfOfColumn[1])->data, 2), 0);
    // The value stays the exact double.
    for (const Record& r : sheetRecords(stream, 0)) {
        // Column 2 alone, as the General cell in column 1 is a number record too.
        if ((r.type == rec::Rk || r.type == rec::Number) && u16At(r.data, 2) == 2) {
            EXPECT_EQ(r.type, rec::Rk);
            // The value follows the six bytes of row, column and XF index. The format changes how
            // the number is shown, not what is stored.
            EXPECT_EQ(u32At(r.data, 6), *rkValue(12375.5));
        }
    }
}
