/*
 * Logs a run's printer operations in memory and replays them to rebuild what each page holds.
 * Texts carry no position of their own, so pages() depends on the log keeping the order of issue.
 */
#include "RecordingPrinter.h"

namespace printing::testing {

PrintStatus RecordingPrinter::record(PrinterCall::Kind kind, float x, float y, const QString& text, const TextBox& box)
{
    m_calls.push_back({kind, x, y, text, box});
    // Asked after the call is stored, so pages() also shows a text or picture that failed.
    if (failWhen && failWhen(m_calls.back())) {
        return failWith;
    }
    return {};
}

PrintStatus RecordingPrinter::drawPicture(const QImage& picture, float xCm, float yCm)
{
    pictureSizes.push_back(picture.size());
    return record(PrinterCall::Picture, xCm, yCm);
}

int RecordingPrinter::count(PrinterCall::Kind kind) const
{
    int n = 0;
    for (const PrinterCall& c : m_calls) {
        n += c.kind == kind;
    }
    return n;
}

std::vector<RecordedPage> RecordingPrinter::pages() const
{
    std::vector<RecordedPage> result;
    // Carried across NewPage: a text printed before the next SetX or SetY keeps the last position.
    float x = 0.0f;
    float y = 0.0f;
    bool pageOpen = false;
    const auto page = [&]() -> RecordedPage& {
        if (!pageOpen) {
            result.emplace_back();
            pageOpen = true;
        }
        return result.back();
    };
    for (const PrinterCall& c : m_calls) {
        switch (c.kind) {
        case PrinterCall::SetX:
            x = c.x;
            break;
        case PrinterCall::SetY:
            y = c.y;
            break;
        case PrinterCall::Text:
            page().texts.push_back({c.text, x, y, c.box.width, c.box});
            break;
        case PrinterCall::Picture:
            page().pictureTops.push_back(c.y);
            break;
        case PrinterCall::NewPage:
            // Opens a page if none is open: two NewPage calls running give a blank page, but a
            // final one adds nothing after it.
            page();
            pageOpen = false;
            break;
        default:
            break;
        }
    }
    return result;
}

FakePictureWindow::FakePictureWindow() : image(741, 424, QImage::Format_RGB32)
{
    // QImage leaves its pixels uninitialised until filled.
    image.fill(Qt::white);
}

} // namespace printing::testing
