/*
 * Tests reading a returns file from raw bytes up to the records a run examines. Most tests write a
 * small file into a temporary folder and take it up with openReturnsFile, which enters it in the
 * openfiles table; forEachRecord then hands each line to a callback and asks a pump whether to go
 * on. Line splitting and read failures are also tested on LineReader alone, without the table. The
 * openfiles table and sNorma outlive a single test, so the table is emptied after each one, and a
 * test that checks sNorma first gives it a known value.
 */
#include "tests/support/RecordBuilder.h"
#include "tests/support/RecordingMessages.h"

#include "returns/LineReader.h"
#include "returns/Norma.h"
#include "returns/OpenFiles.h"
#include "returns/ReturnsFile.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace returns;

namespace {

class ReturnsFileTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works with a folder
    // that could not be made.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // Files taken up stay open after a test, and the table is shared. Without this, a later test
    // would not find 1 as the first free number or 0 as the open count.
    void TearDown() override { openfiles::closeAll(); }

    std::string path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)).toStdString(); }

    // Writes `bytes` as the file `name` of the test's folder; returns its path.
    std::string writeBytes(const char* name, const std::string& bytes) const
    {
        const std::string p = path(name);
        // The leading :: is needed: inside the class the plain name finds this method, not the
        // support function that does the writing.
        EXPECT_TRUE(::writeBytes(QString::fromStdString(p), bytes)) << p;
        return p;
    }

    // Goes straight to LineReader, so no first-line check applies and nothing enters the openfiles
    // table. The loop stops on a failure just as on the end; a test that must tell them apart uses
    // readFailing or forEachRecord.
    std::vector<std::string> readAll(const std::string& p) const
    {
        LineReader reader;
        EXPECT_TRUE(reader.open(QString::fromStdString(p)));
        std::vector<std::string> lines;
        std::string line;
        while (reader.readLine(line) == LineRead::Line) {
            lines.push_back(line);
        }
        return lines;
    }

    // Opens the file as a run does and collects every line it examines.
    std::vector<std::string> examined(const std::string& p, CountingPump* pump = nullptr)
    {
        RecordingMessages messages;
        auto file = openReturnsFile(QString::fromStdString(p), messages);
        EXPECT_TRUE(file) << p;
        // EXPECT_TRUE only records the failure and goes on, so an empty result has to be caught
        // here before it is dereferenced.
        if (!file) {
            return {};
        }
        // Stands in when the caller has no interest in the pump. The file is still in the table on
        // return, so a caller that opens many files closes them itself.
        CountingPump ownPump;
        std::vector<std::string> lines;
        forEachRecord(*file, pump ? *pump : ownPump, [&](const std::string& line) {
            lines.push_back(line);
            return true;
        });
        return lines;
    }

    // gtest builds a new fixture for each test, and QTemporaryDir removes its folder when
    // destroyed, so files of the same name in two tests never meet.
    QTemporaryDir m_dir;
};

using Lines = std::vector<std::string>;

// Gives `bytes` at most `chunk` at a time and fails once `failAt` of them have
// been given, as a disk or a network folder that stops answering does.
class FailingSource final : public ByteSource
{
public:
    // A failAt beyond the size of the bytes, such as npos, gives a source that ends normally: it
    // hands out 0 bytes once all are given.
    FailingSource(std::string bytes, std::size_t failAt, std::size_t chunk)
        : m_bytes(std::move(bytes))
        , m_failAt(failAt)
        , m_chunk(chunk)
    {
    }
    std::ptrdiff_t read(char* buffer, std::size_t size) override
    {
        // Checked before the end of the bytes, so a failAt equal to their size gives a failure
        // where a plain source would report the end. The position no longer moves after that, so
        // each later call fails too.
        if (m_given >= m_failAt) {
            return -1;
        }
        // The smallest limit wins. With 29 bytes, failAt 20 and chunk 4, a large buffer gets five
        // reads of 4 bytes and the sixth call fails; with a chunk of 1 << 20 it gets one read of
        // 20 and then the failure.
        const std::size_t n = std::min({size, m_chunk, m_failAt - m_given, m_bytes.size() - m_given});
        std::copy_n(m_bytes.data() + m_given, n, buffer);
        m_given += n;
        return static_cast<std::ptrdiff_t>(n);
    }

private:
    std::string m_bytes;
    std::size_t m_failAt;
    std::size_t m_chunk;
    // Both the offset of the next byte to copy and the count compared with m_failAt; it never
    // passes either m_failAt or the size of the bytes.
    std::size_t m_given = 0;
};

