// The SEPA returns file: recognition among the other returns files, the
// returned items read from a payment status report, and how a report that
// breaks on the way ends.
#include "tests/support/Fixtures.h"
#include "tests/support/RecordingMessages.h"

#include "core/Messages.h"
#include "returns/Norma.h"
#include "returns/OpenFiles.h"
#include "returns/Pain002.h"
#include "returns/ReturnsFile.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

using namespace returns;
using namespace Qt::Literals::StringLiterals;

namespace {

// The path comes back as a std::string because both users want it that way: read() opens it and
// contents() loads its bytes.
std::string fixture(const char* name)
{
    return sepaFixture(name).toStdString();
}

std::string contents(const std::string& path)
{
    // Binary mode keeps line ends and encoded bytes as they are on disk, which matters where tests
    // cut the result at a byte position. A path that cannot be opened gives an empty string, not
    // an error, so a missing fixture shows up as a failed expectation in the test that uses it.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A small report: the root element with the namespace given, then `body`.
std::string report(const std::string& body, const std::string& ns = "urn:iso:std:iso:20022:tech:xsd:pain.002.001.03")
{
    // The namespace is the default one of the root, so elements of `body` belong to it without a
    // prefix. Tests edit this text by searching it: "UTF-8" must occur first in the declaration,
    // and "<Document" must stay findable, as callers replace the encoding, erase the declaration
    // or insert a DTD before the root.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document xmlns=\"" + ns + "\"><CstmrPmtStsRpt>" + body
           + "</CstmrPmtStsRpt></Document>\n";
}

// Each call makes a batch of its own with a single transaction in it. Status and reference are
// pasted in without escaping, which lets a test pass an entity such as &nada; or a raw byte
// through to the parser.
std::string transaction(const std::string& status, const std::string& reference = "E2E-1")
{
    return "<OrgnlPmtInfAndSts><TxInfAndSts><OrgnlEndToEndId>" + reference + "</OrgnlEndToEndId><TxSts>" + status
           + "</TxSts><OrgnlTxRef><Amt><InstdAmt Ccy=\"EUR\">1.00</InstdAmt></Amt><Cdtr><Nm>A</Nm></Cdtr>"
             "</OrgnlTxRef></TxInfAndSts></OrgnlPmtInfAndSts>";
}

// Fixture for tests that write a report to a temporary directory, open it through openReturnsFile
// and read its items. sNorma and the table of open files are shared state outside the object, so
// SetUp and TearDown bring both back to a known state around each test.
class Pain002Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal assertion, since without the directory write() would have nowhere to put its
        // files and each later failure would be misleading.
        ASSERT_TRUE(m_dir.isValid());
        // A known value before opening: a refused file must leave it at "19", while an accepted
        // one may change it, for example to "SEPA" or "58".
        sNorma = "19";
    }
    void TearDown() override
    {
        // Tests that open a file themselves, or that leave early on a failed ASSERT, can still
        // have an entry in the table. Closing happens here, before the fixture's members are
        // destroyed, so the files are no longer held when m_dir deletes its directory.
        openfiles::closeAll();
        sNorma.clear();
    }

