// Receipts printed on the default printer through a real CUPS spooler: the
// test starts its own cupsd, with every folder under a temporary one, makes
// a cups-pdf queue the default destination, prints a five-receipt file with
// ImprimirRecibos and checks that one job of three pages came out.
//
// It needs root (cups-pdf and cupsd's own users) and Debian's cups and
// printer-driver-cups-pdf. In CI (CI=true) it must run; elsewhere it is
// skipped, saying why, when the spooler cannot be started.
#include "RecordingPrinter.h"
#include "tests/support/Command.h"
#include "tests/support/GuiApplication.h"
#include "tests/support/RecordBuilder.h"
#include "tests/support/SilentSpooler.h"

#include "core/EventPump.h"
#include "printing/PictureWindow.h"
#include "printing/QtReceiptPrinter.h"
#include "printing/modImprimir.h"
#include "returns/OpenFiles.h"
#include "tests/support/FileSizeLimit.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cups/cups.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include <iostream>
#include <optional>

using namespace printing;
using namespace printing::testing;

namespace {

const QString kQueue = QStringLiteral("tolvan-test");
const QString kPpd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
const QString kBackend = QStringLiteral("/usr/lib/cups/backend/cups-pdf");
// Where cups-pdf puts its files and its log when its queue has no configuration of its own.
const QString kCupsPdfOut = QStringLiteral("/var/spool/cups-pdf");
const QString kCupsPdfLog = QStringLiteral("/var/log/cups/cups-pdf-tolvan-test_log");

// cups-pdf writes every queue's files into the one folder above, named by
// job number, which every test's own cupsd counts from 1: a test that
// reads (and removes) its PDF there holds this lock while it prints, so
// that tests of other test runs on the machine cannot take each other's
// files. Waits at most a minute for it.
class CupsPdfOutputLock
{
public:
    CupsPdfOutputLock()
    {
        m_fd = ::open("/tmp/tolvan-cups-pdf-output.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        QElapsedTimer waited;
        waited.start();
        while (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if (waited.elapsed() > 60000) {
                ::close(m_fd);
                m_fd = -1;
                break;
            }
            QThread::msleep(50);
        }
    }
    ~CupsPdfOutputLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // and with it the lock
    }
    CupsPdfOutputLock(const CupsPdfOutputLock&) = delete;
    CupsPdfOutputLock& operator=(const CupsPdfOutputLock&) = delete;

    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// A cupsd of the test's own: configuration, spool, state and logs under one
// temporary folder, listening on a local socket there only. Stopped and
// removed when the object goes.
class OwnSpooler
{
public:
    ~OwnSpooler() { stop(); }