// The lines a reader gives from a failing source, and whether it then told the failure.
std::pair<Lines, bool> readFailing(const std::string& bytes, std::size_t failAt, std::size_t chunk)
{
    // The reader takes ownership of the source, so the source lives as long as the reader needs
    // it.
    LineReader reader;
    reader.open(std::make_unique<FailingSource>(bytes, failAt, chunk));
    Lines lines;
    std::string line;
    // Declared outside the loop because the value that ends it, a failure or the end, is what the
    // function reports.
    LineRead read;
    while ((read = reader.readLine(line)) == LineRead::Line) {
        lines.push_back(line);
    }
    // The string passed in must come back empty, so that neither the last whole line nor a cut
    // piece of the next one can be mistaken for a line.
    EXPECT_TRUE(line.empty());
    const bool failed = read == LineRead::Failed;
    EXPECT_EQ(reader.readLine(line), read) << "no line after the end or a failure";
    EXPECT_TRUE(line.empty());
    return {lines, failed};
}

TEST_F(ReturnsFileTest, LineEndsOfEveryKind)
{
    struct Case
    {
        std::string bytes;
        Lines lines;
    };
    // A line end closes a line and does not begin another, so "A\r\nB\r\n" gives two lines, not
    // three. The case with a zero byte passes its length of 5, since a string built from the bare
    // literal would stop at that byte; the reader must keep the zero inside the line.
    const Case cases[] = {
        {"A\r\nB\r\n", {"A", "B"}},
        {"A\r\nB", {"A", "B"}},
        {"A\nB\n", {"A", "B"}},
        {"A\rB\r", {"A", "B"}},
        {"A\r\n\r\nB", {"A", "", "B"}},
        {"A\n\rB", {"A", "", "B"}},   // LF then CR: two line ends
        {"A\r\r\nB", {"A", "", "B"}}, // CR, then CR LF
        {"\r\n", {""}},
        {"", {}},
        {std::string("A\0B\nC", 5), {std::string("A\0B", 3), "C"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readAll(writeBytes("lines.txt", c.bytes)), c.lines);
    }
}

TEST_F(ReturnsFileTest, CrLfSplitAcrossTheReadBufferIsOneLineEnd)
{
    // The reader fills 256 KiB at a time; put the CR as the buffer's last byte.
    const std::string first(256 * 1024 - 1, 'x');
    // The 262,143 letters fill all but one byte of the first 262,144, so the CR ends one fill and
    // the LF starts the next. A reader that forgot the CR between fills would give an extra empty
    // line before NEXT.
    const Lines lines = readAll(writeBytes("split.txt", first + "\r\nNEXT\r\n"));
    ASSERT_EQ(lines.size(), 2u);
    // The first line is itself longer than a line may be, so only its start is expected; substr
    // cuts at the reader's own limit.
    EXPECT_EQ(lines[0], first.substr(0, LineReader::kMaxLineBytes));
    EXPECT_EQ(lines[1], "NEXT");
}

TEST_F(ReturnsFileTest, AHugeLineKeepsOnlyItsStart)
{
    // Ten MiB of digits after the four that are checked. The reader has to skip the rest of the
    // line up to its line end; giving it in pieces would make more than two lines.
    const std::string huge = "5690" + std::string(10 * 1024 * 1024, '7');
    const Lines lines = readAll(writeBytes("huge.txt", huge + "\r\n5190"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), LineReader::kMaxLineBytes);
    EXPECT_EQ(lines[0].substr(0, 4), "5690");
    EXPECT_EQ(lines[1], "5190");
}

TEST_F(ReturnsFileTest, AReadErrorIsToldFromTheEndAndGivesNoCutLine)
{
    // 29 bytes: the first line end is at offsets 4 and 5, the second at 16 and 17, the third at 27
    // and 28. Each failAt below is read against these offsets; 20, for example, leaves only "56"
    // of the last line given.
    const std::string bytes = "5190\r\n5380 PARTY\r\n5680 ITEM\r\n";
    struct Case
    {
        std::size_t failAt;
        Lines lines;
        bool failed;
    };
    const Case cases[] = {
        {0, {}, true},
        {3, {}, true},                                             // inside the first line
        {5, {"5190"}, true},                                       // between its CR and LF: the CR ended the line
        {6, {"5190"}, true},                                       // right after a whole line
        {20, {"5190", "5380 PARTY"}, true},                        // inside the last line, which is not given cut
        {bytes.size(), {"5190", "5380 PARTY", "5680 ITEM"}, true}, // the very end still fails
        {std::string::npos, {"5190", "5380 PARTY", "5680 ITEM"}, false},
    };
    for (const Case& c : cases) {
        // The result must not depend on how the bytes arrive. One at a time separates each CR from
        // its LF, four at a time cuts inside lines, and the last size delivers all there is in one
        // read.
        for (const std::size_t chunk : {std::size_t(1), std::size_t(4), std::size_t(1 << 20)}) {
            SCOPED_TRACE(testing::Message() << "fail at " << c.failAt << ", chunk " << chunk);
            const auto [lines, failed] = readFailing(bytes, c.failAt, chunk);
            EXPECT_EQ(lines, c.lines);
            EXPECT_EQ(failed, c.failed);
        }
    }
}

TEST_F(ReturnsFileTest, AFileCutWhileItIsReadIsAReadErrorNotItsEnd)
{
    // Larger than the reader's buffer, so that the cut part is read after the cut.
    Lines records{"5190"};
    // Each record has over 160 characters, so the file passes 640,000 bytes and takes several
    // fills of the reader's buffer.
    for (int i = 0; i < 4000; ++i) {
        records.push_back("5680 ITEM " + std::to_string(i) + std::string(150, ' '));
    }
    const std::string p = path("cut.txt");
    writeReturnsFile(p, records);
    RecordingMessages messages;
    auto file = openReturnsFile(QString::fromStdString(p), messages);
    ASSERT_TRUE(file);
    CountingPump cutting;
    // On the second call the file is cut to 100,000 bytes, while the reader has already buffered
    // more than that. Its next read starts past the new end and yields no bytes, just as at a true
    // end, so the cut has to be noticed some other way. If truncate fails, the pump stops the run
    // and the expected ReadError does not come.
    cutting.keepGoing = [&p](int count) { return count != 2 || ::truncate(p.c_str(), 100000) == 0; };
    Lines seen;
    EXPECT_EQ(forEachRecord(*file, cutting,
                            [&](const std::string& line) {
                                seen.push_back(line);
                                return true;
                            }),
              ReadEnd::ReadError);
    // Fatal on purpose: std::equal below walks records for as many lines as were seen, so seen
    // must not be the longer one.
    ASSERT_LT(seen.size(), records.size());
    EXPECT_TRUE(std::equal(seen.begin(), seen.end(), records.begin())) << "every line given was whole";
    EXPECT_TRUE(messages.shown.empty());

    // A file that grows while it is read is read to its new end.
    openfiles::closeAll();
    // The first half left the file cut, so it is written whole again before the second opening.
    writeReturnsFile(p, records);
    file = openReturnsFile(QString::fromStdString(p), messages);
    ASSERT_TRUE(file);
    CountingPump growing;
    growing.keepGoing = [&p](int count) {
        // The line is added while most of the file is still unread. The temporary stream is
        // destroyed at the end of the statement, which flushes and closes it before reading goes
        // on.
        if (count == 2) {
            std::ofstream(p, std::ios::binary | std::ios::app) << "5680 ADDED\r\n";
        }
        return true;
    };
    seen.clear();
    EXPECT_EQ(forEachRecord(*file, growing,
                            [&](const std::string& line) {
                                seen.push_back(line);
                                return true;
                            }),
              ReadEnd::EndOfFile);
    EXPECT_EQ(seen.size(), records.size() + 1);
    EXPECT_EQ(seen.back(), "5680 ADDED");
}

TEST_F(ReturnsFileTest, AFirstLineThatCannotBeReadIsToldAsSuchNotAsTheWrongFormat)
{
    // This process's own memory, read from address 0, which is never mapped:
    // a regular file whose first read fails with an input/output error.
    sNorma = "58";
    RecordingMessages messages;
    // Opening succeeds here and only the first read fails, which separates this case from a file
    // that cannot be opened at all.
    EXPECT_FALSE(openReturnsFile(QStringLiteral("/proc/self/mem"), messages));
    EXPECT_EQ(messages.shown, (std::vector<RecordingMessages::Shown>{
                                  {QStringLiteral("No se puede leer el fichero de entrada"), MessageIcon::Critical}}));
    // The norm of an earlier file must survive a failed opening, and the number taken for the file
    // must be free again.
    EXPECT_EQ(sNorma, "58");
    EXPECT_EQ(openfiles::openCount(), 0);
}

// Each way a file can fail to be taken up, as its cause, and the message
// and icon a run shows for it; a file that is taken up stays open.
TEST_F(ReturnsFileTest, OpeningTellsWhyAFileCannotBeTakenUp)
{
    struct Case
    {
        std::string path;
        OpenError why;
        const char* message;
        MessageIcon icon;
    };
    // The files are written while the array is being built, so they all exist before the first
    // case runs.
    const Case cases[] = {
        {path("missing.txt"), OpenError::CannotOpen, "No se puede abrir el fichero de entrada", MessageIcon::Critical},
        {writeBytes("refused.txt", "5180\r\n"), OpenError::NotReturnsFile, "El fichero no tiene el formato correcto",
         MessageIcon::Information},
        {"/proc/self/mem", OpenError::CannotRead, "No se puede leer el fichero de entrada", MessageIcon::Critical},
        {writeBytes("ok.txt", "5190\r\n"), OpenError::None, "", MessageIcon::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A new one for each case, so that after a failure its fileNumber cannot be the number of
        // a file opened earlier.
        OpenedReturns file;
        EXPECT_EQ(openReturns(QString::fromStdString(c.path), file), c.why);
        EXPECT_EQ(describe(c.why), QString::fromUtf8(c.message));
        if (c.why != OpenError::None) {
            EXPECT_EQ(iconOf(c.why), c.icon);
        }
        EXPECT_EQ(openfiles::openCount(), c.why == OpenError::None ? 1 : 0);
        EXPECT_EQ(openfiles::isOpen(file.fileNumber), c.why == OpenError::None);
        // Brings the count back to 0, since the next case expects exactly 0 or 1.
        openfiles::closeAll();
    }
}

TEST_F(ReturnsFileTest, FilesThatCannotBeOpened)
{
    sNorma = "58";
    // The folder itself is among the paths: it exists, but a directory must be refused like a
    // missing file, with the same message.
    const std::vector<std::string> paths = {path("missing.txt"), m_dir.path().toStdString(), ""};
    for (const std::string& p : paths) {
        RecordingMessages messages;
        EXPECT_FALSE(openReturnsFile(QString::fromStdString(p), messages)) << p;
        EXPECT_EQ(messages.shown,
                  (std::vector<RecordingMessages::Shown>{
                      {QStringLiteral("No se puede abrir el fichero de entrada"), MessageIcon::Critical}}))
            << p;
        EXPECT_EQ(sNorma, "58");
        EXPECT_EQ(openfiles::openCount(), 0);
    }
}

TEST_F(ReturnsFileTest, ANamedPipeIsRefusedWithoutWaitingForAWriter)
{
    // Opening a pipe for reading waits until something writes to it: the run
    // (and the window) would hang there. It is not a returns file.
    const std::string p = path("pipe.txt");
    ASSERT_EQ(mkfifo(p.c_str(), 0600), 0);
    // Runs on another thread so that a hanging open can be timed out. The messages are local to
    // the task and come back by value, so the two threads share nothing but the path.
    auto opening = std::async(std::launch::async, [&p] {
        RecordingMessages messages;
        const bool opened = openReturnsFile(QString::fromStdString(p), messages).has_value();
        return std::make_pair(opened, messages.shown);
    });
    // The future of std::async waits for its task when destroyed, so simply failing here would
    // hang the test. Opening the write end for a moment releases the blocked reader, and wait lets
    // the task finish before FAIL returns.
    if (opening.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
        // Let the waiting open go on, so that the test ends.
        const int writer = ::open(p.c_str(), O_WRONLY | O_NONBLOCK);
        ::close(writer);
        opening.wait();
        FAIL() << "opening a named pipe waited for a writer";
    }
    const auto [opened, shown] = opening.get();
    EXPECT_FALSE(opened);
    EXPECT_EQ(shown, (std::vector<RecordingMessages::Shown>{
                         {QStringLiteral("No se puede abrir el fichero de entrada"), MessageIcon::Critical}}));
    EXPECT_EQ(openfiles::openCount(), 0);
}

TEST_F(ReturnsFileTest, AnUnreadableFileCannotBeOpened)
{
    if (geteuid() == 0) {
        GTEST_SKIP() << "running as root, which reads any file whatever its mode";
    }
    const std::string p = writeBytes("locked.txt", "5190\r\n");
    // Mode 0 takes away all access to the file. The temporary folder can still be removed, because
    // deleting a file depends on the rights to its folder.
    ASSERT_EQ(chmod(p.c_str(), 0), 0);
    RecordingMessages messages;
    EXPECT_FALSE(openReturnsFile(QString::fromStdString(p), messages));
    // Must be fatal, because the next line indexes the first message.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Critical);
}

TEST_F(ReturnsFileTest, FirstLinesThatAreRefusedCloseTheFile)
{
    // Only the first line counts: "\r\n5190" is refused although a good number follows in the
    // second line. "519" is a digit short, and the entry with zero bytes states its length so that
    // they reach the file.
    const std::string refused[] = {"",
                                   "\r\n5190",
                                   "519",
                                   "5180" + std::string(158, ' ') + "\r\n",
                                   std::string("\0\0\0\0\xff\xfe", 6),
                                   "\xE1\xE9\xB9\xB0"};
    for (const std::string& bytes : refused) {
        // Set again in each round to a value other than the "58" that an accepted file sets below,
        // so any change made by a refused file shows.
        sNorma = "19";
        RecordingMessages messages;
        EXPECT_FALSE(openReturnsFile(QString::fromStdString(writeBytes("bad.txt", bytes)), messages));
        EXPECT_EQ(messages.shown,
                  (std::vector<RecordingMessages::Shown>{
                      {QStringLiteral("El fichero no tiene el formato correcto"), MessageIcon::Information}}));
        EXPECT_EQ(sNorma, "19");
        EXPECT_EQ(openfiles::openCount(), 0);
    }
}

TEST_F(ReturnsFileTest, AcceptedFileSetsTheNormAndStaysOpen)
{
    // Cleared so that the "58" checked below can only come from this opening, not from an earlier
    // test.
    sNorma.clear();
    RecordingMessages messages;
    auto file = openReturnsFile(QString::fromStdString(writeBytes("ok.txt", "0195\r\n")), messages);
    ASSERT_TRUE(file);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(sNorma, "58");
    // The first line is kept without its line end, so it can be examined as a record like the
    // others.
    EXPECT_EQ(file->firstLine, "0195");
    EXPECT_TRUE(openfiles::isOpen(file->fileNumber));
}

TEST_F(ReturnsFileTest, EveryLineIsExaminedFirstAndLastIncluded)
{
    const Lines records = {"5390 FIRST", "5680 ITEM", "5880", "5680 LAST"};
    for (const char* end : {"\r\n", "\n", "\r"}) {
        // Without the trailing line end the last record stops at the end of the file and must
        // still be examined.
        for (bool trailing : {true, false}) {
            const std::string p = path("records.txt");
            writeReturnsFile(p, records, end, trailing);
            CountingPump pump;
            EXPECT_EQ(examined(p, &pump), records) << "line end " << int(end[0]) << " trailing " << trailing;
            // The pump is asked once for each line, the last one included.
            EXPECT_EQ(pump.count, 4);
            openfiles::closeAll();
        }
    }
    // A one-line file has its line examined; an empty line at the end is a line.
    writeReturnsFile(path("one.txt"), {"5190"});
    EXPECT_EQ(examined(path("one.txt")), Lines{"5190"});
    writeBytes("empty-last.txt", "5190\r\n5680\r\n\r\n");
    EXPECT_EQ(examined(path("empty-last.txt")), (Lines{"5190", "5680", ""}));
}

TEST_F(ReturnsFileTest, ReadingStopsWhenTheRunOrTheUserSaysSo)
{
    const std::string p = path("stop.txt");
    writeReturnsFile(p, {"5190", "5380", "5680", "5680"});
    RecordingMessages messages;

    auto file = openReturnsFile(QString::fromStdString(p), messages);
    ASSERT_TRUE(file);
    CountingPump pump;
    int seen = 0;
    // The callback accepts the first line and refuses the second. The pump is asked only after an
    // accepted line, so two lines are seen but it is called once.
    EXPECT_EQ(forEachRecord(*file, pump, [&](const std::string&) { return ++seen < 2; }), ReadEnd::StoppedByRun);
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(pump.count, 1);
    openfiles::closeAll();

    // Opening again starts from the first line, so the second half does not go on where the first
    // stopped.
    file = openReturnsFile(QString::fromStdString(p), messages);
    ASSERT_TRUE(file);
    CountingPump closing;
    closing.keepGoing = [](int count) { return count < 3; };
    seen = 0;
    // The comma makes the callback count and then always agree, so only the pump can stop this
    // run. It refuses on its third call, after the third of four lines.
    EXPECT_EQ(forEachRecord(*file, closing, [&](const std::string&) { return ++seen, true; }), ReadEnd::StoppedByUser);
    EXPECT_EQ(seen, 3);
}

TEST_F(ReturnsFileTest, OpenFileTableHandsOutTheLowestFreeNumber)
{
    const QString p = QString::fromStdString(writeBytes("t.txt", "5190\r\n"));
    // Asking for a free number does not reserve it; only open takes it.
    EXPECT_EQ(openfiles::freeFile(), 1);
    ASSERT_TRUE(openfiles::open(1, p));
    EXPECT_FALSE(openfiles::open(1, p)); // the number is taken
    EXPECT_EQ(openfiles::freeFile(), 2);
    // The same path may be open under two numbers at once, each with its own entry.
    ASSERT_TRUE(openfiles::open(2, p));
    openfiles::close(1);
    // The gap left by 1 is filled before 3 is handed out, even though 2 is still open.
    EXPECT_EQ(openfiles::freeFile(), 1);
    openfiles::close(1); // already closed: nothing happens
    EXPECT_EQ(openfiles::openCount(), 1);
    // A failed open must leave its number unused.
    EXPECT_FALSE(openfiles::open(3, QString::fromStdString(path("nothing-here"))));
    EXPECT_FALSE(openfiles::isOpen(3));
    openfiles::closeAll();
    EXPECT_EQ(openfiles::openCount(), 0);
    // A number that is no longer open has no reader, so callers get a null pointer.
    EXPECT_EQ(openfiles::reader(2), nullptr);
}

} // namespace