    // Gives the path of a new file holding exactly `bytes`. The counter is raised before use, so
    // successive calls in one test give f1.xml, f2.xml and so on, and no case overwrites the file
    // of another.
    std::string write(const std::string& bytes)
    {
        const std::string p = m_dir.filePath(u"f%1.xml"_s.arg(++m_files)).toStdString();
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the caller gets the path and opens the file. Binary mode stops the platform from
        // changing line ends, which would break the UTF-16 cases and those that count bytes.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }

    // Opens the file as a run does and reads every returned item of it.
    struct Read
    {
        bool opened = false;
        bool sepa = false;
        std::vector<sepa::Devolucion> items;
        // Keeps this default when no items were read, so it says nothing about a refused file or a
        // line file. Tests check `sepa` or `opened` before they rely on it.
        ReadEnd end = ReadEnd::EndOfFile;
        std::vector<RecordingMessages::Shown> shown;
    };
    // Runs the two steps in their order: opening, which recognises the format and sets sNorma,
    // then reading the items if the file is a SEPA report. A file recognised by its first line is
    // opened but not read further. The result holds copies, so it stays usable after the file is
    // closed.
    Read read(const std::string& path)
    {
        Read r;
        RecordingMessages messages;
        NoEventPump pump;
        std::optional<OpenedReturns> file = openReturnsFile(QString::fromStdString(path), messages);
        // Taken before reading starts, so it holds what opening showed; a failure while reading is
        // reported through `end`.
        r.shown = messages.shown;
        r.opened = file.has_value();
        if (file) {
            r.sepa = file->sepa;
            if (file->sepa) {
                // The callback keeps a copy of each item and returns true each time, so the end
                // recorded comes from the file and not from the caller stopping. Items stay in
                // `r.items` even if the end turns out to be an error.
                r.end = forEachSepaItem(*file, pump, [&r](const sepa::Devolucion& item) {
                    r.items.push_back(item);
                    return true;
                });
            }
        }
        // Clears the table after each file, so a test that calls read() in a loop begins every
        // case with no file left open by the one before.
        openfiles::closeAll();
        return r;
    }

    // Deletes the directory and the files written in it when the test object is destroyed.
    QTemporaryDir m_dir;
    int m_files = 0;
};

TEST_F(Pain002Test, ReadsEveryReturnedItemOfTheReportWithItsFields)
{
    // The expected texts below are tied to the fixture devoluciones.xml, which the test of broken
    // reports also cuts at fixed places. Changing the fixture means checking both tests.
    const Read r = read(fixture("devoluciones.xml"));
    // Both flags are fatal here, because the items are indexed below and would not exist for a
    // refused file.
    ASSERT_TRUE(r.opened && r.sepa);
    EXPECT_EQ(sNorma, "SEPA");
    EXPECT_EQ(r.end, ReadEnd::EndOfFile);
    EXPECT_TRUE(r.shown.empty());
    // The accepted transaction is not a return.
    ASSERT_EQ(r.items.size(), 5u);

    // Indexes count returned transactions and not positions in the report, since accepted ones
    // leave no gap in the list.
    const sepa::Devolucion& first = r.items[0];
    EXPECT_EQ(first.codigoReferencia, u"E2E-CERAMICAS-2026-03-000000000001"_s);
    EXPECT_EQ(first.nombreTitular, u"José Muñoz Peña"_s);
    EXPECT_EQ(first.importe, u"123.45"_s);
    EXPECT_EQ(first.moneda, u"EUR"_s);
    EXPECT_EQ(first.codigoDevolucion, u"AM04"_s);
    EXPECT_EQ(first.cuentaCorriente, u"ES9121000418450200051332"_s);
    EXPECT_EQ(first.referenciaInterna, u"MND-0001"_s);
    EXPECT_EQ(first.concepto, u"Cuota marzo Recibo 3/12 de 10 €"_s);
    // The due date stays in the report's own year-month-day form in the item; sepa::fechaVto turns
    // it into 02/03/26 later. The header date further down is already converted when it reaches
    // the item.
    EXPECT_EQ(first.fechaVto, u"2026-03-02"_s);
    EXPECT_EQ(first.nombreOrdenante, u"Cerámicas Ñandú S.L."_s);
    EXPECT_EQ(first.cuentaOrdenante, u"ES7921000813610123456789"_s);
    EXPECT_EQ(first.fechaCabecera, u"05/03/2026"_s);

    // A proprietary reason, no mandate, no creditor (the report's initiating
    // party stands for it), a German IBAN.
    const sepa::Devolucion& third = r.items[1];
    EXPECT_EQ(third.codigoReferencia, u"E2E-0003"_s);
    EXPECT_EQ(third.codigoDevolucion, u"X123"_s);
    // QString's comparison treats a null and an empty string as equal, so these checks say that
    // there is no text, not which of the two the reader leaves.
    EXPECT_EQ(third.referenciaInterna, QString());
    EXPECT_EQ(third.nombreOrdenante, u"Cerámicas Ñandú S.L."_s);
    EXPECT_EQ(third.cuentaOrdenante, QString());
    EXPECT_EQ(third.cuentaCorriente, u"DE89370400440532013000"_s);
    EXPECT_EQ(third.nombreTitular, u"Jürgen Groß"_s);

    EXPECT_EQ(r.items[2].nombreOrdenante, u"Gimnasio Águila"_s);
    EXPECT_EQ(r.items[2].codigoDevolucion, u"MD01"_s);
    EXPECT_EQ(r.items[3].concepto, QString());
    EXPECT_EQ(r.items[4].codigoReferencia, u"E2E-0006"_s);
    EXPECT_EQ(r.items[4].nombreOrdenante, u"Cerámicas Ñandú S.L."_s);
}

TEST_F(Pain002Test, RecognisesAReportByItsRootAndAnyOtherFileByItsFirstLine)
{
    // Holds one rejected transaction, so a recognised file also has an item to read. Cases that
    // need no declaration, or another one, take the part from "<Document" on.
    const std::string minimal = report(transaction("RJCT"));
    struct Case
    {
        const char* what;
        std::string bytes;
        bool sepa;         // recognised as a SEPA report
        bool accepted;     // as a SEPA report or by its first line
        const char* norma; // sNorma afterwards ("19" unchanged when refused)
    };
    // Version .03 and the later .10 are accepted, .02 is not. XML allows a declaration only at the
    // very start, so the row with a byte-order mark and blank lines passes only if these are
    // skipped before parsing. The long comment has 1100 * 1024 = 1,126,400 characters, over the
    // 1,048,576 of 1 MiB, and the root after it is no longer found. The last row begins with "<"
    // and is still a line file, so that character alone does not decide for XML.
    const Case cases[] = {
        {"report", minimal, true, true, "SEPA"},
        {"byte-order mark and blank lines first", "\xEF\xBB\xBF\r\n  \n\t" + minimal, true, true, "SEPA"},
        {"no XML declaration", minimal.substr(minimal.find("<Document")), true, true, "SEPA"},
        {"a later version", report(transaction("RJCT"), "urn:iso:std:iso:20022:tech:xsd:pain.002.001.10"), true, true,
         "SEPA"},
        {"declared Latin-1",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + minimal.substr(minimal.find("<Document")), true, true,
         "SEPA"},
        {"an earlier version", report(transaction("RJCT"), "urn:iso:std:iso:20022:tech:xsd:pain.002.001.02"), false,
         false, "19"},
        {"another message", contents(fixture("otro_mensaje.xml")), false, false, "19"},
        {"root of no namespace", "<Document><CstmrPmtStsRpt/></Document>", false, false, "19"},
        {"malformed before the report",
         "<?xml version=\"1.0\"?>\n<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:"
         "pain.002.001.03\"<CstmrPmtStsRpt>",
         false, false, "19"},
        {"a DTD with an external entity", contents(fixture("entidad_externa.xml")), false, false, "19"},
        {"a report after a comment of over 1 MiB",
         "<!--" + std::string(1100 * 1024, 'c') + "-->" + minimal.substr(minimal.find("<Document")), false, false,
         "19"},
        {"norm 58 first line", "5195\r\n5695\r\n", false, true, "58"},
        {"norm 19 first line after a \"<\"", "<190 x\r\n", false, true, "19"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set again for each case: an accepted file before this one has left "SEPA" or "58" in it,
        // and the refused rows expect to find "19" untouched.
        sNorma = "19";
        const Read r = read(write(c.bytes));
        EXPECT_EQ(r.sepa, c.sepa);
        EXPECT_EQ(r.opened, c.accepted);
        EXPECT_EQ(sNorma, c.norma);
        if (!c.accepted) {
            // Comparing whole vectors requires exactly one message, with this text and icon: a
            // second message or none at all fails as well.
            EXPECT_EQ(r.shown, (std::vector<RecordingMessages::Shown>{
                                   {QString::fromLatin1(kMsgFormatoIncorrecto), MessageIcon::Information}}));
            EXPECT_EQ(openfiles::openCount(), 0);
        }
    }
}

TEST_F(Pain002Test, AReportThatBreaksOnTheWayOrHoldsNoReturnEndsInAFormatError)
{
    const std::string whole = contents(fixture("devoluciones.xml"));
    struct Case
    {
        const char* what;
        std::string bytes;
        std::size_t itemsBefore; // items handed on before the error showed
    };
    // Items are handed on while the file is being read, so an error does not take back those
    // before it. With only the last closing tag gone, all five items have been given out and the
    // end is still FormatError; a caller has to look at the end before it uses them. A well-formed
    // report without a single return ends the same way with 0 items. If a searched text
    // disappeared from the fixture, find would give npos, the file would stay whole and the case
    // would fail.
    const Case cases[] = {
        {"a wrong closing tag in the middle", contents(fixture("roto_en_medio.xml")), 2},
        {"cut in the middle of a name", whole.substr(0, whole.find("Ana Ib")), 2},
        {"cut after a whole transaction", whole.substr(0, whole.find("<OrgnlPmtInfId>REM-0001-B")), 2},
        {"the last closing tag missing", whole.substr(0, whole.rfind("</Document>")), 5},
        {"only accepted transactions", contents(fixture("sin_devoluciones.xml")), 0},
        {"a status report with no transaction", report(""), 0},
        {"an undeclared entity", report(transaction("RJCT", "&nada;")), 0},
        {"a DTD inside the report", report("<!DOCTYPE x>" + transaction("RJCT")), 0},
        {"malformed in the group header", contents(fixture("malformado.xml")), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = read(write(c.bytes));
        // Each of these files is recognised when opened, even the one malformed in its group
        // header, so the error has to come out of reading the items.
        ASSERT_TRUE(r.sepa);
        EXPECT_EQ(r.end, ReadEnd::FormatError);
        EXPECT_EQ(r.items.size(), c.itemsBefore);
    }
}

TEST_F(Pain002Test, HonoursTheEncodingOfTheXmlDeclaration)
{
    // Byte F1 is ñ in ISO-8859-1 and byte A4 is ¤. In ISO-8859-15 the same A4 is €, so the second
    // byte tells whether the declared set is used or a near relative of it.
    const std::string body = "<OrgnlPmtInfAndSts><TxInfAndSts><TxSts>RJCT</TxSts><OrgnlTxRef><Dbtr><Nm>Mu\xF1oz "
                             "\xA4</Nm></Dbtr></OrgnlTxRef></TxInfAndSts></OrgnlPmtInfAndSts>";
    std::string latin1 = report(body);
    // Replaces the five characters of "UTF-8" in the declaration, the first place they occur. The
    // body keeps its single bytes, so declaration and content agree.
    latin1.replace(latin1.find("UTF-8"), 5, "ISO-8859-1");
    const Read r = read(write(latin1));
    ASSERT_EQ(r.items.size(), 1u);
    EXPECT_EQ(r.items[0].nombreTitular, u"Muñoz ¤"_s);
}

TEST_F(Pain002Test, ReadsTheEncodingsBanksDeclareAndRefusesAnUnknownOne)
{
    // The debtor's name, in the bytes of the declared encoding.
    const auto declared = [](const std::string& encoding, const std::string& name) {
        // `name` must already be in the bytes of `encoding`. The rest is ASCII, which holds for
        // sets that share its markup characters; the UTF-16 cases convert the whole text
        // afterwards.
        std::string r = report("<OrgnlPmtInfAndSts><TxInfAndSts><TxSts>RJCT</TxSts><OrgnlTxRef><Dbtr><Nm>" + name
                               + "</Nm></Dbtr></OrgnlTxRef></TxInfAndSts></OrgnlPmtInfAndSts>");
        r.replace(r.find("UTF-8"), 5, encoding);
        return r;
    };
    // The whole document in UTF-16 of either byte order, after its byte-order mark.
    const auto utf16 = [&declared](bool littleEndian) {
        // The text is first built in UTF-8, with a declaration that already says UTF-16, then
        // decoded to a QString, whose units are UTF-16. The name holds ñ, € and a character
        // outside the basic plane, which takes two units.
        const QString text = QString::fromUtf8(declared("UTF-16", "Mu\xC3\xB1oz \xE2\x82\xAC \xF0\x9F\x98\x80"));
        std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
        for (const QChar c : text) {
            const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
            // Writes each unit as two bytes in the order the mark announces: € is U+20AC, so AC 20
            // in little-endian and 20 AC in big-endian. Appending strings of two characters keeps
            // the zero byte that each ASCII letter has.
            bytes += littleEndian ? std::string{low, high} : std::string{high, low};
        }
        return bytes;
    };
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* name; // the name read, in UTF-8; none: the report is refused
    };
    // Byte 80 separates two sets that are easily confused: € in Windows-1252, the control
    // character U+0080 in ISO-8859-1. Byte 81 has no character in Windows-1252, so that report is
    // refused and not read with a replacement. IBM037 is an EBCDIC set in which "<" has another
    // byte than in ASCII, so markup could not be found by its ASCII bytes. The last row declares
    // two-byte units over a file of single bytes.
    const Case cases[] = {
        {"Windows-1252", declared("windows-1252", "Mu\xF1oz \x80 \x93q\x94"),
         "Mu\xC3\xB1oz \xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D"},
        {"a byte Windows-1252 leaves undefined", declared("windows-1252", "a\x81z"), nullptr},
        {"Windows-1252 by another name", declared("CP1252", "\x80"), "\xE2\x82\xAC"},
        {"ISO-8859-1", declared("ISO-8859-1", "Mu\xF1oz \x80"), "Mu\xC3\xB1oz \xC2\x80"},
        {"ISO-8859-15, another set of one byte each", declared("ISO-8859-15", "\xA4"), "\xE2\x82\xAC"},
        {"US-ASCII", declared("US-ASCII", "Munoz"), "Munoz"},
        {"UTF-16 little-endian", utf16(true), "Mu\xC3\xB1oz \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"UTF-16 big-endian", utf16(false), "Mu\xC3\xB1oz \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"an encoding no one knows", declared("x-nada", "Munoz"), nullptr},
        {"a set that changes the markup's characters", declared("IBM037", "Munoz"), nullptr},
        {"UTF-16 declared on single bytes", declared("UTF-16", "Munoz"), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = read(write(c.bytes));
        if (c.name) {
            ASSERT_TRUE(r.sepa);
            EXPECT_EQ(r.end, ReadEnd::EndOfFile);
            ASSERT_EQ(r.items.size(), 1u);
            EXPECT_EQ(r.items[0].nombreTitular, QString::fromUtf8(c.name));
        } else {
            // Refused when opening it, or when reading it when the name is
            // the first character the encoding cannot give.
            EXPECT_TRUE(r.items.empty());
            if (r.opened) {
                // A refused XML file may fail at either moment, but it must not pass for a line
                // file: if it opens at all, it opens as a SEPA report.
                EXPECT_TRUE(r.sepa);
                EXPECT_EQ(r.end, ReadEnd::FormatError);
            } else {
                EXPECT_EQ(r.shown, (std::vector<RecordingMessages::Shown>{
                                       {QString::fromLatin1(kMsgFormatoIncorrecto), MessageIcon::Information}}));
            }
        }
    }
}

TEST_F(Pain002Test, AUtf16ReportIsReadWholeAcrossThePartsTheFileIsReadIn)
{
    // Characters of two and four bytes fall across the parts the file is
    // given to the parser in, at every offset over 2,000 transactions.
    std::string body;
    // The running number grows from one digit to four, which shifts the place of the following
    // characters, and also makes each name different, so a lost or repeated transaction would show
    // below.
    for (int i = 0; i < 2000; ++i) {
        body +=
            "<OrgnlPmtInfAndSts><TxInfAndSts><TxSts>RJCT</TxSts><OrgnlTxRef><Dbtr><Nm>Mu\xC3\xB1oz \xF0\x9F\x98\x80 "
            + std::to_string(i) + "</Nm></Dbtr></OrgnlTxRef></TxInfAndSts></OrgnlPmtInfAndSts>";
    }
    std::string utf8 = report(body);
    utf8.replace(utf8.find("UTF-8"), 5, "UTF-16");
    // The byte-order mark FF FE announces the low byte first, the order used in the loop that
    // follows.
    std::string bytes = "\xFF\xFE";
    for (const QChar c : QString::fromUtf8(utf8)) {
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    // Keeps the test meaningful if the transactions are shortened: a file that fits in one part
    // would not exercise the joins between parts.
    ASSERT_GT(bytes.size(), 100u * 1024);
    const Read r = read(write(bytes));
    ASSERT_TRUE(r.sepa);
    EXPECT_EQ(r.end, ReadEnd::EndOfFile);
    ASSERT_EQ(r.items.size(), 2000u);
    // Samples the first two, a middle one and the last; the count checked above covers the rest.
    for (int i : {0, 1, 999, 1999}) {
        EXPECT_EQ(r.items[std::size_t(i)].nombreTitular, u"Muñoz 😀 "_s + QString::number(i));
    }
}

TEST_F(Pain002Test, EachItemHasItsOwnValuesWhateverTheItemsBeforeIt)
{
    // Items one after another over many parts, each with values of its own
    // length and characters and some values missing: an item never shows a
    // value, or a rest of one, of an item before it, and an item kept by the
    // caller keeps its values while later ones are read.
    struct Expected
    {
        QString referencia, titular, concepto, moneda, codigo;
    };
    // The group gives the reason MS03 and the initiating party BANCO. Items without a reason or
    // creditor of their own fall back to these, so each item expects BANCO and those without a
    // reason expect MS03. A single batch stays open around all 600 transactions.
    std::string body = "<GrpHdr><InitgPty><Nm>BANCO</Nm></InitgPty></GrpHdr><OrgnlGrpInfAndSts><StsRsnInf><Rsn><Cd>"
                       "MS03</Cd></Rsn></StsRsnInf></OrgnlGrpInfAndSts><OrgnlPmtInfAndSts>";
    std::vector<Expected> expected;
    for (int i = 0; i < 600; ++i) {
        const std::string n = std::to_string(i);
        // Four kinds of name in turn: multi-byte characters, a run of x whose length goes from 1
        // to 50, none at all, and one with white space around it. A short or missing name after a
        // longer one is where a rest of the earlier value would show.
        const std::string titular = i % 4 == 0   ? "Mu\xC3\xB1oz \xE2\x82\xAC\xF0\x9F\x98\x80 " + n
                                    : i % 4 == 1 ? std::string(std::size_t(i % 50 + 1), 'x')
                                    : i % 4 == 2 ? ""
                                                 : "  Ana\t" + n + " \r\n";
        body += "<TxInfAndSts>";
        // Left out for 0, 5, 10 and so on. Otherwise i % 7 zeros vary the length: item 9 gets two
        // of them and reads E2E-009.
        if (i % 5 != 0) {
            body += "<OrgnlEndToEndId>E2E-" + std::string(std::size_t(i % 7), '0') + n + "</OrgnlEndToEndId>";
        }
        body += "<TxSts>RJCT</TxSts>";
        if (i % 3 == 0) {
            body += "<StsRsnInf><Rsn><Cd>AC0" + std::to_string(i % 10) + "</Cd></Rsn></StsRsnInf>";
        }
        // Odd items have a currency with a space on each side, which must come out as USD; even
        // ones have no attribute at all.
        body += "<OrgnlTxRef><Amt><InstdAmt" + std::string(i % 2 ? " Ccy=\" USD \"" : "") + ">1.00</InstdAmt></Amt>";
        if (!titular.empty()) {
            body += "<Dbtr><Nm>" + titular + "</Nm></Dbtr>";
        }
        body += "<RmtInf>";
        // Gives none, one or two remittance texts. Each is trimmed and they are joined by one
        // space, so item 2 has "parte0 parte1".
        for (int u = 0; u < i % 3; ++u) {
            body += "<Ustrd> parte" + std::to_string(u) + " </Ustrd>";
        }
        body += "</RmtInf></OrgnlTxRef></TxInfAndSts>";
        // Worked out from i with the same conditions as the XML above, so both halves must change
        // together. Item 7, for example, expects reference E2E-7, name "Ana", a tab and 7, concept
        // "parte0", currency USD and the group's code MS03.
        Expected e;
        e.referencia = i % 5 != 0 ? u"E2E-"_s + QString(i % 7, u'0') + QString::number(i) : QString();
        e.titular = QString::fromUtf8(titular).trimmed();
        e.concepto = i % 3 == 2 ? u"parte0 parte1"_s : i % 3 == 1 ? u"parte0"_s : QString();
        e.moneda = i % 2 ? u"USD"_s : QString();
        e.codigo = i % 3 == 0 ? u"AC0"_s + QString::number(i % 10) : u"MS03"_s;
        expected.push_back(e);
    }
    body += "</OrgnlPmtInfAndSts>";
    const Read r = read(write(report(body)));
    ASSERT_EQ(r.end, ReadEnd::EndOfFile);
    ASSERT_EQ(r.items.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        // Compared only after the whole file has been read. QString copies share their characters
        // until one of them is changed, so a reader that wrote over a buffer it had already handed
        // out would alter the earlier items here.
        const sepa::Devolucion& item = r.items[i];
        EXPECT_EQ(item.codigoReferencia, expected[i].referencia);
        EXPECT_EQ(item.nombreTitular, expected[i].titular);
        EXPECT_EQ(item.concepto, expected[i].concepto);
        EXPECT_EQ(item.moneda, expected[i].moneda);
        EXPECT_EQ(item.codigoDevolucion, expected[i].codigo);
        EXPECT_EQ(item.importe, u"1.00"_s);
        EXPECT_EQ(item.nombreOrdenante, u"BANCO"_s);
    }
}

TEST_F(Pain002Test, ATransactionWithoutAValueHasNoneOfTheTransactionsBeforeIt)
{
    // Every transaction the reader gives a value of, then one with none of
    // them, over many parts: the bare ones hold nothing of the full ones,
    // whatever storage they are read into.
    const std::string full = "<TxInfAndSts><OrgnlEndToEndId>E2E</OrgnlEndToEndId><TxSts>RJCT</TxSts><StsRsnInf>"
                             "<Rsn><Cd>AC04</Cd></Rsn></StsRsnInf><OrgnlTxRef><Amt><InstdAmt Ccy=\"USD\">1.00"
                             "</InstdAmt></Amt><ReqdColltnDt>2026-03-02</ReqdColltnDt><MndtRltdInf><MndtId>M-1"
                             "</MndtId></MndtRltdInf><RmtInf><Ustrd>CUOTA</Ustrd></RmtInf><Dbtr><Nm>Ana</Nm></Dbtr>"
                             "<DbtrAcct><Id><IBAN>ES9121000418450200051332</IBAN></Id></DbtrAcct><Cdtr><Nm>Club"
                             "</Nm></Cdtr><CdtrAcct><Id><IBAN>ES7921000813610123456789</IBAN></Id></CdtrAcct>"
                             "</OrgnlTxRef></TxInfAndSts>";
    const std::string bare = "<TxInfAndSts><TxSts>RJCT</TxSts></TxInfAndSts>";
    std::string body = "<OrgnlPmtInfAndSts>";
    // Full and bare alternate, so the bare ones are at the odd indexes, each straight after a
    // transaction with values to leave behind: 300 pairs, 600 items.
    for (int i = 0; i < 300; ++i) {
        body += full + bare;
    }
    body += "</OrgnlPmtInfAndSts>";
    const Read r = read(write(report(body)));
    ASSERT_EQ(r.end, ReadEnd::EndOfFile);
    ASSERT_EQ(r.items.size(), 600u);
    // The full items must really carry values; otherwise the empty ones below would prove nothing.
    EXPECT_EQ(r.items[0].fechaVto, u"2026-03-02"_s);
    EXPECT_EQ(r.items[0].cuentaOrdenante, u"ES7921000813610123456789"_s);
    for (std::size_t i = 1; i < r.items.size(); i += 2) {
        SCOPED_TRACE(i);
        const sepa::Devolucion& d = r.items[i];
        // Lists the text fields one by one. A text field added to Devolucion has to be added here
        // too, or a value left over in it would go unnoticed.
        const QString values[] = {d.codigoReferencia, d.nombreTitular,   d.importe,           d.moneda,
                                  d.codigoDevolucion, d.cuentaCorriente, d.referenciaInterna, d.concepto,
                                  d.fechaVto,         d.nombreOrdenante, d.cuentaOrdenante,   d.fechaCabecera,
                                  d.numeroAdeudos};
        for (const QString& value : values) {
            EXPECT_EQ(value, QString());
        }
        EXPECT_FALSE(d.remesaCompleta);
    }
}

TEST_F(Pain002Test, AValueKeepsEveryCharacterInsideItsWhiteSpace)
{
    // Each value whole, whatever its characters, only the XML white space
    // around it gone: a U+FEFF (a byte-order mark's character) is kept where
    // it stands, also first in a value, and the white space after it with it.
    struct Case
    {
        const char* what;
        std::string xml;
        QString value;
    };
    // Some literals are split in two because a hex escape in C++ takes in all hex digits after it:
    // "\x91" followed directly by "and" would swallow the a. A line end of \r\n inside a value is
    // read as \n, as XML demands, while the tab stays. In the last row the leading U+FEFF counts
    // as one of the kMaxValor characters, so kMaxValor - 1 letters remain of the 70,000.
    const Case cases[] = {
        {"ASCII", "Ana Ruiz", u"Ana Ruiz"_s},
        {"two-byte characters",
         "\xC3\x91"
         "and\xC3\xBA",
         u"Ñandú"_s},
        {"three-byte characters", "\xE2\x82\xAC 5 \xEF\xBF\xBD", u"€ 5 \uFFFD"_s},
        {"four-byte characters", "\xF0\x9F\x98\x80\xF0\x90\x80\x80", QString::fromUcs4(U"\U0001F600\U00010000")},
        {"the last character of each length", "\x7F\xDF\xBF\xEF\xBF\xBD\xF4\x8F\xBF\xBD",
         QString::fromUcs4(U"\x7F\u07FF\uFFFD\U0010FFFD")},
        {"a character reference", "a&#241;&amp;b", u"añ&b"_s},
        {"white space inside", "a \t b\r\nc", u"a \t b\nc"_s},
        {"white space around", "\r\n\t a b \t\r\n", u"a b"_s},
        {"U+FEFF first",
         "\xEF\xBB\xBF"
         "Ana",
         u"\uFEFFAna"_s},
        {"U+FEFF after white space, white space after it", "\n  \xEF\xBB\xBF   N 1 \n", u"\uFEFF   N 1"_s},
        {"U+FEFF twice", "\xEF\xBB\xBF\xEF\xBB\xBF", u"\uFEFF\uFEFF"_s},
        {"U+FEFF later", "A\xEF\xBB\xBFna", u"A\uFEFFna"_s},
        {"U+FEFF first in a value longer than is kept", "\xEF\xBB\xBF" + std::string(70000, 'a'),
         u"\uFEFF"_s + QString(sepa::Pain002Reader::kMaxValor - 1, u'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same text stands as a name and as the second of two remittance texts, so it is
        // checked both as a value alone and as one joined to another.
        const Read r = read(write(report("<OrgnlPmtInfAndSts><TxInfAndSts><TxSts>RJCT</TxSts><OrgnlTxRef><Dbtr><Nm>"
                                         + c.xml + "</Nm></Dbtr><RmtInf><Ustrd>uno</Ustrd><Ustrd>" + c.xml
                                         + "</Ustrd></RmtInf></OrgnlTxRef></TxInfAndSts></OrgnlPmtInfAndSts>")));
        ASSERT_EQ(r.items.size(), 1u);
        EXPECT_EQ(r.items[0].nombreTitular, c.value);
        // The bound applies to the joined text and not to each part: with the longest value, the
        // four characters of "uno " push out the last four letters that the name above still has.
        EXPECT_EQ(r.items[0].concepto, (u"uno "_s + c.value).left(sepa::Pain002Reader::kMaxValor));
    }
    // The currency too, from its attribute.
    for (const auto& [ccy, moneda] :
         {std::pair{" \xEF\xBB\xBFUSD ", u"\uFEFFUSD"_s}, std::pair{"\xEF\xBB\xBFUSD", u"\uFEFFUSD"_s},
          std::pair{" GBP\t", u"GBP"_s}, std::pair{"&#x20AC;&amp;", u"€&"_s},
          std::pair{"\xEF\xBB\xBF"
                    "A&amp;B",
                    u"\uFEFFA&B"_s}}) {
        SCOPED_TRACE(ccy);
        // Attributes follow their own rule in XML: a literal tab in one is turned into a space, so
        // the one after GBP is gone after trimming like any other. References are resolved, so
        // &#x20AC;&amp; gives "€&".
        const Read r = read(write(report("<OrgnlPmtInfAndSts><TxInfAndSts><TxSts>RJCT</TxSts><OrgnlTxRef><Amt>"
                                         "<InstdAmt Ccy=\""
                                         + std::string(ccy)
                                         + "\">1.00</InstdAmt></Amt></OrgnlTxRef></TxInfAndSts>"
                                           "</OrgnlPmtInfAndSts>")));
        ASSERT_EQ(r.items.size(), 1u);
        EXPECT_EQ(r.items[0].moneda, moneda);
    }
}

TEST_F(Pain002Test, AnyErrorRefusesTheReportEvenOneTheParserCouldReadPast)
{
    // Namespace errors and a DTD of any kind: the items before them in the
    // same report are not handed out as a report read well.
    const std::string debtor = "<OrgnlPmtInfAndSts><TxInfAndSts><TxSts>RJCT</TxSts><OrgnlTxRef><Dbtr>";
    const std::string rest = "</Dbtr></OrgnlTxRef></TxInfAndSts></OrgnlPmtInfAndSts>";
    // Ten entities, each after the first made of ten references to the one before. a has 10
    // characters, b 100, and so on up to j with 10,000,000,000, all from a file of very little
    // text.
    std::string laughs = "<!DOCTYPE Document [<!ENTITY a \"aaaaaaaaaa\">";
    for (char e = 'b'; e <= 'j'; ++e) {
        // The run of ten ampersands is a placeholder. The references built below replace it, and
        // searching from the end finds the one just added, as a finished definition has no two
        // ampersands in a row.
        laughs += std::string("<!ENTITY ") + e + " \"" + std::string(10, '&') + "\">";
        std::string refs;
        for (int i = 0; i < 10; ++i) {
            refs += std::string("&") + char(e - 1) + ";";
        }
        laughs.replace(laughs.rfind(std::string(10, '&')), 10, refs);
    }
    laughs += "]>";
    std::string withLaughs = report(transaction("RJCT") + debtor + "<Nm>&j;</Nm>" + rest);
    // A DTD may only stand between the declaration and the root, so it is inserted right before
    // "<Document" and not put in the body.
    withLaughs.insert(withLaughs.find("<Document"), laughs);
    std::string doctype = report(transaction("RJCT"));
    doctype.insert(doctype.find("<Document"), "<!DOCTYPE Document>");
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"a prefix of no namespace", report(transaction("RJCT") + debtor + "<x:Nm>Ana</x:Nm>" + rest)},
        {"an attribute's prefix of no namespace",
         report(transaction("RJCT") + debtor + "<Nm x:a=\"1\">Ana</Nm>" + rest)},
        {"a prefix bound to nothing", report(transaction("RJCT") + debtor + "<x:Nm xmlns:x=\"\">Ana</x:Nm>" + rest)},
        {"the same attribute twice", report(transaction("RJCT") + debtor + "<Nm a=\"1\" a=\"2\">Ana</Nm>" + rest)},
        {"a DTD of no declarations", doctype},
        {"entities that multiply", withLaughs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = read(write(c.bytes));
        // A DTD stands before the root and a namespace error inside a transaction, so some rows
        // may fail at opening and others while reading. The number of items is not checked, since
        // the good transaction may have been handed on by then; what counts is that the end is not
        // EndOfFile.
        if (r.opened) {
            EXPECT_TRUE(r.sepa);
            EXPECT_EQ(r.end, ReadEnd::FormatError);
        } else {
            EXPECT_EQ(r.shown, (std::vector<RecordingMessages::Shown>{
                                   {QString::fromLatin1(kMsgFormatoIncorrecto), MessageIcon::Information}}));
        }
    }
    // An ampersand in the currency reaches the item as itself.
    const Read amp = read(write(report("<OrgnlPmtInfAndSts><TxInfAndSts><TxSts>RJCT</TxSts><OrgnlTxRef><Amt>"
                                       "<InstdAmt Ccy=\"E&amp;R\">1.00</InstdAmt></Amt></OrgnlTxRef></TxInfAndSts>"
                                       "</OrgnlPmtInfAndSts>")));
    ASSERT_EQ(amp.items.size(), 1u);
    EXPECT_EQ(amp.items[0].moneda, u"E&R"_s);
}

TEST_F(Pain002Test, AUtf8ReportMustBeWellFormedUtf8)
{
    // A bad byte would reach the workbook as some other character: the report
    // is refused instead. Well-formed characters of two, three and four bytes
    // pass, one split across two of the pieces the file is read in too; a
    // document declared in another encoding is not held to UTF-8.
    const auto named = [](const std::string& name, const std::string& declaration = "UTF-8") {
        std::string r = report("<OrgnlPmtInfAndSts><TxInfAndSts><TxSts>RJCT</TxSts><OrgnlTxRef><Dbtr><Nm>" + name
                               + "</Nm></Dbtr></OrgnlTxRef></TxInfAndSts></OrgnlPmtInfAndSts>");
        r.replace(r.find("UTF-8"), 5, declaration);
        return r;
    };
    std::string split = named("x");
    // Position of the first byte of the name: four characters after the start of "<Nm>".
    const std::size_t at = split.find("<Nm>x") + 4;
    // The letters fill the file up to byte 65,534, so C3 is at 65,535, the last byte of the first
    // 64 KiB, and B1 is the first byte after it. A check that began anew with each piece would
    // take both for errors.
    split.replace(at, 1, std::string(64 * 1024 - 1 - at, 'a') + "\xC3\xB1"); // ñ across the first 64 KiB
    std::string undeclared = named("Mu\xF1oz");
    // Without a declaration and a byte-order mark, XML takes a document as UTF-8, where byte F1
    // followed by "o" is not a character.
    undeclared.erase(0, undeclared.find("<Document"));
    struct Case
    {
        const char* what;
        std::string bytes;
        bool accepted;
    };
    // C0 AF and E0 80 AF are longer spellings of "/", ED A0 80 would be the surrogate U+D800 and
    // F4 90 80 80 would be U+110000, one past the last code point. The z after the bad bytes also
    // ends the hex escape in the literal, since z is no hex digit.
    const Case cases[] = {
        {"ñ, € and a four-byte character", named("Mu\xC3\xB1oz \xE2\x82\xAC \xF0\x9F\x98\x80"), true},
        {"a character split between two pieces", split, true},
        {"Latin-1 declared", named("Mu\xF1oz", "ISO-8859-1"), true},
        {"a Latin-1 byte in UTF-8", named("Mu\xF1oz"), false},
        {"no declaration, so UTF-8", undeclared, false},
        {"a continuation byte alone", named("a\x80z"), false},
        {"a sequence cut short", named("a\xC3z"), false},
        {"an overlong form", named("a\xC0\xAFz"), false},
        {"an overlong three-byte form", named("a\xE0\x80\xAFz"), false},
        {"a surrogate", named("a\xED\xA0\x80z"), false},
        {"above U+10FFFF", named("a\xF4\x90\x80\x80z"), false},
        {"a byte never used", named("a\xFFz"), false},
    };
    // Refused with the format message: when opening it if the bad byte comes
    // before the report element, when reading it otherwise.
    const auto refused = [](const Read& r) {
        const std::vector<RecordingMessages::Shown> formatMessage = {
            {QString::fromLatin1(kMsgFormatoIncorrecto), MessageIcon::Information}};
        return r.items.empty()
               && ((r.sepa && r.end == ReadEnd::FormatError) || (!r.opened && r.shown == formatMessage));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = read(write(c.bytes));
        if (c.accepted) {
            ASSERT_TRUE(r.sepa);
            EXPECT_EQ(r.end, ReadEnd::EndOfFile);
            EXPECT_EQ(r.items.size(), 1u);
        } else {
            EXPECT_TRUE(refused(r));
        }
    }
    std::string late;
    // Each transaction takes some 220 bytes, so the bad byte stands about 220,000 bytes into the
    // file, past its third piece of 64 KiB. The good ones before it may already have been handed
    // on, so their number is not checked.
    for (int i = 0; i < 1000; ++i) {
        late += transaction("RJCT", "E2E-" + std::to_string(i));
    }
    const Read r = read(write(report(late + transaction("RJCT", "a\xFFz"))));
    EXPECT_TRUE(r.sepa) << "bad bytes far into the file show once reading has begun";
    EXPECT_EQ(r.end, ReadEnd::FormatError);
}

TEST_F(Pain002Test, ATokenLongerThanAnyReportHoldsIsRefused)
{
    // The parser holds a text, comment or tag whole until it ends: one of
    // megabytes is refused before it is read to its end, while a long report
    // of short tokens is read whole.
    const std::string huge(3 * 1024 * 1024, 'n');
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"a name", report(transaction("RJCT") + transaction("RJCT", huge))},
        {"a comment", report(transaction("RJCT") + "<!--" + huge + "-->" + transaction("RJCT"))},
        {"white space", report(transaction("RJCT") + std::string(huge.size(), ' ') + transaction("RJCT"))},
        {"an attribute", report(transaction("RJCT") + "<Nota texto=\"" + huge + "\"/>" + transaction("RJCT"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = read(write(c.bytes));
        ASSERT_TRUE(r.sepa);
        EXPECT_EQ(r.end, ReadEnd::FormatError);
        // The long token follows the first transaction. One item shows that reading stopped there:
        // the transaction after it is not reached, and in the first row the second transaction is
        // the one that holds the token.
        EXPECT_EQ(r.items.size(), 1u) << "the transaction before it";
    }
    std::string body;
    // Some 220 bytes for each of 30,000 transactions make more than 6 MB, over twice the refused
    // token, so the limit cannot be one on the size of the file.
    for (int i = 0; i < 30000; ++i) {
        body += transaction("RJCT", "E2E-" + std::to_string(i));
    }
    const Read many = read(write(report(body)));
    EXPECT_EQ(many.end, ReadEnd::EndOfFile);
    EXPECT_EQ(many.items.size(), 30000u);
}

TEST_F(Pain002Test, AReportCutWhileBeingReadIsAReadError)
{
    std::string body;
    for (int i = 0; i < 2000; ++i) {
        body += transaction("RJCT", "E2E-" + std::to_string(i));
    }
    const std::string path = write(report(body));
    // The file must be longer than the size it is cut to below, or resizing would lengthen it and
    // no data would be lost.
    ASSERT_GT(QFile(QString::fromStdString(path)).size(), 3 * 64 * 1024);
    RecordingMessages messages;
    NoEventPump pump;
    std::optional<OpenedReturns> file = openReturnsFile(QString::fromStdString(path), messages);
    ASSERT_TRUE(file && file->sepa);
    // Cut in the middle of a transaction once reading has begun.
    ASSERT_TRUE(QFile::resize(QString::fromStdString(path), 2 * 64 * 1024 + 100));
    int items = 0;
    // The callback counts and returns true, as the count is above zero from the first call on, so
    // it does not stop the run itself.
    EXPECT_EQ(forEachSepaItem(*file, pump, [&items](const sepa::Devolucion&) { return ++items > 0; }),
              ReadEnd::ReadError);
    EXPECT_GT(items, 0);
    // Read again, the refused report tells the same failure, and no end.
    const int before = items;
    // The failure stays with the opened file. A second run gives the same end at once and hands on
    // no item, so a caller that tries again cannot take the rest for a complete report.
    EXPECT_EQ(forEachSepaItem(*file, pump, [&items](const sepa::Devolucion&) { return ++items > 0; }),
              ReadEnd::ReadError);
    EXPECT_EQ(items, before);
}

TEST_F(Pain002Test, ValuesAreReadAtTheirPlaceOnlyAndInLaterVersionsLayout)
{
    // A later version: names one level deeper, the due date inside Dt. Names
    // of the same tag elsewhere (the status originator, a debtor's agent, an
    // element of another namespace, a Cd outside Rsn) are not values.
    const std::string later =
        "<GrpHdr><CreDtTm>2026-04-01T09:00:00</CreDtTm><InitgPty><Nm>BANCO</Nm></InitgPty></GrpHdr>"
        "<OrgnlPmtInfAndSts><TxInfAndSts><OrgnlEndToEndId>E2E-9</OrgnlEndToEndId><TxSts>RJCT</TxSts>"
        "<StsRsnInf><Orgtr><Nm>NO ES NOMBRE</Nm></Orgtr><Rsn><Cd>AC04</Cd></Rsn><AddtlInf><Cd>X</Cd></AddtlInf>"
        "</StsRsnInf><OrgnlTxRef><Amt><InstdAmt Ccy=\"EUR\">2.50</InstdAmt></Amt>"
        "<ReqdColltnDt><Dt>2026-04-15</Dt></ReqdColltnDt>"
        "<Dbtr><Pty><Nm>Iñaki</Nm><x:Nm xmlns:x=\"urn:otro\">OTRO</x:Nm></Pty></Dbtr>"
        "<DbtrAgt><FinInstnId><Nm>AGENTE</Nm></FinInstnId></DbtrAgt>"
        "<DbtrAcct><Id><Othr><Id>NO-IBAN</Id></Othr><IBAN>ES9121000418450200051332</IBAN></Id></DbtrAcct>"
        "<Cdtr><Pty><Nm>Acreedor Nuevo</Nm></Pty></Cdtr><x:Cdtr xmlns:x=\"urn:otro\"><x:Nm>OTRO</x:Nm></x:Cdtr>"
        "<RmtInf><Ustrd>uno</Ustrd><Strd><Ustrd>NO</Ustrd></Strd><Ustrd>dos</Ustrd></RmtInf>"
        "</OrgnlTxRef></TxInfAndSts>"
        // A TxInfAndSts out of its place is no transaction.
        "<OrgnlTxRef><TxInfAndSts><TxSts>RJCT</TxSts></TxInfAndSts></OrgnlTxRef></OrgnlPmtInfAndSts>"
        "<TxInfAndSts><OrgnlEndToEndId>FUERA</OrgnlEndToEndId><TxSts>RJCT</TxSts></TxInfAndSts>";
    const Read r = read(write(report(later, "urn:iso:std:iso:20022:tech:xsd:pain.002.001.10")));
    ASSERT_EQ(r.end, ReadEnd::EndOfFile);
    // The report has three elements named TxInfAndSts with status RJCT, but only the one directly
    // inside a batch counts. The one within OrgnlTxRef and the one outside any batch are left out.
    ASSERT_EQ(r.items.size(), 1u);
    const sepa::Devolucion& item = r.items[0];
    EXPECT_EQ(item.codigoReferencia, u"E2E-9"_s);
    EXPECT_EQ(item.codigoDevolucion, u"AC04"_s);
    EXPECT_EQ(item.importe, u"2.50"_s);
    EXPECT_EQ(item.fechaVto, u"2026-04-15"_s);
    EXPECT_EQ(item.nombreTitular, u"Iñaki"_s);
    EXPECT_EQ(item.cuentaCorriente, u"ES9121000418450200051332"_s);
    EXPECT_EQ(item.nombreOrdenante, u"Acreedor Nuevo"_s);
    // The text inside Strd is skipped without adding a second space between the two real ones.
    EXPECT_EQ(item.concepto, u"uno dos"_s);
    // Comes from 2026-04-01T09:00:00 with the time dropped and the day put first.
    EXPECT_EQ(item.fechaCabecera, u"01/04/2026"_s);
}

TEST_F(Pain002Test, StatusesOtherThanRejectedArePassedOverAndValuesAreBounded)
{
    const std::string longName(200 * 1024, 'n');
    // Six transactions, two of them returned. Only RJCT in capitals counts, so D with "rjct" is
    // passed over just like ACCP, PDNG and ACSC.
    const std::string body = transaction("ACCP", "A") + transaction("PDNG", "B") + transaction("RJCT", "C")
                             + transaction("rjct", "D") + transaction("ACSC", "E") + transaction("RJCT", longName);
    const Read r = read(write(report(body)));
    ASSERT_EQ(r.items.size(), 2u);
    EXPECT_EQ(r.items[0].codigoReferencia, u"C"_s);
    // A reference of 204,800 characters is cut at kMaxValor and its transaction is kept; the
    // report still reaches a normal end.
    EXPECT_EQ(r.items[1].codigoReferencia.size(), sepa::Pain002Reader::kMaxValor);
    EXPECT_EQ(r.end, ReadEnd::EndOfFile);
}

TEST_F(Pain002Test, TheRunsLetEventsThroughOnceAfterEachTransactionAndCanStop)
{
    RecordingMessages messages;
    CountingPump pump;
    // Answers false at the third call, which stops the run there.
    pump.keepGoing = [](int n) { return n < 3; };
    const std::string body = transaction("ACCP") + transaction("RJCT") + transaction("RJCT") + transaction("RJCT");
    std::optional<OpenedReturns> file = openReturnsFile(QString::fromStdString(write(report(body))), messages);
    ASSERT_TRUE(file && file->sepa);
    int items = 0;
    // The accepted transaction makes the first pump call and no item. The next two give an item
    // each and then calls two and three, and the third call stops the run: three calls, two items,
    // and the last transaction is not reached.
    EXPECT_EQ(forEachSepaItem(*file, pump, [&items](const sepa::Devolucion&) { return ++items > 0; }),
              ReadEnd::StoppedByUser);
    EXPECT_EQ(pump.count, 3);
    EXPECT_EQ(items, 2);
    // The file stays open in the table, as a line file does.
    EXPECT_EQ(openfiles::openCount(), 1);
    // A SEPA file is found in the table through sepaReader and not through reader, which gives
    // null for its number. Code that has only a file number must ask for the right one of the two.
    EXPECT_NE(openfiles::sepaReader(file->fileNumber), nullptr);
    EXPECT_EQ(openfiles::reader(file->fileNumber), nullptr);
}

TEST_F(Pain002Test, AmountsDatesReasonsAndSpanishAccounts)
{
    struct Importe
    {
        const char* text;
        std::optional<std::int64_t> cents;
        const char* libro;
    };
    // Cents are counted from the text: "75.5" is 7550 and "12.3400" is 1234, as zeros after the
    // second decimal change nothing, whereas "12.345" has no exact value in cents and is refused.
    // Fifteen digits before the point pass and sixteen do not; the largest amount,
    // 99,999,999,999,999,999 cents, still fits in 64 bits. A sign, a comma, an exponent or a point
    // without digits on both sides gives no value.
    const Importe importes[] = {
        {"123.45", 12345, "123,45"},
        {"0.05", 5, "0,05"},
        {"1000", 100000, "1000,00"},
        {"75.5", 7550, "75,50"},
        {"007.10", 710, "7,10"},
        {" 12.30 ", 1230, "12,30"},
        {"12.3400", 1234, "12,34"},
        {"0", 0, "0,00"},
        {"12.345", std::nullopt, nullptr},
        {"-1.00", std::nullopt, nullptr},
        {"1,00", std::nullopt, nullptr},
        {"", std::nullopt, nullptr},
        {"1.", std::nullopt, nullptr},
        {".5", std::nullopt, nullptr},
        {"1e3", std::nullopt, nullptr},
        {"1234567890123456", std::nullopt, nullptr},
        {"999999999999999.99", 99999999999999999, "999999999999999,99"},
        {"100.09", 10009, "100,09"},
        {"10.90", 1090, "10,90"},
    };
    for (const Importe& c : importes) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(sepa::importeCentimos(QString::fromLatin1(c.text)), c.cents);
        const std::optional<QString> libro = sepa::importeTextoLibro(QString::fromLatin1(c.text));
        // The word "(none)" replaces a missing text on both sides, so an absent value equals only
        // another absent one and a failure prints something readable.
        EXPECT_EQ(libro.value_or(u"(none)"_s), c.libro ? QString::fromLatin1(c.libro) : u"(none)"_s);
    }

    EXPECT_EQ(sepa::fechaVto(u"2026-03-02"_s), u"02/03/26"_s);
    // A date that is not in the full form with two-digit month and day comes back as it was, and
    // not as an error.
    EXPECT_EQ(sepa::fechaVto(u"2026-3-2"_s), u"2026-3-2"_s);
    EXPECT_EQ(sepa::fechaVto(QString()), QString());
    EXPECT_EQ(sepa::fechaVto(u"1999-12-31"_s), u"31/12/99"_s);

    // Every code of the table has its own texts; anything else is unknown.
    const char* codes[] = {"AC01", "AC04", "AC06", "AC13", "AG01", "AG02", "AM04", "AM05",
                           "BE05", "CNOR", "DNOR", "FF01", "MD01", "MD02", "MD06", "MD07",
                           "MS02", "MS03", "RC01", "RR01", "RR02", "RR03", "RR04", "SL01"};
    QStringList seen;
    for (const char* code : codes) {
        SCOPED_TRACE(code);
        const QString libro = sepa::motivoLibro(QString::fromLatin1(code));
        EXPECT_NE(libro, u"Desconocido"_s);
        // The receipt's text is the workbook's in capitals, so the two cannot drift apart for a
        // code in this list.
        EXPECT_EQ(sepa::motivoRecibo(QString::fromLatin1(code)), libro.toUpper());
        EXPECT_FALSE(seen.contains(libro));
        seen << libro;
    }
    EXPECT_EQ(sepa::motivoLibro(u"AM04"_s), u"Saldo insuficiente"_s);
    EXPECT_EQ(sepa::motivoRecibo(u"MS02"_s), u"RECHAZADO POR EL DEUDOR"_s);
    // A reason text is handed out over the table's own characters: changing
    // the copy a caller holds leaves the table, and the next item, as it was.
    QString cambiado = sepa::motivoLibro(u"MD01"_s);
    // Writing to a QString detaches it from characters it shares, so the change lands in a private
    // copy. Looking the code up again below shows that the table is unchanged.
    cambiado[0] = u'X';
    cambiado += u" y más"_s;
    EXPECT_EQ(cambiado, u"Xin mandato válido y más"_s);
    EXPECT_EQ(sepa::motivoLibro(u"MD01"_s), u"Sin mandato válido"_s);
    // "Sin mandato válido" has 18 characters. A longer size would mean that the text handed out
    // takes in characters beyond its own end.
    EXPECT_EQ(sepa::motivoLibro(u"MD01"_s).size(), 18);
    // Codes are compared exactly: lower case, or a space after the code, makes it unknown. Items
    // from a report have already lost that space.
    for (const QString& unknown : {u"X123"_s, u"am04"_s, QString(), u"AM04 "_s}) {
        EXPECT_EQ(sepa::motivoLibro(unknown), u"Desconocido"_s);
        EXPECT_EQ(sepa::motivoRecibo(unknown), u"DESCONOCIDO"_s);
    }

    // The spaces are dropped, then the account is cut by position after "ES" and two check digits:
    // bank 2100, branch 0418, control digits 45 and the ten digits 0200051332.
    const std::optional<sepa::CuentaEspanola> es = sepa::cuentaEspanola(u"ES91 2100 0418 4502 0005 1332"_s);
    ASSERT_TRUE(es);
    EXPECT_EQ(es->entidad, u"2100"_s);
    EXPECT_EQ(es->oficina, u"0418"_s);
    EXPECT_EQ(es->dc, u"45"_s);
    EXPECT_EQ(es->numeroCuenta, u"0200051332"_s);
    EXPECT_FALSE(sepa::cuentaEspanola(u"DE89370400440532013000"_s));
    // One character short of the 24 of a Spanish IBAN, so there is no account, just as for the
    // German and French ones.
    EXPECT_FALSE(sepa::cuentaEspanola(u"ES912100041845020005133"_s));
    EXPECT_FALSE(sepa::cuentaEspanola(u"FR7630006000011234567890189"_s));
}

// A batch of the report: its status and reasons (elements as they stand in
// the batch before its transactions) and its transactions.
std::string batch(const std::string& head, const std::string& transactions)
{
    // The order is part of what is tested, since a status or reason that follows a transaction of
    // its batch makes the report refused. Normal cases pass those elements as `head`.
    return "<OrgnlPmtInfAndSts>" + head + transactions + "</OrgnlPmtInfAndSts>";
}

// A transaction of the given reference, with `inside` (a TxSts, a reason)
// before its original transaction reference.
std::string tx(const std::string& reference, const std::string& inside = "")
{
    // Without `inside` the transaction has no status of its own and depends on its batch or group.
    // It also needs batch() around it, because a transaction directly in the report is not read.
    return "<TxInfAndSts><OrgnlEndToEndId>" + reference + "</OrgnlEndToEndId>" + inside
           + "<OrgnlTxRef><Amt><InstdAmt Ccy=\"EUR\">1.00</InstdAmt></Amt></OrgnlTxRef></TxInfAndSts>";
}

std::string reason(const std::string& code, const char* kind = "Cd")
{
    // An empty code gives an empty element, which the reader passes over for the next reason;
    // `kind` switches to Prtry for a bank's own code.
    return std::string("<StsRsnInf><Rsn><") + kind + ">" + code + "</" + kind + "></Rsn></StsRsnInf>";
}

std::string group(const std::string& inside)
{
    // MSG-1 is the identifier that a rejected batch without one of its own takes over.
    return "<OrgnlGrpInfAndSts><OrgnlMsgId>MSG-1</OrgnlMsgId>" + inside + "</OrgnlGrpInfAndSts>";
}

TEST_F(Pain002Test, TheStatusAndReasonOfATransactionComeFromTheNearestLevelThatGivesThem)
{
    struct Case
    {
        const char* what;
        std::string body;
        std::vector<std::pair<QString, QString>> items; // reference and reason code, in order
    };
    // Status and reason are looked up separately, each from transaction to batch to group. In the
    // mixed case, A takes RJCT and MS03 from its batch, B takes the batch's status with its own
    // AM04, C is accepted, E inherits PART and is no return, and F stands on its own. Accepting a
    // batch shields C from the rejected group, but D's own RJCT still counts. In the case of
    // several reasons, the empty one of B is skipped and TX01, the first with text, wins over
    // TX02.
    const Case cases[] = {
        {"rejected at batch level with the reason there",
         batch("<PmtInfSts>RJCT</PmtInfSts>" + reason("AC04"), tx("A") + tx("B")),
         {{u"A"_s, u"AC04"_s}, {u"B"_s, u"AC04"_s}}},
        {"rejected at group level with the reason there",
         group("<GrpSts>RJCT</GrpSts>" + reason("FF05")) + batch("", tx("A")) + batch("", tx("B")),
         {{u"A"_s, u"FF05"_s}, {u"B"_s, u"FF05"_s}}},
        {"batch and transaction levels mixed: none lost",
         group("<GrpSts>PART</GrpSts>")
             + batch("<PmtInfSts>RJCT</PmtInfSts>" + reason("MS03"), tx("A") + tx("B", reason("AM04")))
             + batch("<PmtInfSts>PART</PmtInfSts>",
                     tx("C", "<TxSts>ACCP</TxSts>") + tx("D", "<TxSts>RJCT</TxSts>" + reason("MD01")) + tx("E"))
             + batch("", tx("F", "<TxSts>RJCT</TxSts>" + reason("AC01"))),
         {{u"A"_s, u"MS03"_s}, {u"B"_s, u"AM04"_s}, {u"D"_s, u"MD01"_s}, {u"F"_s, u"AC01"_s}}},
        {"a transaction's own status beats its batch's, a batch's its group's",
         group("<GrpSts>RJCT</GrpSts>") + batch("<PmtInfSts>RJCT</PmtInfSts>", tx("A", "<TxSts>ACCP</TxSts>") + tx("B"))
             + batch("<PmtInfSts>ACCP</PmtInfSts>", tx("C") + tx("D", "<TxSts>RJCT</TxSts>")),
         {{u"B"_s, QString()}, {u"D"_s, QString()}}},
        {"empty statuses count as absent",
         group("<GrpSts>RJCT</GrpSts>")
             + batch("<PmtInfSts></PmtInfSts>", tx("A", "<TxSts/>") + tx("B", "<TxSts>\n  </TxSts>")),
         {{u"A"_s, QString()}, {u"B"_s, QString()}}},
        {"statuses and reasons pretty-printed",
         batch("<PmtInfSts>\n    RJCT\n  </PmtInfSts><StsRsnInf>\n<Rsn>\n  <Cd>\n   AM05\n  </Cd>\n</Rsn></StsRsnInf>",
               tx("A")),
         {{u"A"_s, u"AM05"_s}}},
        {"a batch's reason beats its group's, the transaction's beats both",
         group("<GrpSts>RJCT</GrpSts>" + reason("FF01")) + batch(reason("MD07"), tx("A") + tx("B", reason("RR01")))
             + batch("", tx("C")),
         {{u"A"_s, u"MD07"_s}, {u"B"_s, u"RR01"_s}, {u"C"_s, u"FF01"_s}}},
        {"the first reason where a level has several",
         group("<GrpSts>RJCT</GrpSts>" + reason("GRP1") + reason("GRP2"))
             + batch(reason("BAT1", "Prtry") + reason("BAT2"),
                     tx("A") + tx("B", reason("") + reason("TX01") + reason("TX02")))
             + batch("", tx("C")),
         {{u"A"_s, u"BAT1"_s}, {u"B"_s, u"TX01"_s}, {u"C"_s, u"GRP1"_s}}},
        {"a batch's reason holds for its own transactions only",
         batch("<PmtInfSts>RJCT</PmtInfSts>" + reason("AC06"), tx("A")) + batch("", tx("B", "<TxSts>RJCT</TxSts>")),
         {{u"A"_s, u"AC06"_s}, {u"B"_s, QString()}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = read(write(report(c.body)));
        ASSERT_TRUE(r.sepa);
        EXPECT_EQ(r.end, ReadEnd::EndOfFile);
        std::vector<std::pair<QString, QString>> items;
        for (const sepa::Devolucion& item : r.items) {
            // Each batch here lists transactions, so none may turn into an item for the whole
            // batch, even where the batch itself is rejected.
            EXPECT_FALSE(item.remesaCompleta);
            items.emplace_back(item.codigoReferencia, item.codigoDevolucion);
        }
        EXPECT_EQ(items, c.items);
    }
}

TEST_F(Pain002Test, ABatchRejectedWithNoTransactionListedIsOneItemForTheWholeBatch)
{
    const std::string header = "<GrpHdr><CreDtTm>2026-03-05T10:15:00</CreDtTm><InitgPty><Nm>Gimnasio Águila</Nm>"
                               "</InitgPty></GrpHdr>";
    struct Whole
    {
        QString id, adeudos, suma, motivo;
        // EXPECT_EQ compares the vectors of Whole, which needs this operator; the default compares
        // the four texts in order.
        bool operator==(const Whole&) const = default;
    };
    struct Case
    {
        const char* what;
        std::string body;
        std::vector<Whole> wholes;   // the whole-batch items, in order
        std::vector<QString> others; // references of the transaction items
    };
    // A missing batch identifier is replaced by the group's OrgnlMsgId, here MSG-1, but a missing
    // count or sum stays empty. A rejected group without batches gives one item with its own count
    // and sum. With batches, each gives one and the group none: B1 takes the reason ED05 from the
    // group, B2 keeps its own AM05. In the last case B3 is rejected yet lists an accepted
    // transaction, so it gives no item at all.
    const Case cases[] = {
        {"a rejected batch with its id, count, sum and reason",
         batch("<OrgnlPmtInfId>REM-A</OrgnlPmtInfId><OrgnlNbOfTxs>12</OrgnlNbOfTxs><OrgnlCtrlSum>1500.5</OrgnlCtrlSum>"
               "<PmtInfSts>RJCT</PmtInfSts>"
                   + reason("FF01"),
               ""),
         {{u"REM-A"_s, u"12"_s, u"1500.5"_s, u"FF01"_s}},
         {}},
        {"no batch id: the original message's; no count, no sum",
         group("<GrpSts>PART</GrpSts>") + batch("<PmtInfSts>RJCT</PmtInfSts>" + reason("AG01"), ""),
         {{u"MSG-1"_s, QString(), QString(), u"AG01"_s}},
         {}},
        {"rejected at group level with no batch listed",
         "<OrgnlGrpInfAndSts><OrgnlMsgId>PRE-2026</OrgnlMsgId><OrgnlNbOfTxs>3</OrgnlNbOfTxs>"
         "<OrgnlCtrlSum>45.00</OrgnlCtrlSum><GrpSts>RJCT</GrpSts>"
             + reason("DNOR") + "</OrgnlGrpInfAndSts>",
         {{u"PRE-2026"_s, u"3"_s, u"45.00"_s, u"DNOR"_s}},
         {}},
        {"rejected at group level, batches listed without transactions",
         group("<GrpSts>RJCT</GrpSts>" + reason("ED05"))
             + batch("<OrgnlPmtInfId>B1</OrgnlPmtInfId><OrgnlNbOfTxs>2</OrgnlNbOfTxs>", "")
             + batch("<OrgnlPmtInfId>B2</OrgnlPmtInfId>" + reason("AM05"), ""),
         {{u"B1"_s, u"2"_s, QString(), u"ED05"_s}, {u"B2"_s, QString(), QString(), u"AM05"_s}},
         {}},
        {"between batches of listed transactions, in file order",
         batch("", tx("A", "<TxSts>RJCT</TxSts>" + reason("AM04")))
             + batch("<OrgnlPmtInfId>B2</OrgnlPmtInfId><PmtInfSts>RJCT</PmtInfSts>" + reason("BE05"), "")
             + batch("<PmtInfSts>RJCT</PmtInfSts>", tx("C")),
         {{u"B2"_s, QString(), QString(), u"BE05"_s}},
         {u"A"_s, u"C"_s}},
        {"a batch that is not rejected, or lists its transactions, is no whole item",
         batch("<OrgnlPmtInfId>B1</OrgnlPmtInfId><PmtInfSts>ACCP</PmtInfSts>", "")
             + batch("<OrgnlPmtInfId>B2</OrgnlPmtInfId><PmtInfSts></PmtInfSts>", "")
             + batch("<OrgnlPmtInfId>B3</OrgnlPmtInfId><PmtInfSts>RJCT</PmtInfSts>", tx("C", "<TxSts>ACCP</TxSts>"))
             + batch("", tx("D", "<TxSts>RJCT</TxSts>")),
         {},
         {u"D"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = read(write(report(header + c.body)));
        ASSERT_TRUE(r.sepa);
        EXPECT_EQ(r.end, ReadEnd::EndOfFile);
        std::vector<Whole> wholes;
        std::vector<QString> others;
        for (const sepa::Devolucion& item : r.items) {
            // For a whole batch the same fields mean other things: codigoReferencia holds the
            // identifier of the batch and importe its control sum, so code that uses items must
            // look at remesaCompleta first.
            if (!item.remesaCompleta) {
                others.push_back(item.codigoReferencia);
                continue;
            }
            wholes.push_back({item.codigoReferencia, item.numeroAdeudos, item.importe, item.codigoDevolucion});
            // The ordering party and the date as the report gives them; no debtor.
            EXPECT_EQ(item.nombreOrdenante, u"Gimnasio Águila"_s);
            EXPECT_EQ(item.fechaCabecera, u"05/03/2026"_s);
            EXPECT_EQ(item.nombreTitular, QString());
            EXPECT_EQ(item.cuentaCorriente, QString());
        }
        EXPECT_EQ(wholes, c.wholes);
        EXPECT_EQ(others, c.others);
    }
    // A report whose only rejection is a batch not rejected holds no returned item.
    const Read none = read(write(report(batch("<PmtInfSts>ACCP</PmtInfSts>", ""))));
    EXPECT_EQ(none.end, ReadEnd::FormatError);
}

TEST_F(Pain002Test, AStatusOrReasonGivenAfterTheTransactionsItCoversIsRefused)
{
    // Read in order, such a status would come too late for the transactions
    // before it: the report is refused rather than read otherwise than it says.
    struct Case
    {
        const char* what;
        std::string body;
    };
    // The first two rows pass the transaction as `head` on purpose, which puts the status or the
    // reason after it. In the third, transaction A has been decided by its own RJCT, yet a group
    // element after a batch is still refused.
    const Case cases[] = {
        {"a batch status after its transactions", batch(tx("A"), "<PmtInfSts>RJCT</PmtInfSts>")},
        {"a batch reason after its transactions", batch("<PmtInfSts>RJCT</PmtInfSts>" + tx("A"), reason("AC01"))},
        {"the group after a batch", batch("", tx("A", "<TxSts>RJCT</TxSts>")) + group("<GrpSts>RJCT</GrpSts>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = read(write(report(c.body)));
        ASSERT_TRUE(r.sepa);
        // Only the end is checked, because a transaction before the late element may have been
        // handed on already.
        EXPECT_EQ(r.end, ReadEnd::FormatError);
    }
}

TEST_F(Pain002Test, APrettyPrintedLaterVersionReportGivesEveryValueWithoutItsWhiteSpace)
{
    // The fixture is in the later layout with white space around its values, so comparing exact
    // texts below also checks the trimming.
    const Read r = read(fixture("devoluciones_v10.xml"));
    ASSERT_TRUE(r.opened && r.sepa);
    ASSERT_EQ(r.end, ReadEnd::EndOfFile);
    ASSERT_EQ(r.items.size(), 2u);
    const sepa::Devolucion& first = r.items[0];
    EXPECT_EQ(first.codigoReferencia, u"E2E-V10-0001"_s);
    EXPECT_EQ(first.nombreTitular, u"José Muñoz Peña"_s);
    EXPECT_EQ(first.importe, u"123.45"_s);
    EXPECT_EQ(first.moneda, u"EUR"_s);
    EXPECT_EQ(first.codigoDevolucion, u"BE01"_s);
    EXPECT_EQ(first.cuentaCorriente, u"ES9121000418450200051332"_s);
    EXPECT_EQ(first.referenciaInterna, u"MND-V10-0001"_s) << "MndtRltdInf/DrctDbtMndt/MndtId";
    EXPECT_EQ(first.concepto, u"Cuota marzo Recibo 3/12"_s) << "an empty Ustrd adds no space";
    EXPECT_EQ(first.fechaVto, u"2026-03-02"_s);
    // Shows the whole way of the date: the item holds it as sent, and the conversion for output
    // takes it from there.
    EXPECT_EQ(sepa::fechaVto(first.fechaVto), u"02/03/26"_s);
    EXPECT_EQ(first.nombreOrdenante, u"Cerámicas Ñandú S.L."_s);
    EXPECT_EQ(first.cuentaOrdenante, u"ES7921000813610123456789"_s);
    EXPECT_EQ(first.fechaCabecera, u"05/03/2026"_s);
    EXPECT_EQ(sepa::motivoLibro(first.codigoDevolucion), u"El titular de la cuenta no coincide con el deudor"_s);

    const sepa::Devolucion& second = r.items[1];
    EXPECT_EQ(second.codigoReferencia, u"E2E-V10-0002"_s);
    // The code goes into the item as sent, whether the table knows it or not; only the lookup of
    // its text would turn it into "Desconocido".
    EXPECT_EQ(second.codigoDevolucion, u"ZZ99"_s);
    EXPECT_EQ(second.referenciaInterna, u"MND-V10-0002"_s);
    EXPECT_EQ(second.fechaVto, u"2026-03-09"_s);
    EXPECT_EQ(second.nombreTitular, u"Ana Ibáñez"_s);
    EXPECT_EQ(second.nombreOrdenante, u"Banco Emisor de Prueba"_s) << "the initiating party, trimmed";
    EXPECT_EQ(second.concepto, QString());
}

TEST_F(Pain002Test, AmountsThatAreNotPlainOrNotInEurosKeepTheirTextAndStayOutOfTheTotal)
{
    struct Case
    {
        const char* what;
        std::string amt;                   // the Amt element's content
        const char* importe;               // the item's amount as read
        const char* libro;                 // column C
        std::optional<std::int64_t> total; // what the total gets, in cents
        const char* tal;                   // what the receipt prints as sent; none: from the cents
    };
    // "1234.5" is plain and in euros, so it becomes 1234,50 and adds 123450 cents. 12.345 cannot
    // be given in cents: its text is kept and the total gets nothing. 8.00 in dollars is plain, so
    // it is written as 8,00 USD, but it stays out of a total in euros. The last column depends on
    // the form alone: dollars at 8.00 give none, dollars at 8,5 give the text.
    const Case cases[] = {
        {"plain", "<InstdAmt Ccy=\"EUR\">1234.5</InstdAmt>", "1234.5", "1234,50", 123450, nullptr},
        {"pretty-printed", "<InstdAmt Ccy=\"EUR\">\n   12.30\n  </InstdAmt>", "12.30", "12,30", 1230, nullptr},
        {"no currency is euros", "<InstdAmt>8.00</InstdAmt>", "8.00", "8,00", 800, nullptr},
        {"three decimals", "<InstdAmt Ccy=\"EUR\">12.345</InstdAmt>", "12.345", "12.345", std::nullopt, "12.345"},
        {"negative", "<InstdAmt Ccy=\"EUR\">-5.00</InstdAmt>", "-5.00", "-5.00", std::nullopt, "-5.00"},
        {"exponent", "<InstdAmt Ccy=\"EUR\">1.5E2</InstdAmt>", "1.5E2", "1.5E2", std::nullopt, "1.5E2"},
        {"decimal comma", "<InstdAmt Ccy=\"EUR\">9,50</InstdAmt>", "9,50", "9,50", std::nullopt, "9,50"},
        {"empty", "<InstdAmt Ccy=\"EUR\"></InstdAmt>", "", "", std::nullopt, ""},
        {"missing", "", "", "", std::nullopt, ""},
        {"in dollars", "<InstdAmt Ccy=\"USD\">8.00</InstdAmt>", "8.00", "8,00 USD", std::nullopt, nullptr},
        {"in dollars, not plain", "<InstdAmt Ccy=\"USD\">8,5</InstdAmt>", "8,5", "8,5 USD", std::nullopt, "8,5"},
        {"a currency with white space", "<InstdAmt Ccy=\" EUR \">2</InstdAmt>", "2", "2,00", 200, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = read(write(report("<OrgnlPmtInfAndSts><TxInfAndSts><TxSts>RJCT</TxSts><OrgnlTxRef><Amt>" + c.amt
                                         + "</Amt></OrgnlTxRef></TxInfAndSts></OrgnlPmtInfAndSts>")));
        ASSERT_EQ(r.items.size(), 1u);
        const sepa::Devolucion& item = r.items[0];
        EXPECT_EQ(item.importe, QString::fromUtf8(c.importe));
        EXPECT_EQ(sepa::importeLibro(item.importe, item.moneda), QString::fromUtf8(c.libro));
        EXPECT_EQ(sepa::importeTotalCentimos(item.importe, item.moneda), c.total);
        // No value and an empty text are different answers: none means the receipt prints from the
        // cents, while an empty amount gives an empty text to print.
        EXPECT_EQ(sepa::importeTalRecibo(item.importe),
                  c.tal ? std::optional<QString>(QString::fromUtf8(c.tal)) : std::nullopt);
    }

    // A whole batch: its sum as the workbook writes amounts, 0,00 without one.
    EXPECT_EQ(sepa::importeRemesaLibro(u"1500.5"_s), u"1500,50"_s);
    // Differs from a single transaction, where a missing amount stays empty.
    EXPECT_EQ(sepa::importeRemesaLibro(QString()), u"0,00"_s);
    EXPECT_EQ(sepa::importeRemesaLibro(u"1.5E3"_s), u"1.5E3"_s);
    // One debit takes the singular, and a missing count leaves out the number and the colon.
    EXPECT_EQ(sepa::remesaCompletaLibro(u"12"_s), u"Remesa completa: 12 adeudos"_s);
    EXPECT_EQ(sepa::remesaCompletaLibro(u"1"_s), u"Remesa completa: 1 adeudo"_s);
    EXPECT_EQ(sepa::remesaCompletaLibro(QString()), u"Remesa completa"_s);
}

TEST_F(Pain002Test, TheReasonTableHoldsTheCodesOfTheSpanishLists)
{
    struct Case
    {
        const char* code;
        const char* libro;
    };
    const Case added[] = {
        {"BE01", "El titular de la cuenta no coincide con el deudor"},
        {"FF05", "Tipo de adeudo incorrecto"},
        {"ED05", "Liquidación fallida"},
    };
    for (const Case& c : added) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(sepa::motivoLibro(QString::fromLatin1(c.code)), QString::fromUtf8(c.libro));
        // The capitals must include accented letters, as the Ó in LIQUIDACIÓN checked below.
        EXPECT_EQ(sepa::motivoRecibo(QString::fromLatin1(c.code)), QString::fromUtf8(c.libro).toUpper());
    }
    EXPECT_EQ(sepa::motivoRecibo(u"ED05"_s), u"LIQUIDACIÓN FALLIDA"_s);
    // The first and last codes are looked up because an error in the bounds of a search would show
    // there first.
    EXPECT_EQ(sepa::motivoLibro(u"AC01"_s), u"Número de cuenta incorrecto"_s) << "the table's first code";
    EXPECT_EQ(sepa::motivoLibro(u"SL01"_s), u"Servicio específico de la entidad del deudor"_s) << "its last";
    // Codes of no list stay unknown, verbatim in the item, also those that
    // hold a code of the list with more characters around it.
    for (const QString& unknown :
         {u"BE04"_s, u"ED06"_s, u"FF5"_s, u"be01"_s, u"XAC01"_s, u"AC011"_s, u"XXSL01"_s, u"SL0"_s, QString()}) {
        SCOPED_TRACE(unknown.toStdString());
        // The whole code has to match: AC011 and XAC01 contain AC01, and SL0 is the start of SL01,
        // but none of them may get its text.
        EXPECT_EQ(sepa::motivoLibro(unknown), u"Desconocido"_s);
        EXPECT_EQ(sepa::motivoRecibo(unknown), u"DESCONOCIDO"_s);
    }
}

} // namespace
