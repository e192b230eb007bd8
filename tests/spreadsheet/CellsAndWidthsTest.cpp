#include "spreadsheet/CellAddress.h"
#include "spreadsheet/ColumnWidth.h"
#include "spreadsheet/SheetName.h"
#include "spreadsheet/SheetNameSet.h"
#include "spreadsheet/StringPool.h"

#include <QHashFunctions>

#include <gtest/gtest.h>

#include <algorithm>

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

TEST(SheetName, RefusesExactlyWhereTheApplicationDoes)
{
    // The worksheet being named is "Hoja1"; two others bear these names.
    SheetNameSet names;
    for (const char* name : {"Hoja1", "Hoja2", "Cobros ñandú"}) {
        names.add(QString::fromUtf8(name));
    }
    struct Case
    {
        QString name;
        bool accepted;
    };
    const Case cases[] = {
        {QString(), false},
        {QString(31, u'x'), true},
        {QString(32, u'x'), false},
        {QStringLiteral("a:b"), false},
        {QStringLiteral("a\\b"), false},
        {QStringLiteral("a/b"), false},
        {QStringLiteral("a?b"), false},
        {QStringLiteral("a*b"), false},
        {QStringLiteral("a[b"), false},
        {QStringLiteral("a]b"), false},
        {QStringLiteral("'ab"), false},
        {QStringLiteral("ab'"), false},
        {QStringLiteral("a'b"), true},
        {QStringLiteral("HOJA2"), false},
        {QStringLiteral("cobros ÑANDÚ"), false},
        {QStringLiteral("History"), false},
        {QStringLiteral("history"), false},
        {QStringLiteral("Historia"), true},
        {QStringLiteral("  ACME, S.A. (Madrid) - 50%  "), true},
        {QStringLiteral("Hoja1"), true},
        {QStringLiteral("HOJA1"), true}, // its own name in other letters
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sheetNameRefusal(c.name, names, QStringLiteral("Hoja1")).isEmpty(), c.accepted)
            << qPrintable(c.name);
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
    // So many texts that some share the 32-bit hash the pool keeps: each
    // still gets a number of its own.
    constexpr std::uint32_t kTexts = 300000;
    StringPool pool;
    std::vector<std::uint32_t> hashes;
    for (std::uint32_t k = 0; k < kTexts; ++k) {
        const QString text = QStringLiteral("REF%1").arg(k);
        hashes.push_back(std::uint32_t(qHash(QStringView(text))));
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

TEST(ColumnWidth, MeasuresWithArialTenMetrics)
{
    // Arial 10 at 96 dpi: digits 7 px, space 4 px; bold capitals are wider.
    EXPECT_EQ(textPixels(u"0", false), 7);
    EXPECT_EQ(textPixels(u"0123456789", false), 70);
    EXPECT_EQ(textPixels(u" ", false), 4);
    EXPECT_GT(textPixels(u"Total importes", true), textPixels(u"Total importes", false));
    EXPECT_EQ(textPixels(u"€", false), 7);
    EXPECT_EQ(textPixels(u"ñ", false), textPixels(u"n", false));
    EXPECT_GT(textPixels(u"WWW", false), textPixels(u"iii", false));
    // A line break measures the widest line.
    EXPECT_EQ(textPixels(u"00\n0000", false), 28);
    // Ten digits and the cell's 5 px of margin are 75 px, 10 5/7 digits of
    // 7 px: 2742 in 1/256 of a digit.
    EXPECT_EQ(widthForPixels(70), 2742);
    EXPECT_EQ(widthForPixels(100000), 255 * 256);
}
