#pragma once
// Questions about X11 windows that belong to other programs: the preview area a settings
// program hands to the saver, or the window a screen-saver daemon asks it to draw into.
// Qt cannot answer them (a foreign QWindow reports a 0x0 geometry and never learns that
// the window went away), so they are asked of the X server on a connection of our own.
//
// Every call is made on the thread that owns the object; a window that does not exist,
// or a display that cannot be reached, gives "no" or an empty result, never an X error.

#include <QObject>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <memory>
#include <optional>

struct xcb_connection_t;
class QSocketNotifier;

using ForeignWindowId = std::uint32_t;  // an X11 window id (XIDs fit in 29 bits)

// A connection to the X server for window queries. An empty display name means $DISPLAY.
class ForeignWindowQueries {
public:
    explicit ForeignWindowQueries(const QByteArray& displayName = {});
    ~ForeignWindowQueries();
    ForeignWindowQueries(const ForeignWindowQueries&) = delete;
    ForeignWindowQueries& operator=(const ForeignWindowQueries&) = delete;

    // False when the display could not be opened; every query then gives "no".
    bool IsConnected() const;

    // The window exists on the server.
    bool Exists(ForeignWindowId window) const;
    // The window exists, is mapped and so is every ancestor: it can be seen on screen
    // unless covered. False for a window that does not exist.
    bool IsViewable(ForeignWindowId window) const;
    // Width and height of the window's inside, in pixels.
    std::optional<QSize> Size(ForeignWindowId window) const;
    // The window's inside in root-window (screen) coordinates.
    std::optional<QRect> ScreenRect(ForeignWindowId window) const;

private:
    xcb_connection_t* m_connection = nullptr;
};

// Reports once, through `WindowGone`, when a window stops being viewable: it or one of
// its ancestors is unmapped, or it is destroyed. Watches through the server's structure
// events on a connection of its own, so it reacts at once instead of polling. Needs a
// running event loop on the thread that owns it.
class ForeignWindowWatcher : public QObject {
    Q_OBJECT
public:
    explicit ForeignWindowWatcher(ForeignWindowId window, QObject* parent = nullptr,
                                  const QByteArray& displayName = {});
    ~ForeignWindowWatcher() override;

    ForeignWindowId Window() const { return m_window; }
    // True until `WindowGone` has been emitted.
    bool IsWatching() const { return !m_reported; }

signals:
    // The window is gone from the screen. Emitted at most once, always from the event
    // loop (never from inside the constructor): also when the window was not viewable
    // to begin with, or the connection to the server broke.
    void WindowGone();

private:
    void SelectEventsOnAncestors();
    void Start();
    void ReadEvents();
    void CheckStillViewable();
    void Report();

    ForeignWindowId m_window;
    xcb_connection_t* m_connection = nullptr;  // our own: its events are read here
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_reported = false;
};
