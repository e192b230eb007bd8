#include "spreadsheet/CellAddress.h"
#include "spreadsheet/ColumnWidth.h"
#include "spreadsheet/SheetName.h"
#include "spreadsheet/SheetNameSet.h"
#include "spreadsheet/StringPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace spreadsheet;

TEST(CellAddress, ReadsCellsAndAreasWithinTheSheet)
{
    struct Case
    {
        const char* text;
        bool ok;
        CellArea area;
    };
    const Case cases[] = {
        {"A1", true, {0, 0, 0, 0}},
        {"D1", true, {0, 3, 0, 3}},
        {"d1", true, {0, 3, 0, 3}},
        {"$C$12", true, {11, 2, 11, 2}},
        {"D1:G1", true, {0, 3, 0, 6}},
        {"G3:D1", true, {0, 3, 2, 6}},
        {"IV65536", true, {65535, 255, 65535, 255}},
        {"A65537", false, {}},
        {"IW1", false, {}},
        {"AAA1", false, {}},
        {"A0", false, {}},
        {"A05", false, {}},
        {"", false, {}},
        {"A", false, {}},
        {"1", false, {}},
        {" A1", false, {}},
        {"A1 ", false, {}},
        {"A1:", false, {}},
        {"A1:B2:C3", false, {}},
        {"A1B2", false, {}},
    };
    for (const Case& c : cases) {
        const auto area = parseArea(QString::fromLatin1(c.text));
        EXPECT_EQ(area.has_value(), c.ok) << c.text;
        if (area && c.ok) {
            EXPECT_EQ(*area, c.area) << c.text;
        }
    }
}

// The letters of column `n` (1 for A, 27 for AA, 703 for AAA).
std::string columnLetters(int n)
{
    std::string letters;
    for (; n > 0; n = (n - 1) / 26) {
        letters.insert(letters.begin(), char('A' + (n - 1) % 26));
    }
    return letters;
}

TEST(CellAddress, QuickReadingOfPlainCellsAgreesWithTheFullReader)
{
    // Every column to past IV and rows around each length and limit, plain,
    // in small letters, with a leading zero, with dollar signs and with
    // something after them; and the odd shapes of the table above.
    std::vector<std::string> addresses = {"A", "1", "", "A1:", "A1B2", "AB", "A-1", "A1.5", "Ñ1", "A1\n"};
    const int rows[] = {0, 1, 9, 10, 99, 100, 999, 9999, 10000, 65535, 65536, 65537, 99999, 100000, 655360};
    for (int col = 1; col <= 300; ++col) {
        const std::string letters = columnLetters(col);
        for (const int row : rows) {
            const std::string digits = std::to_string(row);
            std::string lower = letters;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return char(c + 32); });
            addresses.push_back(letters + digits);
            addresses.push_back(lower + digits);
            addresses.push_back(letters + "0" + digits);
            addresses.push_back("$" + letters + "$" + digits);
            addresses.push_back(letters + digits + " ");
            addresses.push_back(letters + digits + ":B2");
        }
    }
    for (const std::string& a : addresses) {
        const QString text = QString::fromUtf8(a);
        const std::optional<CellArea> full = parseAreaFully(text);
        const std::optional<CellArea> plain = parsePlainCell(text);
        ASSERT_EQ(parseArea(text), full) << a;
        if (plain) {
            ASSERT_EQ(plain, full) << a;
        }
        // Capital letters then a row number, inside the sheet: the quick way takes it.
        const bool isPlain = !a.empty() && std::all_of(a.begin(), a.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        });
        if (isPlain && full && full->isSingleCell()) {
            EXPECT_TRUE(plain.has_value()) << a;
        }
    }
}