    // Empty when the spooler runs with the queue, as the default one unless
    // told otherwise; else why not.
    QString start(bool queueIsDefault = true)
    {
        if (geteuid() != 0) {
            return QStringLiteral("needs root: cups-pdf and cupsd's filter user");
        }
        for (const QString& tool : {QStringLiteral("cupsd"), QStringLiteral("lpadmin"), QStringLiteral("lpstat")}) {
            if (QStandardPaths::findExecutable(tool, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")})
                    .isEmpty()) {
                return tool + QStringLiteral(" is missing (Debian cups)");
            }
        }
        if (!QFileInfo::exists(kBackend) || !QFileInfo::exists(kPpd)) {
            return QStringLiteral("cups-pdf is missing (Debian printer-driver-cups-pdf)");
        }
        const group* lp = getgrnam("lp");
        if (!lp) {
            return QStringLiteral("there is no lp group");
        }
        m_root = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tolvan-cups-XXXXXX"));
        if (!m_root->isValid()) {
            return QStringLiteral("cannot make a temporary folder");
        }
        const QString r = m_root->path();
        // cupsd's filters run as lp and must reach the spool and temporary files.
        QFile::setPermissions(r, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                     | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                     | QFileDevice::ExeOther);
        for (const char* sub : {"etc", "spool", "tmp", "cache", "state", "log"}) {
            QDir(r).mkdir(QString::fromLatin1(sub));
        }
        const QByteArray tmp = QFile::encodeName(r + QStringLiteral("/tmp"));
        if (chown(tmp.constData(), 0, lp->gr_gid) != 0 || chmod(tmp.constData(), 01770) != 0) {
            return QStringLiteral("cannot prepare the spooler's temporary folder");
        }
        m_socket = r + QStringLiteral("/cups.sock");
        const QString cupsd = QStringLiteral(
                                  "Listen %1\nLogLevel info\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                                  "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                  "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                                  .arg(m_socket);
        const QString files = QStringLiteral("ServerRoot %1/etc\nRequestRoot %1/spool\nTempDir %1/tmp\n"
                                             "CacheDir %1/cache\nStateDir %1/state\nErrorLog %1/log/error_log\n"
                                             "AccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
                                             "Printcap %1/printcap\nFileDevice No\nUser lp\nGroup lp\n"
                                             "SystemGroup root\n")
                                  .arg(r);
        if (!writeBytes(r + QStringLiteral("/etc/cupsd.conf"), cupsd.toUtf8())
            || !writeBytes(r + QStringLiteral("/etc/cups-files.conf"), files.toUtf8())) {
            return QStringLiteral("cannot write the spooler's configuration");
        }
        // Every CUPS client, the printer under test and the lp tools, talks to this spooler.
        qputenv("CUPS_SERVER", QFile::encodeName(m_socket));
        cupsSetServer(QFile::encodeName(m_socket).constData());
        qunsetenv("LPDEST");
        qunsetenv("PRINTER");

        m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
        m_cupsd.start(QStringLiteral("cupsd"),
                      {QStringLiteral("-f"), QStringLiteral("-c"), r + QStringLiteral("/etc/cupsd.conf"),
                       QStringLiteral("-s"), r + QStringLiteral("/etc/cups-files.conf")});
        if (!m_cupsd.waitForStarted(10000)) {
            return QStringLiteral("cupsd did not start: ") + m_cupsd.errorString();
        }
        QElapsedTimer waited;
        waited.start();
        while (runCommand(QStringLiteral("lpstat"), {QStringLiteral("-r")}).exitCode != 0) {
            if (m_cupsd.state() != QProcess::Running || waited.elapsed() > 15000) {
                return QStringLiteral("cupsd is not answering: ") + QString::fromLocal8Bit(m_cupsd.readAll())
                       + errorLog();
            }
            QThread::msleep(100);
        }
        // A freshly started cupsd on a busy machine has once refused the first
        // lpadmin connection: try the queue set-up a few times.
        Command add, def;
        for (int attempt = 0; attempt < 5; ++attempt) {
            add = runCommand(QStringLiteral("lpadmin"),
                             {QStringLiteral("-p"), kQueue, QStringLiteral("-E"), QStringLiteral("-v"),
                              QStringLiteral("cups-pdf:/") + kQueue, QStringLiteral("-P"), kPpd});
            def = add.exitCode == 0 && queueIsDefault
                      ? runCommand(QStringLiteral("lpadmin"), {QStringLiteral("-d"), kQueue})
                      : add;
            if (add.exitCode == 0 && def.exitCode == 0) {
                return {};
            }
            QThread::msleep(500);
        }
        return QStringLiteral("cannot set up the cups-pdf queue: ") + add.output + def.output;
    }

    void stop()
    {
        if (m_cupsd.state() != QProcess::NotRunning) {
            m_cupsd.terminate();
            if (!m_cupsd.waitForFinished(10000)) {
                m_cupsd.kill();
                m_cupsd.waitForFinished(5000);
            }
        }
    }

    bool running() const { return m_cupsd.state() == QProcess::Running; }
    QString logPath(const char* name) const
    {
        return m_root->path() + QStringLiteral("/log/") + QString::fromLatin1(name);
    }
    QString errorLog() const
    {
        QFile f(logPath("error_log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll().right(4000)) : QString();
    }

private:
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_socket;
    QProcess m_cupsd;
};

class SpoolerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { startGuiApplication("printing_spooler_tests"); }
    void TearDown() override { returns::openfiles::closeAll(); }

    // Starts `spooler`, or says why the test cannot go on: a failure in CI,
    // where it must run, a skip elsewhere.
    static void startOrSkip(OwnSpooler& spooler, bool queueIsDefault = true)
    {
        const QString whyNot = spooler.start(queueIsDefault);
        if (whyNot.isEmpty()) {
            return;
        }
        if (qgetenv("CI") == "true") {
            FAIL() << "the print spooler could not be started: " << whyNot.toStdString();
        }
        GTEST_SKIP() << "the print spooler could not be started: " << whyNot.toStdString();
    }
};

const QString kProblema = QStringLiteral("Hubo un problema al imprimir en su impresora.");

// Every job the spooler holds or has held, one line each.
QString allJobs()
{
    return runCommand(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o")})
        .output.trimmed();
}

// The job's lines in the page log: one per job, "total N" once the job is done.
QStringList pageLogLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromLocal8Bit(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST_F(SpoolerTest, FiveReceiptsComeOutAsOneJobOfThreePages)
{
    const bool inCi = qgetenv("CI") == "true";
    const CupsPdfOutputLock outputLock;
    ASSERT_TRUE(outputLock.held()) << "another test run kept cups-pdf's folder for a minute";
    OwnSpooler spooler;
    const QString whyNot = spooler.start();
    if (!whyNot.isEmpty()) {
        if (inCi) {
            FAIL() << "the print spooler could not be started: " << whyNot.toStdString();
        }
        GTEST_SKIP() << "the print spooler could not be started: " << whyNot.toStdString();
    }
    const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
    // The queue's log is made by this test: take it away again when done.
    struct LogCleanup
    {
        bool existed = QFileInfo::exists(kCupsPdfLog);
        ~LogCleanup()
        {
            if (!existed) {
                QFile::remove(kCupsPdfLog);
            }
        }
    } logCleanup;

    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    std::vector<std::string> lines{presentador("58"), ordenante("ORDENANTE", "21000418450200051332")};
    for (int i = 0; i < 5; ++i) {
        lines.push_back(Devolucion{.referencia = "SPOOL" + std::to_string(i)});
    }
    lines.push_back(RecordBuilder("59"));
    const TemporaryReturnsFile file(lines);

    QtReceiptPrinter printer; // the default printer
    RecordingMessages messages;
    NoEventPump pump;
    ResourcePictureWindow window;
    ImprimirRecibos(file.path(), messages, pump, printer, window);
    ASSERT_TRUE(messages.shown.empty()) << messages.shown[0].text.toStdString();
    EXPECT_EQ(printer.lastDestination(), kQueue);
    const int job = printer.lastJobId();
    ASSERT_GT(job, 0);

    // Wait for the spooler to finish the job.
    const QString jobName = kQueue + QLatin1Char('-') + QString::number(job);
    QElapsedTimer waited;
    waited.start();
    Command completed;
    while (!(completed = runCommand(QStringLiteral("lpstat"),
                                    {QStringLiteral("-W"), QStringLiteral("completed"), QStringLiteral("-o"), kQueue}))
                .output.contains(jobName)) {
        ASSERT_LT(waited.elapsed(), 90000) << "the job did not complete\n" << spooler.errorLog().toStdString();
        ASSERT_TRUE(spooler.running());
        QThread::msleep(200);
    }
    // One job in all, and it is done.
    const Command all = runCommand(QStringLiteral("lpstat"),
                                   {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o")});
    EXPECT_EQ(all.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 1) << all.output.toStdString();
    EXPECT_TRUE(runCommand(QStringLiteral("lpstat"), {QStringLiteral("-o")}).output.trimmed().isEmpty());

    // The spooler counted three pages for it, under the returns file's name.
    const QStringList pageLog = pageLogLines(spooler.logPath("page_log"));
    ASSERT_EQ(pageLog.size(), 1) << pageLog.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(pageLog[0].startsWith(kQueue + QStringLiteral(" root ") + QString::number(job) + QLatin1Char(' ')));
    EXPECT_TRUE(pageLog[0].contains(QStringLiteral(" total 3 "))) << pageLog[0].toStdString();
    EXPECT_TRUE(pageLog[0].contains(QStringLiteral(" Tolvan - recibos - DEVOL.TXT "))) << pageLog[0].toStdString();

    // And cups-pdf wrote a PDF of three pages, which the test takes away again.
    std::optional<QString> output;
    QDirIterator it(kCupsPdfOut, {QStringLiteral("*-job_%1.pdf").arg(job)}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).lastModified() >= started) {
            output = path;
        }
    }
    ASSERT_TRUE(output.has_value()) << "no PDF from cups-pdf under " << kCupsPdfOut.toStdString();
    const Command info = runCommand(QStringLiteral("pdfinfo"), {*output});
    QFile::remove(*output);
    EXPECT_TRUE(info.output.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))))
        << info.output.toStdString();
    // cups-pdf writes the job's name as the PDF's title.
    EXPECT_TRUE(
        info.output.contains(QRegularExpression(QStringLiteral("Title:\\s+\\(?Tolvan - recibos - DEVOL\\.TXT\\)?\\n"))))
        << info.output.toStdString();
}

TEST_F(SpoolerTest, APrintFileCutShortByAFullDiskIsNotSentAndNotLeft)
{
    OwnSpooler spooler;
    const QString whyNot = spooler.start();
    if (!whyNot.isEmpty()) {
        if (qgetenv("CI") == "true") {
            FAIL() << "the print spooler could not be started: " << whyNot.toStdString();
        }
        GTEST_SKIP() << "the print spooler could not be started: " << whyNot.toStdString();
    }
    const TemporaryReturnsFile file({presentador("19"), Devolucion{}, Devolucion{}, Devolucion{}, RecordBuilder("59")});
    // The spool file goes to a temporary folder of the test's own.
    QTemporaryDir spoolFolder;
    const QByteArray savedTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(spoolFolder.path()));

    QtReceiptPrinter printer;
    RecordingMessages messages;
    NoEventPump pump;
    ResourcePictureWindow window;
    // No file may grow past 32 KiB, as on a full disk; the picture alone is larger.
    {
        const FileSizeLimit limit(32768);
        ImprimirRecibos(file.path(), messages, pump, printer, window);
    }
    if (savedTmp.isNull()) {
        qunsetenv("TMPDIR");
    } else {
        qputenv("TMPDIR", savedTmp);
    }

    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, kProblema + QStringLiteral("\nNo queda espacio para el trabajo de impresión."));
    EXPECT_EQ(printer.lastJobId(), 0);
    const Command all = runCommand(QStringLiteral("lpstat"),
                                   {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o")});
    EXPECT_TRUE(all.output.trimmed().isEmpty()) << "a job was sent: " << all.output.toStdString();
    EXPECT_EQ(QDir(spoolFolder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList());
}

TEST_F(SpoolerTest, WithNoSpoolerRunningTheRunFailsAndPrintsNothing)
{
    // A spooler address where nothing listens: no spooler runs at all.
    QTemporaryDir dir;
    const QByteArray nowhere = QFile::encodeName(dir.filePath(QStringLiteral("no-cups.sock")));
    qputenv("CUPS_SERVER", nowhere);
    cupsSetServer(nowhere.constData());
    qunsetenv("LPDEST");
    qunsetenv("PRINTER");

    const TemporaryReturnsFile file({presentador("19"), Devolucion{}, RecordBuilder("59")});
    QtReceiptPrinter printer;
    RecordingMessages messages;
    NoEventPump pump;
    ResourcePictureWindow window;
    ImprimirRecibos(file.path(), messages, pump, printer, window);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, kProblema + QStringLiteral("\nEl servicio de impresión no responde."));
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::None);
    EXPECT_EQ(printer.lastJobId(), 0);
    // Every operation fails, not only the first.
    EXPECT_EQ(printer.setCurrentX(1.0f).error, PrintError::NoSpooler);
    EXPECT_EQ(printer.printText(QStringLiteral("x")).error, PrintError::NoSpooler);
    EXPECT_EQ(printer.endDocument().error, PrintError::NoSpooler);
    EXPECT_EQ(returns::openfiles::openCount(), 1);
}

TEST_F(SpoolerTest, ASpoolerWithoutADefaultPrinterSaysSo)
{
    OwnSpooler spooler;
    startOrSkip(spooler, false);
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    const TemporaryReturnsFile file({presentador("19"), Devolucion{}, RecordBuilder("59")});
    QtReceiptPrinter printer;
    RecordingMessages messages;
    NoEventPump pump;
    ResourcePictureWindow window;
    ImprimirRecibos(file.path(), messages, pump, printer, window);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, kProblema + QStringLiteral("\nNo hay ninguna impresora predeterminada."));
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::None);
    EXPECT_EQ(printer.lastJobId(), 0);
    EXPECT_TRUE(allJobs().isEmpty()) << allJobs().toStdString();
}

// A default printer that is stopped, or that does not accept jobs, would take
// the job and keep it waiting: the run is told why and sends none, whether the
// printer was so when the run began or became so while it drew the receipts.
TEST_F(SpoolerTest, AStoppedOrRefusingDefaultPrinterGetsNoJob)
{
    OwnSpooler spooler;
    startOrSkip(spooler);
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    struct Case
    {
        const char* name;
        const char* stop;  // the CUPS command that stops the queue
        const char* start; // and the one that puts it back
        bool whileDrawing; // stopped after the run has begun
    };
    const Case cases[] = {
        {"disabled", "cupsdisable", "cupsenable", false},
        {"rejecting jobs", "cupsreject", "cupsaccept", false},
        {"disabled while drawing", "cupsdisable", "cupsenable", true},
    };
    const TemporaryReturnsFile file({presentador("19"), Devolucion{}, Devolucion{}, Devolucion{}, RecordBuilder("59")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto stop = [&c] {
            const Command stopped = runCommand(QString::fromLatin1(c.stop), {kQueue});
            ASSERT_EQ(stopped.exitCode, 0) << stopped.output.toStdString();
        };
        // Stops the queue at the second receipt's picture: the run has looked
        // the queue up by then.
        struct StoppingWindow final : PictureWindow
        {
            ResourcePictureWindow real;
            std::function<void()> stopAt2;
            int pictures = 0;
            bool ensureLoaded() override { return real.ensureLoaded(); }
            const QImage* picture() override
            {
                if (++pictures == 2 && stopAt2) {
                    stopAt2();
                }
                return real.picture();
            }
        } window;
        if (c.whileDrawing) {
            window.stopAt2 = stop;
        } else {
            stop();
        }
        QtReceiptPrinter printer;
        RecordingMessages messages;
        NoEventPump pump;
        ImprimirRecibos(file.path(), messages, pump, printer, window);
        ASSERT_EQ(messages.shown.size(), 1u) << "the job was taken";
        EXPECT_EQ(messages.shown[0].text,
                  kProblema + QStringLiteral("\nLa impresora está detenida o no acepta trabajos."));
        EXPECT_EQ(printer.lastJobId(), 0);
        EXPECT_TRUE(allJobs().isEmpty()) << "a job was sent: " << allJobs().toStdString();
        EXPECT_EQ(window.pictures, c.whileDrawing ? 3 : 0);
        returns::openfiles::closeAll();
        ASSERT_EQ(runCommand(QString::fromLatin1(c.start), {kQueue}).exitCode, 0);
    }
}

// The spooler takes a job's name of at most 255 bytes and refuses control
// characters in it: a file name that long, or holding a line end, still
// names a job that is taken, cut between characters and with a space for the line end.
TEST_F(SpoolerTest, ALongOrOddFileNameStillNamesATakenJob)
{
    const CupsPdfOutputLock outputLock;
    ASSERT_TRUE(outputLock.held()) << "another test run kept cups-pdf's folder for a minute";
    OwnSpooler spooler;
    startOrSkip(spooler);
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    struct LogCleanup
    {
        bool existed = QFileInfo::exists(kCupsPdfLog);
        ~LogCleanup()
        {
            if (!existed) {
                QFile::remove(kCupsPdfLog);
            }
        }
    } logCleanup;
    QTemporaryDir dir;
    // 250 bytes of name: two-byte letters, so that the cut falls inside one.
    const QString longName = QString(124, QChar(0x00D1)) + QStringLiteral(".TXT");
    const QString oddName = QStringLiteral("DEVOL\nMARZO.TXT");
    const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
    ResourcePictureWindow window;
    std::vector<int> jobs;
    for (const QString& name : {longName, oddName}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = dir.filePath(name);
        ASSERT_TRUE(writeReturnsFile(QFile::encodeName(path).toStdString(),
                                     {presentador("19"), Devolucion{}, RecordBuilder("59")}));
        QtReceiptPrinter printer;
        RecordingMessages messages;
        NoEventPump pump;
        ImprimirRecibos(path, messages, pump, printer, window);
        EXPECT_TRUE(messages.shown.empty()) << messages.shown[0].text.toStdString();
        ASSERT_GT(printer.lastJobId(), 0);
        jobs.push_back(printer.lastJobId());
        returns::openfiles::closeAll();
    }
    // Wait for both jobs to be done and for cups-pdf's files of them, which
    // the test takes away again.
    QElapsedTimer waited;
    waited.start();
    for (const int job : jobs) {
        const QString jobName = kQueue + QLatin1Char('-') + QString::number(job);
        while (!runCommand(QStringLiteral("lpstat"),
                           {QStringLiteral("-W"), QStringLiteral("completed"), QStringLiteral("-o"), kQueue})
                    .output.contains(jobName)) {
            ASSERT_LT(waited.elapsed(), 90000) << "job " << job << " did not complete\n"
                                               << spooler.errorLog().toStdString();
            QThread::msleep(200);
        }
        std::optional<QString> output;
        while (!output) {
            QDirIterator it(kCupsPdfOut, {QStringLiteral("*-job_%1.pdf").arg(job)}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                const QFileInfo info(path);
                if (info.lastModified() >= started && info.size() > 0) {
                    output = path;
                }
            }
            ASSERT_LT(waited.elapsed(), 90000) << "no PDF of job " << job << " under " << kCupsPdfOut.toStdString();
            QThread::msleep(100);
        }
        QFile::remove(*output);
    }
    const QStringList pageLog = pageLogLines(spooler.logPath("page_log"));
    ASSERT_EQ(pageLog.size(), 2) << pageLog.join(QLatin1Char('\n')).toStdString();
    // "Tolvan - recibos - " and 118 of the 124 letters make 255 bytes.
    EXPECT_TRUE(
        pageLog[0].contains(QStringLiteral(" Tolvan - recibos - ") + QString(118, QChar(0x00D1)) + QLatin1Char(' ')))
        << pageLog[0].toStdString();
    EXPECT_TRUE(pageLog[1].contains(QStringLiteral(" Tolvan - recibos - DEVOL MARZO.TXT ")))
        << pageLog[1].toStdString();
}

// Lets the run's and the printer's waits through, noting the longest time
// between two of them; says the program is closing once `closeAfterMs` have
// passed since the first (never when 0).
class TimingPump final : public EventPump
{
public:
    bool processEvents() override
    {
        if (!m_clock.isValid()) {
            m_clock.start();
        } else {
            longestGapMs = std::max(longestGapMs, m_clock.elapsed() - m_last);
        }
        m_last = m_clock.elapsed();
        ++calls;
        return closeAfterMs == 0 || m_last < closeAfterMs;
    }
    int calls = 0;
    qint64 longestGapMs = 0;
    qint64 closeAfterMs = 0;

private:
    QElapsedTimer m_clock;
    qint64 m_last = 0;
};

TEST_F(SpoolerTest, ASpoolerThatDoesNotAnswerFailsInTimeAndTheWindowKeepsAnswering)
{
    SilentSpooler silent;
    ASSERT_TRUE(silent.listening()) << std::strerror(errno);
    qputenv("CUPS_SERVER", silent.path());
    cupsSetServer(silent.path().constData());
    qunsetenv("LPDEST");
    qunsetenv("PRINTER");
    const TemporaryReturnsFile file({presentador("19"), Devolucion{}, RecordBuilder("59")});
    ResourcePictureWindow window;

    // The run fails after a few seconds, letting the events through meanwhile.
    {
        TimingPump pump;
        QtReceiptPrinter printer(&pump);
        RecordingMessages messages;
        QElapsedTimer took;
        took.start();
        ImprimirRecibos(file.path(), messages, pump, printer, window);
        const qint64 ms = took.elapsed();
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, kProblema + QStringLiteral("\nEl servicio de impresión no responde."));
        EXPECT_EQ(printer.lastJobId(), 0);
        EXPECT_LT(ms, 20000) << "the spooler was waited for too long";
        EXPECT_GT(pump.calls, 50) << "the events were not let through while waiting";
        EXPECT_LT(pump.longestGapMs, 500) << "the window went unanswered for that long";
        std::cout << "silent spooler: the run failed after " << ms << " ms; longest gap between events "
                  << pump.longestGapMs << " ms\n";
    }
    returns::openfiles::closeAll();

    // Closing the program while the spooler is waited for ends the run at
    // once, without a message box that would keep the program open.
    {
        TimingPump closing;
        closing.closeAfterMs = 300;
        QtReceiptPrinter printer(&closing);
        RecordingMessages messages;
        QElapsedTimer took;
        took.start();
        ImprimirRecibos(file.path(), messages, closing, printer, window);
        EXPECT_LT(took.elapsed(), 2000);
        EXPECT_TRUE(messages.shown.empty());
        EXPECT_EQ(printer.lastJobId(), 0);
    }
}

TEST_F(SpoolerTest, PdfOutputDoesNotWaitForASpoolerThatDoesNotAnswer)
{
    SilentSpooler silent;
    ASSERT_TRUE(silent.listening()) << std::strerror(errno);
    qputenv("CUPS_SERVER", silent.path());
    cupsSetServer(silent.path().constData());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("recibos.pdf"));
    const TemporaryReturnsFile file({presentador("19"), Devolucion{}, RecordBuilder("59")});
    QtReceiptPrinter printer(pdf);
    RecordingMessages messages;
    NoEventPump pump;
    ResourcePictureWindow window;
    QElapsedTimer took;
    took.start();
    ImprimirRecibos(file.path(), messages, pump, printer, window);
    EXPECT_LT(took.elapsed(), 3000);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    cupsSetServer(nullptr);
    qunsetenv("CUPS_SERVER");
}

} // namespace
