#ifndef TOLVAN_PRINTING_PICTUREWINDOW_H
#define TOLVAN_PRINTING_PICTUREWINDOW_H

#include <QImage>

// Holds the receipt picture, the pre-printed form every receipt is drawn on.
// It is created on first use and kept for the rest of the program's life.
class PictureWindow
{
public:
    virtual ~PictureWindow() = default;

    // Creates the holder if this is its first use and sets its one flag.
    // False when it cannot be created.
    virtual bool ensureLoaded() = 0;
    // The receipt picture, or nullptr when it cannot be had.
    virtual const QImage* picture() = 0;
};

// The receipt picture straight from the program's resources, for runs
// without windows (tests, benchmarks).
class ResourcePictureWindow final : public PictureWindow
{
public:
    // Where the receipt picture is compiled into the program.
    static constexpr const char* kResourcePath = ":/receipt/recibo.jpg";

    bool ensureLoaded() override;
    const QImage* picture() override;

    // The flag ensureLoaded() sets, the counterpart of a window's property.
    bool isLoaded() const { return m_loaded; }

private:
    bool m_loaded = false;
    bool m_triedPicture = false;
    QImage m_picture;
};

// Loads the receipt picture from the resources (a null image when it is missing).
QImage loadReceiptPicture();

#endif
