/*
 * Paints a TBackground's area onto its painter by mode: a solid fill, a gradient drawn band by
 * band, or a picture. Each setter stores its value through Store and calls Refresh only on a
 * change. DrawGradient works out each band's colour and end position and hands the pair of
 * positions to one of four band operations, which turn them into rectangles measured from their
 * edge. A picture is loaded again on every paint and drawn into the clip rectangle.
 */
#include "common/UnitBackground.h"

#include "common/UnitGlobe.h"
#include "platform/graphics/PictureLoader.h"
#include "platform/graphics/WinColor.h"

#include <QBrush>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>

TBackground::TBackground(QPainter& canvas, std::int32_t areaWidth, std::int32_t areaHeight)
    : Canvas(canvas), AreaWidth(areaWidth), AreaHeight(areaHeight)
{
}

void TBackground::Paint()
{
    switch (FMode) {
    case ModeSolid:
        // The canvas translates system colour codes, as a brush colour always did.
        Canvas.fillRect(QRect(0, 0, AreaWidth, AreaHeight), ColorToQColor(FSolidColor));
        break;
    case ModeGradient:
        switch (FDirection) {
        case LeftToRight: DrawGradient(AreaWidth, &TBackground::FillBandLeftRight); break;
        case RightToLeft: DrawGradient(AreaWidth, &TBackground::FillBandRightLeft); break;
        case TopToBottom: DrawGradient(AreaHeight, &TBackground::FillBandTopDown); break;
        case BottomToTop: DrawGradient(AreaHeight, &TBackground::FillBandBottomUp); break;
        default: break;
        }
        break;
    case ModePicture:
        PaintPicture();
        break;
    default:
        break;
    }
}

void TBackground::Refresh()
{
    // Virtual, so a subclass can change what a changed setting triggers.
    Paint();
}

// The setters store and repaint only when the value really changes.
template <typename T>
static bool Store(T& field, const T& value)
{
    // An equal value returns false, so setting the current value again does not repaint.
    if (field == value)
        return false;
    field = value;
    return true;
}

void TBackground::SetMode(std::uint8_t value) { if (Store(FMode, value)) Refresh(); }
void TBackground::SetStartColor(std::int32_t value) { if (Store(FStartColor, value)) Refresh(); }
void TBackground::SetEndColor(std::int32_t value) { if (Store(FEndColor, value)) Refresh(); }
void TBackground::SetDirection(std::uint8_t value) { if (Store(FDirection, value)) Refresh(); }
void TBackground::SetSolidColor(std::int32_t value) { if (Store(FSolidColor, value)) Refresh(); }
void TBackground::SetPictureFile(const QString& value) { if (Store(FPictureFile, value)) Refresh(); }
void TBackground::SetPictureLayout(std::uint8_t value) { if (Store(FPictureLayout, value)) Refresh(); }

void TBackground::FillBandTopDown(std::int32_t a, std::int32_t b)
{
    // DrawGradient's step 0 passes 0 and 0, which becomes the one-pixel band from -1 to 0, just
    // outside the area's edge.
    if (a == b)
        a = b - 1;
    Canvas.fillRect(QRect(0, a, AreaWidth, b - a), BrushColor);
}

void TBackground::FillBandLeftRight(std::int32_t a, std::int32_t b)
{
    if (a == b)
        a = b - 1;
    Canvas.fillRect(QRect(a, 0, b - a, AreaHeight), BrushColor);
}

void TBackground::FillBandBottomUp(std::int32_t a, std::int32_t b)
{
    if (a == b)
        a = b - 1;
    // Measured from the bottom: with height 100, a 10 and b 20 fill rows 80 to 89.
    Canvas.fillRect(QRect(0, AreaHeight - b, AreaWidth, b - a), BrushColor);
}

void TBackground::FillBandRightLeft(std::int32_t a, std::int32_t b)
{
    if (a == b)
        a = b - 1;
    Canvas.fillRect(QRect(AreaWidth - b, 0, b - a, AreaHeight), BrushColor);
}

