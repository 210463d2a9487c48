#pragma once
// Where a Flash movie, movie or Real media picture goes on the screen: a box chosen by the
// display-size setting, the media fitted into it with its proportions kept, centred on the
// screen; optionally moved to a random place that keeps it wholly on screen.

#include <QRect>
#include <QSize>
#include <cstdint>

class QRandomGenerator;

// The seven display sizes of FlashDisplaySize and MovieDisplaySize.
enum : std::uint8_t {
    DisplayOriginal = 0,
    DisplayDoubleOriginal = 1,
    DisplayHalfOriginal = 2,
    DisplayQuarterScreen = 3,
    DisplayHalfScreen = 4,
    DisplayThreeQuarterScreen = 5,
    DisplayFullScreen = 6,  // and any value above
};

// The rectangle of media of `width` x `height` shown at `displaySize` on `screen`. Media
// without a size (either side below 1) gets the 1 x 1 rectangle at the top-left corner.
QRect GetDisplayRect(int width, int height, std::uint8_t displaySize, QSize screen);

// `rect` moved to a random top-left corner that keeps it on `screen`.
QRect RandomizeRect(const QRect& rect, QSize screen, QRandomGenerator& random);