TEST(SheetName, RefusesEachNameForItsOwnReason)
{
    using R = SheetNameRefusal;
    // The worksheet being named is "Hoja1"; two others bear these names.
    SheetNameSet names;
    for (const char* name : {"Hoja1", "Hoja2", "Cobros ñandú"}) {
        names.add(QString::fromUtf8(name));
    }
    struct Case
    {
        QString name;
        R why;
    };
    const Case cases[] = {
        {QString(), R::Empty},
        {QString(31, u'x'), R::None},
        {QString(32, u'x'), R::TooLong},
        {QStringLiteral("a:b"), R::ForbiddenCharacter},
        {QStringLiteral("a\\b"), R::ForbiddenCharacter},
        {QStringLiteral("a/b"), R::ForbiddenCharacter},
        {QStringLiteral("a?b"), R::ForbiddenCharacter},
        {QStringLiteral("a*b"), R::ForbiddenCharacter},
        {QStringLiteral("a[b"), R::ForbiddenCharacter},
        {QStringLiteral("a]b"), R::ForbiddenCharacter},
        {QStringLiteral("ACME\tS.A."), R::ControlCharacter},
        {QStringLiteral("ACME") + QChar(u'\0'), R::ControlCharacter},
        {QStringLiteral("\x1F"), R::ControlCharacter},
        {QStringLiteral("línea\nnueva"), R::ControlCharacter},
        {QStringLiteral("\x7F y \u00A0"), R::None}, // not below U+0020
        {QStringLiteral("'ab"), R::Apostrophe},
        {QStringLiteral("ab'"), R::Apostrophe},
        {QStringLiteral("a'b"), R::None},
        {QStringLiteral("HOJA2"), R::Taken},
        {QStringLiteral("cobros ÑANDÚ"), R::Taken},
        {QStringLiteral("History"), R::Reserved},
        {QStringLiteral("history"), R::Reserved},
        {QStringLiteral("Historia"), R::None},
        {QStringLiteral("  ACME, S.A. (Madrid) - 50%  "), R::None},
        {QStringLiteral("Hoja1"), R::None},
        {QStringLiteral("HOJA1"), R::None}, // its own name in other letters
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sheetNameRefusal(c.name, names, QStringLiteral("Hoja1")), c.why) << qPrintable(c.name);
    }
    // Every reason has a text of its own.
    QStringList texts;
    for (const R why : {R::None, R::Empty, R::TooLong, R::ForbiddenCharacter, R::ControlCharacter, R::Apostrophe,
                        R::Reserved, R::Taken}) {
        EXPECT_FALSE(describe(why).isEmpty());
        EXPECT_FALSE(texts.contains(describe(why))) << qPrintable(describe(why));
        texts << describe(why);
    }
}

TEST(StringPool, HoldsEachDifferentTextOnceNumberedAsItFirstCame)
{
    // 6000 different texts, each added three times, the second round in
    // reverse order: the table grows several times on the way. The empty
    // text and long ones are among them.
    constexpr int kDistinct = 6000;
    StringPool pool;
    auto textOf = [](int k) {
        if (k == 7) {
            return QString();
        }
        if (k == 9 || k == 10) {
            return QString(30000 + k, u'€');
        }
        return QStringLiteral("texto %1 ñ").arg(k);
    };
    for (int k = 0; k < kDistinct; ++k) {
        ASSERT_EQ(pool.add(textOf(k)), std::uint32_t(k)) << "a new text gets the next number";
    }
    for (int k = kDistinct; k-- > 0;) {
        ASSERT_EQ(pool.add(textOf(k)), std::uint32_t(k)) << "an equal text gets the first one's number";
    }
    for (int k = 0; k < kDistinct; ++k) {
        ASSERT_EQ(pool.add(QString(textOf(k))), std::uint32_t(k)) << k;
        ASSERT_EQ(pool.text(std::uint32_t(k)), textOf(k)) << k;
    }
    EXPECT_EQ(pool.count(), std::uint32_t(kDistinct));
    // Texts that differ only in their last code unit, or by a prefix, are different.
    const std::uint32_t longer = pool.add(QString(30010, u'€') + u'€');
    EXPECT_EQ(longer, std::uint32_t(kDistinct));
    EXPECT_NE(pool.add(u"texto 1"), pool.add(u"texto 1 ñ"));
    EXPECT_EQ(pool.add(u"texto 1 ñ"), 1u);
}

TEST(StringPool, TextsSharingAHashStayApart)
{
    // So many texts that some share the 32-bit hash the pool places them by:
    // each still gets a number of its own.
    constexpr std::uint32_t kTexts = 300000;
    StringPool pool;
    std::vector<std::uint32_t> hashes;
    for (std::uint32_t k = 0; k < kTexts; ++k) {
        const QString text = QStringLiteral("REF%1").arg(k);
        hashes.push_back(StringPool::hash(text));
        ASSERT_EQ(pool.add(text), k);
    }
    std::sort(hashes.begin(), hashes.end());
    EXPECT_NE(std::adjacent_find(hashes.begin(), hashes.end()), hashes.end()) << "no two texts share a hash";
    EXPECT_EQ(pool.count(), kTexts);
}

