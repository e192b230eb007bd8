// The flat SEPA returns and rejections files: recognition, the items and
// ordering parties read from them, and the general total that closes them.
#include "tests/support/FlatSepaFile.h"
#include "tests/support/RecordingMessages.h"

#include "returns/Devolucion.h"
#include "returns/FlatSepa.h"
#include "returns/Norma.h"
#include "returns/OpenFiles.h"
#include "returns/ReturnsFile.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using returns::ReadEnd;

namespace {

// What a reader handed on: one line per event, and the items themselves.
struct Recorded final : returns::ItemSink
{
    // The test compares what is recorded here as plain text, so a party told twice, or told in the
    // wrong place, shows up as an extra or misplaced line. An empty oficina still prints its
    // brackets, as in "presentador 10/03/2026 []".
    bool presentador(const returns::Presentador& p) override
    {
        events << u"presentador %1 [%2]"_s.arg(p.fecha, p.oficina);
        return true;
    }
    bool ordenante(const returns::Ordenante& o) override
    {
        // The number goes in with its own arg() call, and the two texts then go in together. In
        // that form Qt replaces %2 and %3 in one pass, so a percent sign inside a name is not
        // taken for a place marker.
        events << u"ordenante %1 %2 %3"_s.arg(o.numero).arg(o.nombre, o.cuenta.entidad + u'|' + o.cuenta.oficina + u'|'
                                                                          + o.cuenta.dc + u'|' + o.cuenta.numeroCuenta);
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot be
        // used in a function that returns bool.
        EXPECT_FALSE(o.ultimoBloque) << "a later block of a creditor may come back to it";
        return true;
    }
    bool devolucion(const returns::Devolucion& d) override
    {
        events << u"devolucion "_s + d.codigoReferencia;
        // A copy is kept, since d is only a reference to an item the reader owns and may write
        // over for the next debit.
        items.push_back(d);
        return true;
    }
    QStringList events;
    std::vector<returns::Devolucion> items;
};

class FlatSepaTest : public ::testing::Test
{
protected:
    // A fatal failure here makes gtest skip the test body, so no test goes on to write files into
    // a directory that was not created.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Runs also when an ASSERT has left the test early, and before the fixture's members are
    // destroyed, so the files are closed before QTemporaryDir deletes them. sNorma outlives each
    // test, and clearing it keeps one test's norm from reaching the next.
    void TearDown() override
    {
        returns::openfiles::closeAll();
        sNorma.clear();
    }

    // What one call to read() brings back. A file refused when opened leaves end at its initial
    // EndOfFile and the sink empty, so a test for a refusal has to look at shown and not at end.
    struct Read
    {
        std::vector<RecordingMessages::Shown> shown; // refusals when opened
        ReadEnd end = ReadEnd::EndOfFile;
        Recorded sink;
    };
    // Writes the lines to a new file, opens it as a returns file and, if that succeeds, runs all
    // its items into the sink. The file goes through the disk so that line ends reach the reader
    // exactly as given.
    Read read(const std::vector<std::string>& lines, std::string_view lineEnd = "\r\n")
    {
        Read r;
        // Counting up gives each read in a test its own path (DEVOL1.TXT, DEVOL2.TXT and so on),
        // so no read meets a file left by an earlier one.
        const QString path = dir.filePath(u"DEVOL%1.TXT"_s.arg(++files));
        EXPECT_TRUE(writeReturnsFile(path.toStdString(), lines, lineEnd));
        RecordingMessages messages;
        NoEventPump pump;
        std::optional<returns::OpenedReturns> file = returns::openReturnsFile(path, messages);
        // Taken before the items are read, so it holds only what opening the file showed.
        r.shown = messages.shown;
        if (file) {
            r.end = returns::forEachItem(*file, pump, r.sink);
        }
        returns::openfiles::closeAll();
        return r;
    }

