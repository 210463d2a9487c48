#pragma once
// The arithmetic of the show that depends on nothing but its inputs: which item comes next,
// how long a picture stays, where a picture goes on the screen, and which input ends the show.

#include <QPoint>
#include <QSize>
#include <cstdint>

class QEvent;
class QRandomGenerator;

// Media play orders.
enum : std::uint8_t { PlayOrderRepeat = 0, PlayOrderRandom = 1 };

// The index the scheduler shows next: Repeat steps round the list, Random draws any index
// (the same one may come twice), any other order keeps `current`.
int NextItemIndex(std::uint8_t order, int current, int count, QRandomGenerator& random);

// Milliseconds a picture stays after the transition: the interval less the time its preparation
// took, and never less than MinimumDisplayMs.
inline constexpr std::int32_t MinimumDisplayMs = 100;
std::int32_t DisplayTimeLeft(std::int32_t intervalSeconds, std::uint32_t elapsedMs);

// A random top-left corner that keeps an area of `size` on a screen of `screen`: x from 0 to
// screen width - width - 1 when the area is narrower than the screen, else 0; y likewise.
QPoint RandomPosition(QSize size, QSize screen, QRandomGenerator& random);

// Where a picture of `size` goes on the screen when it is not tiled: at a random position, or
// centred with signed arithmetic, so that a picture larger than the screen is cut equally.
QPoint PicturePosition(QSize size, QSize screen, bool randomPosition, QRandomGenerator& random);

// The settings of the input rules.
struct TInputSettings {
    bool DisableMouse = false;
    bool DisableKeyPress = false;
    bool FlashAllowMouse = false;
};

// Decides which input ends the show. Keeps the pointer position of the first mouse movement,
// per axis, 0 meaning "not seen yet".
class TInputRules {
public:
    explicit TInputRules(TInputSettings settings) : m_settings(settings) {}

    // True when the event ends the show. `pointer` is the pointer position in screen
    // coordinates now; `flashItemShown` tells that the current item is a Flash movie.
    bool EndsShow(const QEvent& event, QPoint pointer, bool flashItemShown);

    // Largest movement in pixels, on either axis, that does not end the show.
    static constexpr int MovementTolerance = 5;

    int FirstMouseX = 0;
    int FirstMouseY = 0;

private:
    bool MouseIgnored(bool flashItemShown) const;
    bool Moved(QPoint pointer);

    TInputSettings m_settings;
};