TEST(StringPool, TheEmptyTextCanBeTheFirstOne)
{
    // A workbook whose first text is empty (an ordering party without a name
    // as the first title) and that goes on with other texts.
    StringPool pool;
    const std::uint32_t empty = pool.add(u"");
    const std::uint32_t name = pool.add(u"Código de referencia");
    EXPECT_EQ(pool.text(empty), u"");
    EXPECT_EQ(pool.text(name), u"Código de referencia");
    EXPECT_EQ(pool.add(QString()), empty);
    EXPECT_EQ(pool.count(), 2u);
}

TEST(ColumnWidth, NumbersShowAsInGeneralFormat)
{
    const std::pair<double, const char*> cases[] = {
        {0, "0"},
        {123.45, "123,45"},
        {-1234.5678, "-1234,5678"},
        {0.1 + 0.2, "0,3"},
        {1.0 / 3.0, "0,333333333"},
        {12345678901.0, "12345678901"},
        {123456789012.0, "1,23457E+11"},
        {1e11, "1E+11"},
        {1e-10, "1E-10"},
        {-0.5, "-0,5"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(generalText(value), QString::fromLatin1(text)) << value;
    }
}

TEST(ColumnWidth, MeasuresTheExactAdvancesOfArialTen)
{
    // Arial 10 at 96 dpi: 13.33 pixels to the em of 2048 units; a digit is
    // 1139 units (7.42 px), a space 569, a hyphen 682.
    EXPECT_NEAR(textPixels(u"0", false), 7.4154, 1e-4);
    EXPECT_NEAR(textPixels(u"0123456789", false), 74.154, 1e-3);
    EXPECT_NEAR(textPixels(u" ", false), 3.7044, 1e-4);
    // Summed before rounding: an account of 20 digits and 3 hyphens takes
    // 161.6 px, where whole pixels per character would give 152.
    EXPECT_NEAR(textPixels(u"0049-1500-05-1234567890", false), 161.62, 0.01);
    EXPECT_GT(textPixels(u"Total importes", true), textPixels(u"Total importes", false));
    EXPECT_EQ(textPixels(u"€", false), textPixels(u"0", false));
    EXPECT_EQ(textPixels(u"ñ", false), textPixels(u"n", false));
    EXPECT_GT(textPixels(u"WWW", false), textPixels(u"iii", false));
    EXPECT_EQ(textPixels(u"0\t0", false), textPixels(u"00", false)); // control characters take no room
    // A line break measures the widest line.
    EXPECT_EQ(textPixels(u"00\n0000", false), textPixels(u"0000", false));
    // A column shows the content's pixels, the last one rounded up, and the
    // cell's 5 px of margin, in 1/256 of a 7 px digit: 161.62 px of account
    // take 167 px, 23 6/7 digits.
    EXPECT_EQ(widthForPixels(161.62), 6107);
    EXPECT_EQ(widthForPixels(70.0), 2742);  // 75 px: 10 5/7 digits
    EXPECT_EQ(widthForPixels(70.01), 2779); // 76 px: the 71st pixel counts whole
    EXPECT_EQ(widthForPixels(100000), 255 * 256);
}

TEST(ColumnWidth, NumbersShowAsTheirGroupedFormatShowsThem)
{
    struct Case
    {
        double value;
        const char16_t* code;
        const char16_t* text;
    };
    const Case cases[] = {
        {12375.5, u"#,##0.00", u"12.375,50"},
        {0, u"#,##0.00", u"0,00"},
        {0.004, u"#,##0.00", u"0,00"},
        {-0.004, u"#,##0.00", u"0,00"}, // no minus before a zero shown
        {-1234567.891, u"#,##0.00", u"-1.234.567,89"},
        {999.996, u"#,##0.00", u"1.000,00"},
        {123, u"#,##0.00", u"123,00"},
        {1234.5, u"0.00", u"1234,50"},
        {1234.6, u"#,##0", u"1.235"},
        {1234.5, u"General", u"1234,5"},
        {1234.5, u"0.00 \"EUR\"", u"1234,5"}, // other codes: as General
    };
    for (const Case& c : cases) {
        EXPECT_EQ(numberText(c.value, QStringView(c.code)), QString::fromUtf16(c.text))
            << c.value << " " << QString::fromUtf16(c.code).toStdString();
    }
}
