/*
 * Creates and changes plain X windows over xcb, each object on its own connection, and counts the
 * children placed into a watched window. TestXWindow connects, creates an override-redirect window
 * with a background colour on the first screen and maps it. After each request it waits for a
 * round trip, so the server has carried out the change before the call returns. TestChildWatch
 * selects substructure events on a given window. Every call to PlacedChildren drains the event
 * queue and adds the create and reparent-in events it finds to a running count.
 */
#include "TestXWindow.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

TestXWindow::TestXWindow(const QString& display, const QRect& geometry, quint32 rgb, std::uint32_t parent)
{
    m_connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    // xcb_connect returns a connection object even when it fails, so the error state has to be
    // checked. That object is still kept and disconnected by the destructor.
    if (xcb_connection_has_error(m_connection)) {
        ADD_FAILURE() << "cannot connect to " << display.toStdString();
        return;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    m_window = xcb_generate_id(m_connection);
    // The values must follow the order of the mask bits, so BACK_PIXEL comes before
    // OVERRIDE_REDIRECT. Override-redirect keeps a window manager from reparenting or moving the
    // window.
    const uint32_t values[] = {rgb, 1};  // background pixel, override-redirect
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, parent ? parent : screen->root,
                      std::int16_t(geometry.x()), std::int16_t(geometry.y()), std::uint16_t(geometry.width()),
                      std::uint16_t(geometry.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    // Map syncs, so the constructor returns with the window already mapped.
    Map();
}

TestXWindow::~TestXWindow()
{
    if (m_connection)
        xcb_disconnect(m_connection);  // the server destroys what is left of the window
}

void TestXWindow::Map()
{
    xcb_map_window(m_connection, m_window);
    Sync();
}

void TestXWindow::Unmap()
{
    xcb_unmap_window(m_connection, m_window);
    Sync();
}

void TestXWindow::Move(int x, int y)
{
    // The X coordinate comes before Y to match the order of the mask bits.
    const uint32_t values[] = {uint32_t(x), uint32_t(y)};
    xcb_configure_window(m_connection, m_window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    Sync();
}

void TestXWindow::Destroy()
{
    xcb_destroy_window(m_connection, m_window);
    Sync();
}

// A round trip: once its reply is here, the server has carried out every earlier request.
void TestXWindow::Sync()
{
    // The reply is allocated with malloc by xcb and is only needed for the wait, so it is freed
    // straight away. Passing no error pointer lets an error arrive as an event instead.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

TestChildWatch::TestChildWatch(const QString& display, std::uint32_t window)
    : m_connection(xcb_connect(display.toLocal8Bit().constData(), nullptr))
    , m_window(window)
{
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Only this connection selects the events, so the ones it gets come from this window alone.
    xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &mask);
    // The round trip makes the selection take effect before the constructor returns, so children
    // placed after that are all counted.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

TestChildWatch::~TestChildWatch()
{
    xcb_disconnect(m_connection);
}

int TestChildWatch::PlacedChildren()
{
    // A round trip first, so that every event the server has sent so far is here.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        // The top bit marks events sent with SendEvent; masking it counts those the same as events
        // from the server.
        const int type = event->response_type & ~0x80;
        // A reparent event is also reported to the old parent, so the parent check counts only
        // windows moved into the watched window.
        if (type == XCB_CREATE_NOTIFY
            || (type == XCB_REPARENT_NOTIFY
                && reinterpret_cast<xcb_reparent_notify_event_t*>(event)->parent == m_window))
            ++m_placed;
        std::free(event);
    }
    // The count builds up over calls, so a child that was placed and destroyed before a call is
    // still counted.
    return m_placed;
}
