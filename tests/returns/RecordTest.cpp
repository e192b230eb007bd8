/*
 * Checks how fixed-width return records are read from raw lines, and how their bytes become
 * Unicode text. Most record tests set a few fields on a builder, turn it into a complete line and
 * pass that line to the readers, so expected values also depend on the builder's defaults. The
 * readers cut fields out by position, counted from 1, then trim, join or convert them; the
 * workbook and the receipt have separate rules for accounts, reasons and amounts. The decoding
 * tests stand apart from the records and cover both the form that returns a new text and the one
 * that fills a text passed in.
 */
#include "tests/support/RecordBuilder.h"

#include "returns/Norma.h"
#include "returns/Record.h"
#include "returns/Windows1252.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

using namespace Qt::Literals::StringLiterals;

using namespace returns;

// Characters three and four alone decide: 95 gives "58" and 90 gives "19", whatever stands before
// or after them. "51 95" is refused because those two characters are " 9", so nothing is trimmed
// or searched for.
TEST(Recognition, TellsTheNormFromCharactersThreeAndFour)
{
    struct Case
    {
        const char* line;
        const char* norma; // nullptr: refused
    };
    const Case cases[] = {
        {"5195xxxx", "58"},    {"5190xxxx", "19"}, {"XX95", "58"},   {"  90", "19"}, {"0190", "19"},
        {"5180xxxx", nullptr}, {"5109", nullptr},  {"519", nullptr}, {"", nullptr},  {"51 95", nullptr},
    };
    for (const Case& c : cases) {
        const auto norma = recogniseNorma(c.line);
        if (c.norma) {
            // The assertion leaves the test on an empty result, so the dereference below is
            // reached only with a value.
            ASSERT_TRUE(norma) << c.line;
            EXPECT_EQ(*norma, c.norma) << c.line;
        } else {
            EXPECT_FALSE(norma) << c.line;
        }
    }
}

TEST(Record, KindIsTheExactCodeOfTheFirstTwoBytes)
{
    EXPECT_EQ(recordKind("5190"), RecordKind::Presentador);
    EXPECT_EQ(recordKind("5380"), RecordKind::Ordenante);
    EXPECT_EQ(recordKind("56"), RecordKind::Devolucion);
    // Nothing is trimmed before the comparison: " 56" is judged by its first two bytes, " 5", and
    // "5 6" by "5 ".
    for (const char* other : {"58", "59", "5", "", " 56", "5 6", "AB"}) {
        EXPECT_EQ(recordKind(other), RecordKind::Otro) << other;
    }
}

TEST(Record, FieldsOfAShortLineHoldWhatTheLineReaches)
{
    // 4 + 12 + 3 characters make 19, so the reference, which starts at position 17, has only its
    // first three. A field that starts beyond the end reads as empty instead of failing.
    const std::string line = "5680" + std::string(12, ' ') + "REF"; // ends at position 19
    EXPECT_EQ(field(line, pos::CodigoReferencia), "REF");
    EXPECT_EQ(field(line, pos::NombreTitular), "");
    EXPECT_EQ(field("", pos::TipoRegistro), "");
    EXPECT_EQ(field("5", pos::TipoRegistro), "5");
}

TEST(Record, TrimmingRemovesOuterSpacesOnly)
{
    EXPECT_EQ(trimmed("  GARCIA  LOPEZ  "), "GARCIA  LOPEZ");
    // Tabs count as content, not as blanks to strip.
    EXPECT_EQ(trimmed("\tA\t"), "\tA\t");
    EXPECT_EQ(trimmed("     "), "");
    EXPECT_EQ(trimmed(""), "");
}

TEST(Record, ReturnedItemFieldsLieAtTheirPositions)
{
    Devolucion d;
    d.referencia = "  REF 12    ";
    d.titular = "  PEREZ  ANA";
    // The twenty characters split 4, 4, 2 and 10 wide: "0049", " 150", "00" and " 1 234567 ".
    // Spaces inside a group survive trimming, as in "1 234567".
    d.cuenta = "0049 15000 1 234567 ";
    d.referenciaInterna = " INT 1";
    d.concepto = " CUOTA  ";
    const std::string line = d;
    EXPECT_EQ(field(line, pos::CodigoReferencia), "  REF 12    ");
    EXPECT_EQ(trimmedField(line, pos::CodigoReferencia), "REF 12");
    EXPECT_EQ(trimmedField(line, pos::NombreTitular), "PEREZ  ANA");
    // The return code, the reason and the due date were not set above, so these values are the
    // builder's defaults. Other tests rely on them too when they cut a default record short.
    EXPECT_EQ(field(line, pos::CodigoDevolucion), "000001");
    EXPECT_EQ(trimmedField(line, pos::ReferenciaInterna), "INT 1");
    EXPECT_EQ(trimmedField(line, pos::Concepto), "CUOTA");
    EXPECT_EQ(field(line, pos::MotivoDevolucion), "2");
    EXPECT_EQ(field(line, pos::FechaVto), "150105");
    // The workbook trims every account group; the receipt keeps them as they stand.
    EXPECT_EQ(cuentaLibro(line), "0049-150-00-1 234567");
    // The separator is a dash with two spaces on either side; the third space after the dash is
    // the first character of " 150".
    EXPECT_EQ(entidadOficinaRecibo(line), "0049  -   150");
    EXPECT_EQ(field(line, pos::NumeroCuenta), " 1 234567 ");
}