    QTemporaryDir dir;
    int files = 0;
};

TEST_F(FlatSepaTest, RecognisesTheThreeNormsOfBothKinds)
{
    struct Case
    {
        std::string first;
        bool accepted;
    };
    // The first line is made of the kind (1 rejections, 2 returns), the record type, five digits
    // of version and a three digit number: "2119143001" is 2, 1, 19143, 001.
    const Case cases[] = {
        {"2119143001", true},  {"2119154001", true}, {"2119445001", true},  {"1119143001", true},
        {"1119154001", true},  {"1119445001", true}, {"2119142001", false}, // no such version
        {"2219143002", false},                                              // a creditor header is no first line
        {"3119143001", false}, {"21191", false},                            // cut inside the version
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(returns::plano::esFicheroPlano(c.first), c.accepted);
    }
    const Read r = read(dosAcreedores('1', "19445").lines());
    EXPECT_TRUE(r.shown.empty());
    EXPECT_EQ(sNorma, returns::kNormaSepaPlano);
    EXPECT_TRUE(returns::llevaFechaVto());
    // A value that opening a flat file would replace, so the last check can tell that a refused
    // file leaves the current norm as it was.
    sNorma = "19";
    const Read refused = read({RecordBuilder("2119142001").width(600)});
    EXPECT_EQ(refused.shown, (std::vector<RecordingMessages::Shown>{
                                 {u"El fichero no tiene el formato correcto"_s, MessageIcon::Information}}));
    EXPECT_EQ(sNorma, "19");
}

TEST_F(FlatSepaTest, ReturnsFileGivesEveryFieldAndOneNumberPerCreditor)
{
    const Read r = read(dosAcreedores().lines());
    // Fatal, like the size check further down, because the items are then read by index and a
    // short list would be read past its end.
    ASSERT_EQ(r.end, ReadEnd::EndOfFile);
    EXPECT_EQ(r.sink.events, (QStringList{
                                 u"presentador 10/03/2026 []"_s,
                                 u"ordenante 1 CERÁMICAS ÑANDÚ S.L. 2100|0418|45|0200051332"_s,
                                 u"devolucion E2E-2026-000001"_s,
                                 u"devolucion E2E-2026-000002"_s,
                                 u"ordenante 1 CERÁMICAS ÑANDÚ S.L. 2100|0418|45|0200051332"_s,
                                 u"devolucion E2E-2026-000003"_s,
                                 u"ordenante 2 GIMNASIO ÁGUILA |||FR7630006000011234567890189"_s,
                                 u"devolucion E2E-B-1"_s,
                             }));
    ASSERT_EQ(r.sink.items.size(), 4u);
    const returns::Devolucion& d = r.sink.items[0];
    EXPECT_EQ(d.codigoReferencia, u"E2E-2026-000001"_s);
    EXPECT_EQ(d.referenciaRecibo, u"E2E-2026-000001"_s);
    EXPECT_EQ(d.nombreTitular, u"GARCÍA LÓPEZ, MARÍA"_s);
    EXPECT_EQ(d.importe, u"123,45"_s);
    EXPECT_EQ(d.centimos, 12345);
    EXPECT_EQ(d.centimosRecibo, 12345);
    EXPECT_EQ(d.motivoLibro, u"Saldo insuficiente"_s);
    EXPECT_EQ(d.motivoRecibo, u"SALDO INSUFICIENTE"_s);
    EXPECT_EQ(d.codigoDevolucion, u"AM04"_s);
    EXPECT_EQ(d.codigoMotivo, u"AM04"_s);
    EXPECT_EQ(d.cuentaCorriente, u"ES9121000418450200051332"_s);
    // The boxes are the Spanish IBAN without its first four characters, cut 4, 4, 2 and 10 long:
    // ES91 2100 0418 45 0200051332.
    EXPECT_EQ(d.cuenta.entidad + u'|' + d.cuenta.oficina + u'|' + d.cuenta.dc + u'|' + d.cuenta.numeroCuenta,
              u"2100|0418|45|0200051332"_s);
    EXPECT_FALSE(d.cuenta.entera);
    EXPECT_EQ(d.referenciaInterna, u"MANDATO-000001"_s);
    EXPECT_EQ(d.concepto, u"CUOTA SOCIO MARZO 2026"_s);
    EXPECT_EQ(d.fechaVto, u"02/03/26"_s);
    EXPECT_EQ(d.moneda, u"EUR"_s);
    EXPECT_TRUE(d.dentroDeCasillas);
    // A foreign IBAN stays whole, an unknown reason is unknown, and amounts
    // keep their cents whatever their size.
    const returns::Devolucion& e = r.sink.items[1];
    EXPECT_TRUE(e.cuenta.entera);
    EXPECT_EQ(e.cuenta.numeroCuenta, u"DE89370400440532013000"_s);
    EXPECT_EQ(e.importe, u"0,05"_s);
    EXPECT_EQ(e.motivoLibro, u"Desconocido"_s);
    EXPECT_EQ(e.motivoRecibo, u"DESCONOCIDO"_s);
    // This debit stands under the same creditor as the first, yet has another due date: in a
    // returns file the date belongs to the debit, not to the creditor.
    EXPECT_EQ(e.fechaVto, u"15/02/26"_s);
    EXPECT_EQ(r.sink.items[3].importe, u"1000000,00"_s);
    EXPECT_EQ(r.sink.items[3].centimos, 100000000);
}

TEST_F(FlatSepaTest, LineEndsAndStrippedTrailingBlanksReadTheSame)
{
    // The CR LF reading is the yardstick for the others, so it must itself be complete before
    // anything is compared with it.
    const Read crlf = read(dosAcreedores().lines());
    ASSERT_EQ(crlf.end, ReadEnd::EndOfFile);
    struct Case
    {
        const char* name;
        std::vector<std::string> lines;
        std::string_view lineEnd;
    };
    const Case cases[] = {
        {"LF", dosAcreedores().lines(), "\n"},
        {"CR", dosAcreedores().lines(), "\r"},
        {"stripped, CR LF", sinBlancosFinales(dosAcreedores().lines()), "\r\n"},
        {"stripped, LF", sinBlancosFinales(dosAcreedores().lines()), "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Read r = read(c.lines, c.lineEnd);
        EXPECT_EQ(r.end, ReadEnd::EndOfFile);
        EXPECT_EQ(r.sink.events, crlf.sink.events);
        ASSERT_EQ(r.sink.items.size(), crlf.sink.items.size());
        // The events carry only parties and reference codes, so the other texts are compared here,
        // where a field read from a shortened line could go wrong unnoticed.
        for (std::size_t i = 0; i < r.sink.items.size(); ++i) {
            EXPECT_EQ(r.sink.items[i].nombreTitular, crlf.sink.items[i].nombreTitular);
            EXPECT_EQ(r.sink.items[i].concepto, crlf.sink.items[i].concepto);
            EXPECT_EQ(r.sink.items[i].fechaVto, crlf.sink.items[i].fechaVto);
        }
    }
}

TEST_F(FlatSepaTest, RejectionsFileTakesTheDueDateFromItsCreditorHeader)
{
    for (const std::string version : {"19143", "19154", "19445"}) {
        SCOPED_TRACE(version);
        FicheroPlano f('1', version);
        // The same creditor twice, differing only in the date of its header: a reader that kept
        // the first date would give 20/03/26 to R2 as well.
        f.acreedor("ES26000S0793481C", "CERAMICAS", "ES7921000418450200051332", "20260320")
            .adeudo({.referencia = "R1", .motivo = "AC01"})
            .acreedor("ES26000S0793481C", "CERAMICAS", "ES7921000418450200051332", "20260405")
            .adeudo({.referencia = "R2", .motivo = "MS02"});
        // A returns file's records in a rejections file are left alone.
        f.linea(AdeudoPlano{.referencia = "OTRA-CLASE"}.str('2', version));
        const Read r = read(f.lines());
        ASSERT_EQ(r.end, ReadEnd::EndOfFile);
        ASSERT_EQ(r.sink.items.size(), 2u);
        EXPECT_EQ(r.sink.items[0].fechaVto, u"20/03/26"_s);
        EXPECT_EQ(r.sink.items[1].fechaVto, u"05/04/26"_s);
        EXPECT_EQ(r.sink.items[1].motivoLibro, u"Rechazado por el deudor"_s);
    }
}

// The general total closes the file: without it, or when it disagrees with
// the debits read, the file is refused after its items were handed on.
TEST_F(FlatSepaTest, AFileNotClosedByItsGeneralTotalIsOfTheWrongFormat)
{
    // A general total record: the sum in cents from position 3 in 17 digits, then the number of
    // debits from position 20 in 8. The four debits make 12345 + 5 + 700 + 100000000 = 100013050
    // cents.
    const auto conTotal = [](std::int64_t importes, std::int64_t adeudos) {
        return RecordBuilder("99").at(3, ceros(importes, 17)).at(20, ceros(adeudos, 8)).width(600).str();
    };
    std::vector<std::string> masTarde = dosAcreedores().lines();
    masTarde.push_back(AdeudoPlano{}.str());
    FicheroPlano sinAcreedor;
    sinAcreedor.adeudo({});
    std::vector<std::string> letras = dosAcreedores().lines();
    letras[2] = RecordBuilder(letras[2]).at(89, "0000001234X").str();
    std::vector<std::string> dosTotales = dosAcreedores().lines();
    // The last line is the general total, so this repeats a total that agrees with the debits;
    // only its being there twice is wrong.
    dosTotales.push_back(dosTotales.back());
    struct Case
    {
        const char* name;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"no general total (a cut file)", dosAcreedores().lines(true)},
        {"one debit more than read", dosAcreedores().lines(false, 1)},
        {"one debit fewer than read", dosAcreedores().lines(false, -1)},
        {"another total amount",
         [&] {
             std::vector<std::string> l = dosAcreedores().lines(true);
             // One cent too many with the right count of 4, so the amount alone has to cause the
             // refusal.
             l.push_back(conTotal(12345 + 5 + 700 + 100000000 + 1, 4));
             return l;
         }()},
        {"a total that is no number",
         [&] {
             std::vector<std::string> l = dosAcreedores().lines(true);
             l.push_back(RecordBuilder("99").at(3, "ABC").width(600));
             return l;
         }()},
        {"a debit after the general total", masTarde},
        {"a second general total", dosTotales},
        {"a debit before any creditor", sinAcreedor.lines()},
        {"an amount that is no number", letras},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Read r = read(c.lines);
        // Opening shows nothing in any of these cases: the fault is found only while the items are
        // read, and comes back as the end of the run.
        EXPECT_TRUE(r.shown.empty());
        EXPECT_EQ(r.end, ReadEnd::FormatError);
    }
    // The same total written by hand is accepted: the cases above differ in it alone.
    std::vector<std::string> l = dosAcreedores().lines(true);
    l.push_back(conTotal(12345 + 5 + 700 + 100000000, 4));
    EXPECT_EQ(read(l).end, ReadEnd::EndOfFile);
}

TEST_F(FlatSepaTest, OtherRecordsAndOptionalDebitRecordsAreLeftAlone)
{
    FicheroPlano f;
    f.acreedor("ES26000S0793481C", "CERAMICAS", "ES7921000418450200051332").adeudo({.referencia = "R1"});
    // It starts with the same kind and version as the file, but its number is 004. Taken for a
    // debit, it would give a second item and upset the count in the general total.
    f.linea(RecordBuilder("2319143004").at(11, "OPCIONAL").width(600));
    f.linea(RecordBuilder("88").width(600));
    f.linea("");
    const Read r = read(f.lines());
    EXPECT_EQ(r.end, ReadEnd::EndOfFile);
    ASSERT_EQ(r.sink.items.size(), 1u);
    EXPECT_EQ(r.sink.items[0].codigoReferencia, u"R1"_s);
}

// The committed sample files (also the fuzzer's seeds) read as the built ones.
TEST_F(FlatSepaTest, SampleFilesReadAsTheFilesTheyWereWrittenFrom)
{
    // The file without a total still gives its four items, as the size check below asks of all
    // three: items are handed on as they are read, before the end is judged.
    const std::pair<const char*, ReadEnd> cases[] = {
        {"devoluciones.txt", ReadEnd::EndOfFile},
        {"rechazos_b2b.txt", ReadEnd::EndOfFile},
        {"sin_total.txt", ReadEnd::FormatError},
    };
    for (const auto& [name, end] : cases) {
        SCOPED_TRACE(name);
        RecordingMessages messages;
        NoEventPump pump;
        Recorded sink;
        // Built from the source directory set at compile time, so the samples are found whatever
        // directory the tests run from.
        const QString path = QString::fromUtf8(TOLVAN_SOURCE_DIR "/tests/returns/plano/") + QString::fromUtf8(name);
        std::optional<returns::OpenedReturns> file = returns::openReturnsFile(path, messages);
        // Checked before the file is dereferenced below; if it fails, the whole test ends and
        // TearDown closes what is open.
        ASSERT_TRUE(file.has_value());
        EXPECT_EQ(returns::forEachItem(*file, pump, sink), end);
        EXPECT_EQ(sink.items.size(), 4u);
        returns::openfiles::closeAll();
    }
}

} // namespace
