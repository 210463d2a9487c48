/*
 * Computes where media of a given size sits on the screen. DisplayBox turns the display-size
 * setting into a box. A box larger than the screen is shrunk into it with its proportions kept,
 * and the media is then fitted into the box. The result is centred. RandomizeRect keeps the size
 * and takes a new corner from RandomPosition.
 */
#include "saver/show/DisplayRect.h"

#include "common/UnitGlobe.h"
#include "saver/show/ShowRules.h"

namespace {

// The box the display size asks for, before it is fitted into the screen.
QSize DisplayBox(int width, int height, std::uint8_t displaySize, QSize screen)
{
    const int sw = screen.width(), sh = screen.height();
    switch (displaySize) {
    case DisplayOriginal:
        return {width, height};
    case DisplayDoubleOriginal:
        return {2 * width, 2 * height};
    case DisplayHalfOriginal:
        return {width / 2, height / 2};
    case DisplayQuarterScreen:
        return {sw / 4, sh / 4};
    case DisplayHalfScreen:
        return {sw / 2, sh / 2};
    case DisplayThreeQuarterScreen:
        // Division comes first: a width of 1366 gives 341 * 3 = 1023.
        return {3 * (sw / 4), 3 * (sh / 4)};
    default:
        return screen;
    }
}

QSize FittedSize(int width, int height, QSize box)
{
    const TFitRect fitted = FitRect(width, height, box.width(), box.height());
    // FitRect gives edges; the size is their differences.
    return {fitted.Right - fitted.Left, fitted.Bottom - fitted.Top};
}

}  // namespace

QRect GetDisplayRect(int width, int height, std::uint8_t displaySize, QSize screen)
{
    if (width < 1 || height < 1)
        return QRect(0, 0, 1, 1);
    QSize box = DisplayBox(width, height, displaySize, screen);
    // For example, double original of 1200 x 800 on a 1920 x 1080 screen asks for 2400 x 1600,
    // which is fitted into the screen first.
    if (box.width() > screen.width() || box.height() > screen.height())
        box = FittedSize(box.width(), box.height(), screen);
    // When the box is the media's own size it is used as is, with no fitting.
    const QSize size = box == QSize(width, height) ? box : FittedSize(width, height, box);
    // Example: 800 x 600 on 1920 x 1080 gives the top-left corner (560, 240).
    return QRect(QPoint((screen.width() - size.width()) / 2, (screen.height() - size.height()) / 2), size);
}

QRect RandomizeRect(const QRect& rect, QSize screen, QRandomGenerator& random)
{
    QRect moved = rect;
    moved.moveTopLeft(RandomPosition(rect.size(), screen, random));
    return moved;
}