TEST(Record, HeaderFields)
{
    const std::string p = presentador("19", "311204", " 12 ");
    EXPECT_EQ(fechaCabecera(p), "31/12/2004");
    EXPECT_EQ(field(p, pos::OficinaCabecera), " 12 ");
    // The date is only rearranged, with "20" put before the two-digit year. No calendar check is
    // made, so month 13 passes through, and a line without a date still yields the separators and
    // the century.
    EXPECT_EQ(fechaCabecera(presentador("19", "991399")), "99/13/2099");
    EXPECT_EQ(fechaCabecera("51"), "//20");

    const std::string o = ordenante("  CLUB  DEPORTIVO  ", "21000418450200051332");
    EXPECT_EQ(trimmedField(o, pos::NombreOrdenante), "CLUB  DEPORTIVO");
    EXPECT_EQ(field(o, pos::CuentaOrdenante), "21000418450200051332");
    // The name ends at position 68 whatever follows.
    const std::string longName = RecordBuilder("53").at(29, std::string(40, 'N') + "XYZ");
    EXPECT_EQ(trimmedField(longName, pos::NombreOrdenante), std::string(40, 'N'));
}

TEST(Record, ReasonTableWithBothWordings)
{
    struct Case
    {
        std::string code;
        const char* libro;
        const char* recibo;
    };
    const Case cases[] = {
        {"1", "Incorriente", "INCORRIENTE"},
        {"2", "No Domiciliado", "NO DOMICILIADO"},
        {"3", "Entidad-Oficina inexistente", "ENTIDAD-OFICINA INEXISTENTE"},
        {"4", "Aplicacion R.D.338/90 NIF", "APLICACION R.D.338/90 NIF"},
        {"0", "Desconocido", "DESCONOCIDO"},
        {"5", "Desconocido", "DESCONOCIDO"},
        {"a", "Desconocido", "DESCONOCIDO"},
        {" ", "Desconocido", "DESCONOCIDO"},
    };
    for (const Case& c : cases) {
        Devolucion d;
        d.motivo = c.code;
        // The wordings are C strings, so their text has to be compared; EXPECT_EQ would compare
        // the pointers.
        EXPECT_STREQ(motivoLibro(d.str()), c.libro) << c.code;
        EXPECT_STREQ(motivoRecibo(d.str()), c.recibo) << c.code;
    }
    // A record that ends before the reason code.
    const std::string cut = Devolucion().str().substr(0, 100);
    EXPECT_STREQ(motivoLibro(cut), "Desconocido");
    EXPECT_STREQ(motivoRecibo(cut), "DESCONOCIDO");
    EXPECT_EQ(field(cut, pos::CodigoDevolucion), "00");
    EXPECT_EQ(field(cut, pos::Concepto), "");
}

TEST(Record, DueDateGroupsAreTrimmedAndJoined)
{
    Devolucion d;
    // Each two-character group is trimmed alone: " 1 2 3" splits into " 1", " 2" and " 3". The
    // slashes stay even when all the groups are blank.
    for (const auto& [raw, shown] : std::vector<std::pair<std::string, std::string>>{
             {"150105", "15/01/05"}, {" 1 2 3", "1/2/3"}, {"      ", "//"}}) {
        d.fechaVto = raw;
        EXPECT_EQ(fechaVto(d.str()), shown) << raw;
    }
    EXPECT_EQ(fechaVto(d.str().substr(0, 157)), "//");
}

