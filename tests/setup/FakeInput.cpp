/*
 * Wraps one Xlib connection, opened by the constructor and closed by the destructor, and sends
 * synthetic key presses, pointer moves and left clicks through XTEST, flushing after each so the
 * server gets them at once. The event methods use the connection as it is, so callers check Ok()
 * first.
 */
#include "FakeInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

// Turns the stored void pointer back into the Xlib display, which keeps Xlib types out of the
// header.
Display* Open(void* display) { return static_cast<Display*>(display); }

}  // namespace

// XOpenDisplay gives null when the server cannot be reached, and Ok() reports that.
FakeInput::FakeInput(const QString& display) : m_display(XOpenDisplay(display.toLocal8Bit().constData())) {}

FakeInput::~FakeInput()
{
    if (m_display)
        XCloseDisplay(Open(m_display));
}

void FakeInput::Key(const char* keySymbolName)
{
    Display* display = Open(m_display);
    // The key symbol's name becomes a keysym, and then that server's keycode for it.
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keySymbolName));
    XTestFakeKeyEvent(display, code, True, 0);
    XTestFakeKeyEvent(display, code, False, 0);
    // Without the flush the events could stay in Xlib's output buffer and never reach the server.
    XFlush(display);
}

void FakeInput::Move(QPoint at)
{
    Display* display = Open(m_display);
    // A screen of -1 moves the pointer on its current screen.
    XTestFakeMotionEvent(display, -1, at.x(), at.y(), 0);
    XFlush(display);
}

void FakeInput::Click(QPoint at)
{
    Display* display = Open(m_display);
    XTestFakeMotionEvent(display, -1, at.x(), at.y(), 0);
    // Button 1 is the left button; the press and the release give one click where the pointer now
    // is.
    XTestFakeButtonEvent(display, 1, True, 0);
    XTestFakeButtonEvent(display, 1, False, 0);
    XFlush(display);
}
