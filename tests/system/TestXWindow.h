#pragma once
// Plain X11 windows made by a test, standing for the windows of other programs (a settings
// program's preview area), on a connection of their own.
//
//   TestXWindow area(server.Display(), QRect(100, 80, 320, 240), 0x3366cc);
//   ... area.Id() ...; area.Unmap(); area.Destroy();
//
// Every change returns only after the server has carried it out.

#include <QRect>
#include <QString>
#include <QtGlobal>

#include <cstdint>

struct xcb_connection_t;

class TestXWindow {
public:
    // A mapped window at `geometry` (relative to `parent`, the root window when 0), filled
    // with `rgb` (0xRRGGBB on the server's 24-bit screen). Fails the current test when
    // the display cannot be reached.
    TestXWindow(const QString& display, const QRect& geometry, quint32 rgb, std::uint32_t parent = 0);
    ~TestXWindow();
    TestXWindow(const TestXWindow&) = delete;
    TestXWindow& operator=(const TestXWindow&) = delete;

    std::uint32_t Id() const { return m_window; }
    void Map();
    void Unmap();
    void Move(int x, int y);
    void Destroy();  // the window no longer exists afterwards

private:
    void Sync();

    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_window = 0;
    bool m_destroyed = false;
};

// Counts the windows created inside a window or moved into it (children placed and gone
// again included), from the moment the watch starts.
class TestChildWatch {
public:
    TestChildWatch(const QString& display, std::uint32_t window);
    ~TestChildWatch();
    TestChildWatch(const TestChildWatch&) = delete;
    TestChildWatch& operator=(const TestChildWatch&) = delete;

    int PlacedChildren();

private:
    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_window = 0;
    int m_placed = 0;
};

// A window id that no client on a test server uses: the id range of the 256th client.
inline constexpr std::uint32_t kUnusedWindowId = 0x1FFFFFF0;