TEST(Record, AmountsForTheWorkbook)
{
    struct Case
    {
        std::string importe;
        // Text and cents are expected separately, because an amount can be shown and still have no
        // numeric value.
        std::optional<std::string> text;
        std::optional<std::int64_t> cents;
    };
    // The first eight characters are the whole part and the last two the decimals. "   123  45"
    // gives "123" and "45"; "       1 5" gives "1" and "5", hence 1.5 or 150 cents. A whole part
    // that is blank or not all digits, such as "00001A23", refuses both results, while bad
    // decimals refuse only the cents.
    const Case cases[] = {
        {"0000012345", "123,45", 12345},
        {"0000000005", "0,05", 5},
        {"0000000000", "0,00", 0},
        {"9999999999", "99999999,99", 9999999999},
        {"   123  45", "123,45", 12345}, // both parts trimmed on their own
        {"       1 5", "1,5", 150},      // "1,5" read as a decimal number
        {"          ", std::nullopt, std::nullopt},
        {"00001A2345", std::nullopt, std::nullopt},
        {"00000123AB", "123,AB", std::nullopt}, // shown as sent, counted nowhere
        {"00000001AB", "1,AB", std::nullopt},
        {"00000001 A", "1,A", std::nullopt},
        {"-000012345", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        Devolucion d;
        d.importe = c.importe;
        EXPECT_EQ(importeTextoLibro(d.str()), c.text) << c.importe;
        EXPECT_EQ(importeCentimosLibro(d.str()), c.cents) << c.importe;
    }
    EXPECT_EQ(importeTextoLibro(Devolucion().str().substr(0, 80)), std::nullopt);
}

TEST(Record, AmountsForTheReceipt)
{
    struct Case
    {
        std::string importe;
        std::optional<std::int64_t> cents;
    };
    // Here the field is read as one number of cents. Leading blanks are accepted, but a blank
    // between digits refuses the amount, whereas the workbook rule would split "00000123 5" into
    // "123" and "5".
    const Case cases[] = {
        {"0000012345", 12345},        {"0012345678", 12345678},     {"0000000000", 0},
        {"     12345", 12345},        {"          ", std::nullopt}, {"00001A2345", std::nullopt},
        {"00000123 5", std::nullopt},
    };
    for (const Case& c : cases) {
        Devolucion d;
        d.importe = c.importe;
        EXPECT_EQ(importeCentimosRecibo(d.str()), c.cents) << c.importe;
    }
    // A line that ends inside the amount is cut short.
    EXPECT_EQ(importeCentimosRecibo(Devolucion().str().substr(0, 97)), std::nullopt);
    // Position 98 is the last digit of the amount. One character less leaves "000001234", all
    // digits, which would pass for a tenth of the real amount if the length were not checked.
    EXPECT_EQ(importeCentimosRecibo(Devolucion().str().substr(0, 98)), 12345);
}

TEST(Windows1252, DecodesEveryByte)
{
    // The literal is split after \xD1 because a hex escape takes in every hex digit that follows,
    // and the E would become part of it.
    EXPECT_EQ(fromWindows1252("NU\xD1"
                              "EZ \x80 \xE1\xFC"),
              QStringLiteral(u"NUÑEZ € áü"));
    EXPECT_EQ(fromWindows1252("\x93q\x94"), QStringLiteral(u"\u201Cq\u201D"));
    // The explicit length keeps the zero byte and the B; built from a plain C string, the text
    // would stop at "A".
    const std::string withNul("A\0B", 3);
    EXPECT_EQ(fromWindows1252(withNul).size(), 3);
    // Windows-1252 assigns no character to 0x81, and the decoder passes it on as the code point of
    // the same value.
    EXPECT_EQ(fromWindows1252("\x81").at(0).unicode(), 0x81);
}

// Every byte at every place of texts of every length up to 40, so that it
// falls in a group of eight or in the bytes left over: each decodes as it
// does alone.
TEST(Windows1252, DecodesEveryByteWhereverItStands)
{
    QString text;
    for (std::size_t length = 1; length <= 40; ++length) {
        for (std::size_t at = 0; at < length; ++at) {
            for (int b = 0; b < 256; ++b) {
                std::string bytes(length, 'a');
                bytes[at] = char(b);
                fromWindows1252(bytes, text);
                // The size is asserted first because the lookup below needs a valid index.
                ASSERT_EQ(text.size(), qsizetype(length));
                ASSERT_EQ(text.at(qsizetype(at)), fromWindows1252(std::string(1, char(b))).at(0))
                    << length << " " << at << " " << b;
                // Counting the filler letters shows that the neighbours came through intact. At
                // length 3 there are two, or three when the tested byte is itself 'a'.
                ASSERT_EQ(text.count(u'a'), qsizetype(length - 1) + (b == 'a' ? 1 : 0))
                    << length << " " << at << " " << b;
            }
        }
    }
}

// Decoding text after text into one reused text: each comes out whole, a
// shorter one after a longer one included, and the copies taken of the
// earlier ones keep what they held.
TEST(Windows1252, DecodesIntoAReusedText)
{
    // The parentheses mark the two adjacent pieces as one element, not two with a comma forgotten
    // between them.
    const char* const bytes[] = {("NU\xD1"
                                  "EZ"),
                                 "A", "", "CUOTA \x80 MENSUAL", "0,05"};
    const QString expected[] = {u"NUÑEZ"_s, u"A"_s, u""_s, u"CUOTA € MENSUAL"_s, u"0,05"_s};
    QString text;
    std::vector<QString> kept;
    for (std::size_t i = 0; i < std::size(bytes); ++i) {
        fromWindows1252(bytes[i], text);
        EXPECT_EQ(text, expected[i]) << i;
        // QString copies share their buffer until one is changed, so the next decoding must not
        // write into storage that a kept copy still uses.
        kept.push_back(text);
    }
    // The copies are compared again only after all the decoding is done, since a later pass is
    // what could overwrite an earlier one.
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i], expected[i]) << i;
    }
}
