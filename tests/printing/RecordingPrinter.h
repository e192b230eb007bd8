#ifndef TOLVAN_TESTS_PRINTING_RECORDINGPRINTER_H
#define TOLVAN_TESTS_PRINTING_RECORDINGPRINTER_H

#include "tests/support/RecordingMessages.h"

#include "printing/PictureWindow.h"
#include "printing/ReceiptPrinter.h"

#include <QImage>
#include <QString>

#include <functional>
#include <vector>

namespace printing::testing {

// One printer operation as the run issued it.
struct PrinterCall
{
    enum Kind { Scale, SetX, SetY, Text, Picture, NewPage, End, Abort };
    Kind kind;
    float x = 0.0f; // SetX, Picture
    float y = 0.0f; // SetY, Picture
    QString text;   // Text
    TextBox box;    // Text printed within a box (width 0 for none)
};

// A text as it lands on the page, with the position current when it was printed.
struct PlacedText
{
    QString text;
    float x;
    float y;
    float width = 0.0f; // the width it must keep within, 0 for none
    TextBox box;        // the whole room it was given
};

// What one page of a recorded document holds.
struct RecordedPage
{
    std::vector<float> pictureTops; // the vertical position of each picture, in order
    std::vector<PlacedText> texts;
};

// A printer that records every operation and can be told to fail one, for
// the reason it is given.
class RecordingPrinter final : public ReceiptPrinter
{
public:
    // The operation for which `rule` says true fails (and is still recorded).
    std::function<bool(const PrinterCall&)> failWhen;
    // What the failing operation returns.
    PrintStatus failWith{PrintError::NewPage, {}};

    void setTitle(const QString& newTitle) override { title = newTitle; }
    PrintStatus setScaleCentimetres() override { return record(PrinterCall::Scale); }
    PrintStatus setCurrentX(float cm) override { return record(PrinterCall::SetX, cm); }
    PrintStatus setCurrentY(float cm) override { return record(PrinterCall::SetY, 0.0f, cm); }
    PrintStatus printText(const QString& text) override { return record(PrinterCall::Text, 0.0f, 0.0f, text); }
    PrintStatus printTextWithin(const QString& text, const TextBox& box) override
    {
        return record(PrinterCall::Text, 0.0f, 0.0f, text, box);
    }
    PrintStatus drawPicture(const QImage& picture, float xCm, float yCm) override;
    PrintStatus newPage() override { return record(PrinterCall::NewPage); }
    PrintStatus endDocument() override { return record(PrinterCall::End); }
    void abortDocument() override { record(PrinterCall::Abort); }

    const std::vector<PrinterCall>& calls() const { return m_calls; }
    int count(PrinterCall::Kind kind) const;
    // The pages drawn, split at each new page (empty when nothing was drawn).
    std::vector<RecordedPage> pages() const;
    // The document's title, as the run last set it.
    QString title;
    // The size of every picture drawn, to see the run hands over the right one.
    std::vector<QSize> pictureSizes;

private:
    PrintStatus record(PrinterCall::Kind kind, float x = 0.0f, float y = 0.0f, const QString& text = {},
                       const TextBox& box = {});
    std::vector<PrinterCall> m_calls;
};

// A picture holder with a small picture of its own, or none.
class FakePictureWindow final : public PictureWindow
{
public:
    FakePictureWindow();
    bool ensureLoaded() override
    {
        ++loads;
        flag = true;
        return canLoad;
    }
    const QImage* picture() override { return hasPicture ? &image : nullptr; }

    QImage image;
    bool canLoad = true;
    bool hasPicture = true;
    bool flag = false;
    int loads = 0;
};

} // namespace printing::testing

#endif