void TBackground::DrawGradient(std::int32_t extent, TBandOperation band)
{
    if (extent <= 0)
        return;
    // The step count is capped at 255. With extent 1000 there are 255 steps of about 4 pixels;
    // with extent 100 there are 100 steps of one pixel.
    const int steps = extent < 255 ? extent : 255;
    // The colours are split into their raw bytes: system colour codes are not translated here.
    const auto byteOf = [](std::int32_t color, int shift) { return double((std::uint32_t(color) >> shift) & 0xFF); };
    // Byte 0 becomes the red channel, byte 8 green and byte 16 blue, as the QColor call below
    // shows.
    const double start[3] = {byteOf(FStartColor, 0), byteOf(FStartColor, 8), byteOf(FStartColor, 16)};
    const double end[3] = {byteOf(FEndColor, 0), byteOf(FEndColor, 8), byteOf(FEndColor, 16)};
    // std::nearbyint rounds to the nearest integer with ties to the even one (the default
    // floating-point rounding mode), which is the rounding the colour steps are defined with.
    std::int32_t previous = 0;
    for (int i = 0; i <= steps; ++i) {
        int channel[3];
        for (int c = 0; c < 3; ++c)
            channel[c] = int(start[c] + std::nearbyint((end[c] - start[c]) / steps * i)) & 0xFF;
        BrushColor = QColor(channel[0], channel[1], channel[2]);
        // Extent 1000, 255 steps: step 1 ends at nearbyint(3.92) = 4, and step 255 ends at exactly
        // 1000, so the last band reaches the far edge.
        const auto position = std::int32_t(std::nearbyint(double(extent) / steps * i));
        (this->*band)(previous, position);
        previous = position;
    }
}

QRect TBackground::ClipRect() const
{
    if (Canvas.hasClipping())
        return Canvas.clipBoundingRect().toAlignedRect();
    const QPaintDevice* device = Canvas.device();
    if (!device)
        return QRect(0, 0, AreaWidth, AreaHeight);
    // The device's size is in device pixels; dividing by the ratio gives painter coordinates, so
    // 2880 wide at ratio 2 gives 1440.
    const qreal ratio = device->devicePixelRatioF();
    return QRect(0, 0, int(std::lround(device->width() / ratio)), int(std::lround(device->height() / ratio)));
}

void TBackground::PaintPicture()
{
    const QRect clip = ClipRect();
    // Layout values above LayoutTile paint nothing at all, not even the black fill.
    if (FPictureLayout > LayoutTile)
        return;
    // A missing picture, and one that exists but cannot be decoded, paint the area black.
    // Stretched and fitted pictures are decoded straight at the size they are drawn at.
    const QSize clipSize = clip.size();
    const std::int32_t areaWidth = AreaWidth, areaHeight = AreaHeight;
    TTargetSize target;
    // Stretched pictures are decoded at exactly the clip's size. Tiled pictures leave the target
    // empty.
    if (FPictureLayout == LayoutStretch)
        target = [clipSize](QSize) { return clipSize; };
    else if (FPictureLayout == LayoutFit)
        target = [areaWidth, areaHeight](QSize size) {
            return FitRect(size.width(), size.height(), areaWidth, areaHeight).ToQRect().size();
        };
    TPictureResult picture;
    if (FileExists(FPictureFile))
        picture = LoadPicture(FPictureFile, target);
    // An empty result and a null image are both painted over with black.
    if (!picture || picture.Image.isNull()) {
        Canvas.fillRect(clip, Qt::black);
        return;
    }
    const QImage& image = picture.Image;
    switch (FPictureLayout) {
    case LayoutStretch:
        Canvas.drawImage(clip.topLeft(), image);
        break;
    case LayoutFit: {
        const QSize size = picture.PictureSize;
        // The black fill comes first, so the margins FitRect leaves around the picture stay black.
        Canvas.fillRect(clip, Qt::black);
        Canvas.drawImage(FitRect(size.width(), size.height(), AreaWidth, AreaHeight).ToQRect().topLeft(), image);
        break;
    }
    case LayoutTile: {
        // The pattern starts at the canvas origin, whatever part of it is clipped.
        const QPointF origin = Canvas.brushOrigin();
        // The painter's own brush origin is put back afterwards, so the caller's painter state is
        // unchanged.
        Canvas.setBrushOrigin(0, 0);
        Canvas.fillRect(clip, QBrush(image));
        Canvas.setBrushOrigin(origin);
        break;
    }
    default:
        break;
    }
}
