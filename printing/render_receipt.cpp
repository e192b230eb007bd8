// Prints a page of two sample receipts, a norm 58 file, into a PDF file, so
// that the receipt form and its texts can be looked at without a printer:
//   QT_QPA_PLATFORM=offscreen build/printing/tolvan-render-receipt recibos.pdf
//   pdftoppm -r 300 -png recibos.pdf recibos
// Given a returns file as well, it prints that file's receipts instead:
//   QT_QPA_PLATFORM=offscreen build/printing/tolvan-render-receipt recibos.pdf DEVOL.XML
#include "printing/PictureWindow.h"
#include "printing/QtReceiptPrinter.h"
#include "printing/modImprimir.h"
#include "core/EventPump.h"
#include "returns/OpenFiles.h"
#include "core/UserMessages.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

namespace {

// Tells a message on the standard error stream.
class PrintedMessages final : public UserMessages
{
public:
    void showMessage(const QString& text, MessageIcon) override
    {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        failed = true;
    }
    bool failed = false;
};

// One record: the code, then each text placed at its 1-based byte position.
std::string record(const char* code, std::initializer_list<std::pair<int, const char*>> fields)
{
    std::string line(162, ' ');
    line.replace(0, 2, code);
    for (const auto& [first, text] : fields) {
        const std::string value(text);
        line.replace(static_cast<std::size_t>(first - 1), value.size(), value);
    }
    return line;
}

// Writes the sample norm 58 file: one ordering party, two returned items.
bool writeSample(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const std::string lines[] = {
        record("51", {{3, "95"}, {17, "311204"}, {93, "0182"}}),
        record("53", {{3, "80"}, {29, "CLUB DEPORTIVO RIBERA DEL NALON"}, {69, "21000418450200051332"}}),
        record("56", {{3, "80"},
                      {17, "000012345678"},
                      {29, "GARCIA FERNANDEZ MARIA JOSEFA"},
                      {69, "00491500051234567890"},
                      {89, "0000123450"},
                      {99, "000001"},
                      {105, "INT0000001"},
                      {115, "CUOTA SOCIO ENERO 2005 SECCION NATACION"},
                      {155, "3"},
                      {156, "150105"}}),
        record("56", {{3, "80"},
                      {17, "000012345679"},
                      {29, "PEREZ GOMEZ JOAQUIN"},
                      {69, "30580990271234567890"},
                      {89, "9999999999"},
                      {99, "000002"},
                      {105, "INT0000002"},
                      {115, "CUOTA SOCIO FEBRERO"},
                      {155, "4"},
                      {156, "150205"}}),
        record("59", {}),
    };
    for (const std::string& line : lines) {
        file.write(line.data(), static_cast<qint64>(line.size()));
        file.write("\r\n");
    }
    return file.flush() && file.error() == QFileDevice::NoError;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.pdf [RETURNS_FILE]\n", argv[0]);
        return 2;
    }
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    QTemporaryDir dir;
    const QString path = argc == 3 ? QString::fromLocal8Bit(argv[2]) : dir.filePath(QStringLiteral("DEVOL.TXT"));
    if (argc == 2 && (!dir.isValid() || !writeSample(path))) {
        std::fprintf(stderr, "cannot write the sample returns file\n");
        return 1;
    }

    PrintedMessages messages;
    NoEventPump pump;
    ResourcePictureWindow window;
    QtReceiptPrinter printer(QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[1])));
    ImprimirRecibos(path, messages, pump, printer, window);
    returns::openfiles::closeAll();
    return messages.failed ? 1 : 0;
}
