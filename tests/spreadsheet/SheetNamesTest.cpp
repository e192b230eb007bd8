// Worksheet names as a workbook keeps them: folded case in a set, so that a
// taken name is one lookup. The folding must give the verdicts of the
// case-insensitive comparison, whatever the script.
#include "spreadsheet/SheetNameSet.h"
#include "spreadsheet/Workbook.h"

#include <QChar>
#include <QStringList>

#include <gtest/gtest.h>

using namespace spreadsheet;
using namespace Qt::Literals::StringLiterals;

namespace {

QString ucs4(std::initializer_list<char32_t> points)
{
    QString s;
    for (const char32_t p : points) {
        s.append(QString::fromUcs4(&p, 1));
    }
    return s;
}

QStringList names(const Workbook& book)
{
    QStringList list;
    for (const auto& sheet : book.sheets) {
        list.push_back(sheet->name);
    }
    return list;
}

} // namespace

TEST(SheetNames, FoldingGivesTheVerdictsOfTheCaseInsensitiveComparison)
{
    struct Case
    {
        QString a, b;
        bool same;
    };
    const Case cases[] = {
        {u"Hoja1"_s, u"HOJA1"_s, true},
        {u"Hoja1"_s, u"Hoja 1"_s, false},
        {u"Cobros ñandú"_s, u"COBROS ÑANDÚ"_s, true},
        {u"Ελλάδα"_s, u"ΕΛΛΆΔΑ"_s, true},
        {u"ΟΔΟΣ"_s, u"οδος"_s, true}, // final sigma folds with sigma
        {u"Москва"_s, u"МОСКВА"_s, true},
        {u"Straße"_s, u"STRAẞE"_s, true},                           // capital sharp s
        {u"Straße"_s, u"STRASSE"_s, false},                         // no expansion to two letters
        {u"ﬀ"_s, u"FF"_s, false},                                   // nor for a ligature
        {u"ISPARTA"_s, u"ısparta"_s, false},                        // dotless i is a letter of its own
        {u"İzmir"_s, u"izmir"_s, false},                            // so is the dotted capital
        {ucs4({0x212A}) + u"elvin"_s, u"kelvin"_s, true},           // Kelvin sign
        {ucs4({0x01C4}), ucs4({0x01C6}), true},                     // DŽ and dž
        {ucs4({0x01C5}), ucs4({0x01C6}), true},                     // title case Dž
        {ucs4({0x13A0}), ucs4({0xAB70}), true},                     // Cherokee folds to its capitals
        {ucs4({0x10400, 0x10401}), ucs4({0x10428, 0x10429}), true}, // Deseret, beyond 16 bits
        {ucs4({0x10400}), ucs4({0x10401}), false},
        {u"東京支店"_s, u"東京支店"_s, true},
        {u"東京支店"_s, u"東京支社"_s, false},
        {QString(QChar(0xD800)) + u"a"_s, QString(QChar(0xD800)) + u"A"_s, true}, // a lone surrogate
        {QString(QChar(0xD800)), QString(QChar(0xDC00)), false},
        {u""_s, u""_s, true},
    };
    for (const Case& c : cases) {
        const std::string label = (c.a + u" / "_s + c.b).toStdString();
        EXPECT_EQ(c.a.compare(c.b, Qt::CaseInsensitive) == 0, c.same) << label << ": the comparison";
        EXPECT_EQ(foldedSheetName(c.a) == foldedSheetName(c.b), c.same) << label << ": the folding";
        SheetNameSet set;
        set.add(c.a);
        EXPECT_EQ(set.takenByAnother(c.b, u"otra"), c.same) << label;
        EXPECT_EQ(set.count(c.b), c.same ? 1 : 0) << label;
    }
}

// Every code point against its upper, lower, title-case and folded forms:
// the folding and the comparison agree on each pair.
TEST(SheetNames, FoldingAgreesWithTheComparisonOnEveryCodePoint)
{
    int pairs = 0;
    QStringList disagreements;
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        const QString s = QString::fromUcs4(&cp, 1);
        const QString key = foldedSheetName(s);
        for (const char32_t other :
             {QChar::toUpper(cp), QChar::toLower(cp), QChar::toTitleCase(cp), QChar::toCaseFolded(cp)}) {
            if (other == cp) {
                continue;
            }
            const QString t = QString::fromUcs4(&other, 1);
            ++pairs;
            if ((key == foldedSheetName(t)) != (s.compare(t, Qt::CaseInsensitive) == 0)) {
                disagreements.push_back(QString::number(cp, 16) + u"/"_s + QString::number(other, 16));
            }
        }
    }
    EXPECT_GT(pairs, 2000); // Unicode has some 1,400 case pairs
    EXPECT_TRUE(disagreements.isEmpty()) << disagreements.join(u' ').toStdString();
}

// Adding and renaming keep the set in step: a freed name can be taken
// again, a worksheet may change the case of its own name, a taken one is
// refused, and a new worksheet's "HojaN" skips the names in use.
TEST(SheetNames, AddAndRenameKeepTheNamesInStep)
{
    const auto book = Workbook::create(3);
    Worksheet& hoja1 = *book->sheets[0];
    Worksheet& hoja2 = *book->sheets[1];
    EXPECT_EQ(names(*book), (QStringList{u"Hoja1"_s, u"Hoja2"_s, u"Hoja3"_s}));

    using R = SheetNameRefusal;
    EXPECT_EQ(book->rename(hoja2, u"Cobros"_s), R::None);
    EXPECT_EQ(book->rename(hoja1, u"COBROS"_s), R::Taken);
    EXPECT_EQ(book->rename(hoja1, u"hoja3"_s), R::Taken);
    EXPECT_EQ(hoja1.name, u"Hoja1"_s) << "a refused name leaves the name as it was";
    EXPECT_EQ(book->rename(hoja2, u"COBROS"_s), R::None) << "its own name in capitals";
    EXPECT_EQ(book->rename(hoja1, u"hoja2"_s), R::None) << "a name freed by a rename";
    EXPECT_EQ(book->rename(hoja1, u""_s), R::Empty);

    // "Hoja4" is free; "Hoja5" is taken, so the next one is "Hoja6".
    EXPECT_EQ(book->rename(*book->sheets[2], u"HOJA5"_s), R::None);
    EXPECT_EQ(book->addSheet(3)->name, u"Hoja4"_s);
    EXPECT_EQ(book->addSheet(0)->name, u"Hoja6"_s);
    EXPECT_EQ(names(*book), (QStringList{u"Hoja6"_s, u"hoja2"_s, u"COBROS"_s, u"HOJA5"_s, u"Hoja4"_s}));
    for (const QString& name : names(*book)) {
        EXPECT_EQ(book->names.count(name.toUpper()), 1) << name.toStdString();
    }
    EXPECT_EQ(book->names.count(u"Hoja1"_s), 0);
    EXPECT_EQ(book->names.count(u"Cobros"_s), 1);
    EXPECT_EQ(book->indexOf(&hoja1), 1);
    EXPECT_EQ(book->indexOf(book->sheets.back().get()), 4);
    EXPECT_EQ(book->indexOf(nullptr), std::nullopt);
}
