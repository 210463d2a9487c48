#pragma once
// TBackground: paints a rectangular area of a canvas with a solid colour, a colour gradient in
// one of four directions, or a picture that is stretched, fitted or tiled. The show paints its
// screen-sized background bitmap with it; the setup's backdrop paints its gradient with it.
//
//   QPainter canvas(&bitmap);
//   TBackground background(canvas, bitmap.width(), bitmap.height());
//   background.SetMode(TBackground::ModeSolid);   // repaints, because the value changed
//   background.Paint();                            // paints again, whatever changed
//
// The painter keeps no picture or bitmap between paints and draws straight onto the canvas it
// was given, which must stay active while the painter is used. Every setter repaints the whole
// area when, and only when, the value changes.

#include <QColor>
#include <QRect>
#include <QString>

#include <cstdint>

class QPainter;

class TBackground {
public:
    enum : std::uint8_t { ModeSolid = 0, ModeGradient = 1, ModePicture = 2 };
    enum : std::uint8_t { LeftToRight = 0, RightToLeft = 1, TopToBottom = 2, BottomToTop = 3 };
    enum : std::uint8_t { LayoutStretch = 0, LayoutFit = 1, LayoutTile = 2 };

    // Stores the canvas and the area's size in pixels and sets the defaults; does not paint.
    TBackground(QPainter& canvas, std::int32_t areaWidth, std::int32_t areaHeight);
    virtual ~TBackground() = default;
    TBackground(const TBackground&) = delete;
    TBackground& operator=(const TBackground&) = delete;

    // Paints the whole area by Mode. Other Mode, Direction or PictureLayout values paint nothing.
    void Paint();

    void SetMode(std::uint8_t value);
    void SetStartColor(std::int32_t value);
    void SetEndColor(std::int32_t value);
    void SetDirection(std::uint8_t value);
    void SetSolidColor(std::int32_t value);
    void SetPictureFile(const QString& value);
    void SetPictureLayout(std::uint8_t value);

    std::uint8_t Mode() const { return FMode; }
    std::int32_t StartColor() const { return FStartColor; }
    std::int32_t EndColor() const { return FEndColor; }
    std::uint8_t Direction() const { return FDirection; }
    std::int32_t SolidColor() const { return FSolidColor; }
    const QString& PictureFile() const { return FPictureFile; }
    std::uint8_t PictureLayout() const { return FPictureLayout; }

    // Repaints the whole area; called by every setter whose value changed.
    virtual void Refresh();

    // One band of the gradient in the current brush colour, between the positions a (previous)
    // and b (current) along the gradient axis; a equal to b is taken as b - 1, so a band is
    // never empty. Positions are measured from the edge the operation names.
    virtual void FillBandTopDown(std::int32_t a, std::int32_t b);
    virtual void FillBandLeftRight(std::int32_t a, std::int32_t b);
    virtual void FillBandBottomUp(std::int32_t a, std::int32_t b);
    virtual void FillBandRightLeft(std::int32_t a, std::int32_t b);

    using TBandOperation = void (TBackground::*)(std::int32_t a, std::int32_t b);

    // Steps from StartColor to EndColor over the extent (the area's width or height) in at most
    // 255 steps and calls the band operation once per step, plus once for step 0.
    virtual void DrawGradient(std::int32_t extent, TBandOperation band);

protected:
    QPainter& Canvas;
    std::int32_t AreaWidth;
    std::int32_t AreaHeight;
    // The colour the band operations fill with; DrawGradient sets it before every band.
    QColor BrushColor;

private:
    void PaintPicture();
    // The canvas's clip rectangle: the clipped part when the canvas clips, else the whole device.
    QRect ClipRect() const;

    std::uint8_t FMode = ModeGradient;
    std::int32_t FStartColor = 0xFFFFFF;
    std::int32_t FEndColor = 0;
    std::uint8_t FDirection = LeftToRight;
    std::int32_t FSolidColor = 0;
    QString FPictureFile;
    std::uint8_t FPictureLayout = LayoutStretch;
};
