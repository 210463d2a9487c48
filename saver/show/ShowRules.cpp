/*
 * Pure helpers for the next item, display time, picture position and the input that ends the show.
 * Only Moved keeps state, in FirstMouseX and FirstMouseY, and EndsShow calls it on mouse moves.
 */
#include "saver/show/ShowRules.h"

#include <QEvent>
#include <QKeyEvent>
#include <QRandomGenerator>

#include <cstdlib>

int NextItemIndex(std::uint8_t order, int current, int count, QRandomGenerator& random)
{
    // With an empty list the current index, possibly -1, comes back, so the caller finds no item.
    if (count <= 0)
        return current;
    switch (order) {
    case PlayOrderRepeat:
        // This wraps at the end: 4 of 5 gives 0, and -1 before the first step also gives 0.
        return current + 1 >= count ? 0 : current + 1;
    case PlayOrderRandom:
        return int(random.bounded(count));
    default:
        return current;
    }
}

std::int32_t DisplayTimeLeft(std::int32_t intervalSeconds, std::uint32_t elapsedMs)
{
    // The product is 64-bit so a large interval cannot overflow. For example, 5 s with 4950 ms
    // elapsed leaves 50, which is raised to 100.
    const std::int64_t display = std::int64_t(intervalSeconds) * 1000;
    const std::int64_t left = display - std::int64_t(elapsedMs);
    return left < MinimumDisplayMs ? MinimumDisplayMs : std::int32_t(left);
}

QPoint RandomPosition(QSize size, QSize screen, QRandomGenerator& random)
{
    // bounded(n) yields 0 to n-1. Equal sizes give 0 without calling bounded(0).
    const int x = size.width() < screen.width() ? int(random.bounded(screen.width() - size.width())) : 0;
    const int y = size.height() < screen.height() ? int(random.bounded(screen.height() - size.height())) : 0;
    return {x, y};
}

QPoint PicturePosition(QSize size, QSize screen, bool randomPosition, QRandomGenerator& random)
{
    if (randomPosition)
        return RandomPosition(size, screen, random);
    // For example, a 1000-wide picture on an 800-wide screen gets x = -100.
    return {(screen.width() - size.width()) / 2, (screen.height() - size.height()) / 2};
}

bool TInputRules::MouseIgnored(bool flashItemShown) const
{
    // FlashAllowMouse matters only while a Flash item is shown.
    return m_settings.DisableMouse || (flashItemShown && m_settings.FlashAllowMouse);
}

bool TInputRules::Moved(QPoint pointer)
{
    // Each axis keeps the first position it saw; 0 means not seen yet, so a stored 0 is
    // taken again at the next movement.
    const auto axisMoved = [](int& first, int now) {
        if (first == 0) {
            first = now;
            return false;
        }
        return std::abs(first - now) > MovementTolerance;
    };
    const bool movedX = axisMoved(FirstMouseX, pointer.x());
    const bool movedY = axisMoved(FirstMouseY, pointer.y());
    return movedX || movedY;
}

bool TInputRules::EndsShow(const QEvent& event, QPoint pointer, bool flashItemShown)
{
    switch (event.type()) {
    case QEvent::KeyPress: {
        const auto& key = static_cast<const QKeyEvent&>(event);
        // System keys (held with Alt, and F10) never end the show.
        if ((key.modifiers() & Qt::AltModifier) || key.key() == Qt::Key_F10 || key.key() == Qt::Key_Alt)
            return false;
        // With key presses disabled, only Escape ends the show.
        return !m_settings.DisableKeyPress || key.key() == Qt::Key_Escape;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return !MouseIgnored(flashItemShown);
    case QEvent::MouseMove:
        // Short-circuiting skips Moved while the mouse is ignored, so no first position is stored
        // then.
        return !MouseIgnored(flashItemShown) && Moved(pointer);
    default:
        return false;
    }
}
