// Prints 2,000 receipts through the Qt printer into a PDF and reports how
// many receipts a second that makes and how large the PDF is.
//
//   print_receipts_bench [receipts] [output.pdf]
#include "tests/support/RecordBuilder.h"
#include "tests/support/RecordingMessages.h"

#include "core/EventPump.h"
#include "printing/PictureWindow.h"
#include "printing/QtReceiptPrinter.h"
#include "printing/modImprimir.h"
#include "returns/OpenFiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QTemporaryDir>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The lines of a norm 58 returns file: one presenter, one ordering party per 50 items.
std::vector<std::string> returnsLines(int receipts)
{
    // For 120 receipts this makes 125 lines: the presenter, party headers before items 0, 50 and
    // 100, the 120 items and the closing record.
    std::vector<std::string> lines;
    lines.push_back(
        padded("5195B12345678000311204" + std::string(6, ' ') + padded("PRESENTADOR SA", 64) + "0182", 162));
    for (int i = 0; i < receipts; ++i) {
        if (i % 50 == 0) {
            lines.push_back(padded("5380B12345678000" + std::string(12, ' ')
                                       + padded("ORDENANTE " + std::to_string(i / 50), 40) + "21000418450200051332",
                                   162));
        }
        char amount[16];
        // Amounts rise by 37 per receipt, in ten digits: receipt 2 gives 0000001074.
        std::snprintf(amount, sizeof amount, "%010d", 1000 + i * 37);
        const std::string reference = padded("R" + std::to_string(100000 + i), 12);
        // The reason digit before the final date cycles through 1 to 4.
        lines.push_back("5680B12345678000" + reference + padded("TITULAR " + std::to_string(i), 40)
                        + "00491500051234567890" + amount + "000001" + padded("INT" + std::to_string(i), 10)
                        + padded("CUOTA " + std::to_string(i), 40) + std::to_string(1 + i % 4) + "150105");
    }
    lines.push_back(padded("5895B12345678000", 104));
    return lines;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt needs the application object before fonts and painting can be used.
    QGuiApplication app(argc, argv);
    const int receipts = argc > 1 ? std::atoi(argv[1]) : 2000;
    // The directory is deleted when main ends, and the default PDF with it; pass a second argument
    // to keep the PDF.
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("DEVOL.TXT"));
    const QString pdf = argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath(QStringLiteral("recibos.pdf"));
    if (!dir.isValid() || !writeReturnsFile(QFile::encodeName(input).toStdString(), returnsLines(receipts))) {
        std::fprintf(stderr, "cannot write the returns file\n");
        return 1;
    }
    // Set before the printer is made and the run starts, because a default locale affects only the
    // QLocale objects created after it.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));

    QtReceiptPrinter printer(pdf);
    ResourcePictureWindow window;
    NoEventPump pump;
    PrintedMessages messages;
    QElapsedTimer timer;
    // Started last, so neither writing the input nor building the printer is counted.
    timer.start();
    ImprimirRecibos(input, messages, pump, printer, window);
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    // Placed after the time is taken and before the failure check, so the files are closed on both
    // outcomes.
    returns::openfiles::closeAll();
    // A message of whatever kind counts as a failed run, and no figures are printed.
    if (messages.count != 0) {
        std::fprintf(stderr, "the run failed (its message above)\n");
        return 1;
    }
    const double megabytes = static_cast<double>(QFileInfo(pdf).size()) / (1024.0 * 1024.0);
    // Image objects in the PDF: the receipt picture should be stored once.
    QFile written(pdf);
    // A PDF that cannot be opened gives empty bytes, and so a picture count of 0.
    const QByteArray bytes = written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
    // This counts the marker in the raw bytes, with exactly one space; a soft mask is an image
    // object as well and adds to the count.
    const qsizetype images = bytes.count("/Subtype /Image");
    std::printf("receipts:            %d\n", receipts);
    std::printf("time:                %.3f s\n", seconds);
    std::printf("receipts per second: %.0f\n", receipts / seconds);
    std::printf("PDF size:            %.2f MB\n", megabytes);
    std::printf("pictures stored:     %lld\n", static_cast<long long>(images));
    return 0;
}
