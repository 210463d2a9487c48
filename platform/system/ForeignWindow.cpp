#include "platform/system/ForeignWindow.h"

#include <QSocketNotifier>

#include <cstdlib>
#include <xcb/xcb.h>

// xcb rather than Xlib: xcb hands every error back with the reply it belongs to, so a
// window that vanished between two calls needs no process-wide error handler, which
// would race with the toolkit's own.

namespace {

// Replies are malloc'ed by xcb and freed with free().
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
ReplyPtr<Reply> Owned(Reply* reply)
{
    return ReplyPtr<Reply>(reply, &std::free);
}

xcb_connection_t* Connect(const QByteArray& displayName)
{
    xcb_connection_t* connection =
        xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);  // also required for a failed connection
        return nullptr;
    }
    return connection;
}

ReplyPtr<xcb_get_window_attributes_reply_t> Attributes(xcb_connection_t* connection,
                                                       ForeignWindowId window)
{
    if (!connection || window == 0)
        return Owned<xcb_get_window_attributes_reply_t>(nullptr);
    xcb_generic_error_t* error = nullptr;
    auto reply = Owned(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), &error));
    std::free(error);
    return reply;
}

ReplyPtr<xcb_get_geometry_reply_t> Geometry(xcb_connection_t* connection, ForeignWindowId window)
{
    if (!connection || window == 0)
        return Owned<xcb_get_geometry_reply_t>(nullptr);
    xcb_generic_error_t* error = nullptr;
    auto reply = Owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), &error));
    std::free(error);
    return reply;
}

bool IsViewableOn(xcb_connection_t* connection, ForeignWindowId window)
{
    const auto attributes = Attributes(connection, window);
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

}  // namespace

ForeignWindowQueries::ForeignWindowQueries(const QByteArray& displayName)
    : m_connection(Connect(displayName))
{
}

ForeignWindowQueries::~ForeignWindowQueries()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool ForeignWindowQueries::IsConnected() const
{
    return m_connection && !xcb_connection_has_error(m_connection);
}

bool ForeignWindowQueries::Exists(ForeignWindowId window) const
{
    return Attributes(m_connection, window) != nullptr;
}

bool ForeignWindowQueries::IsViewable(ForeignWindowId window) const
{
    return IsViewableOn(m_connection, window);
}

std::optional<QSize> ForeignWindowQueries::Size(ForeignWindowId window) const
{
    const auto geometry = Geometry(m_connection, window);
    if (!geometry)
        return std::nullopt;
    return QSize(geometry->width, geometry->height);
}

std::optional<QRect> ForeignWindowQueries::ScreenRect(ForeignWindowId window) const
{
    const auto geometry = Geometry(m_connection, window);
    if (!geometry)
        return std::nullopt;
    xcb_generic_error_t* error = nullptr;
    const auto origin = Owned(xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, geometry->root, 0, 0), &error));
    std::free(error);
    if (!origin)
        return std::nullopt;
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

ForeignWindowWatcher::ForeignWindowWatcher(ForeignWindowId window, QObject* parent,
                                           const QByteArray& displayName)
    : QObject(parent)
    , m_window(window)
    , m_connection(Connect(displayName))
{
    if (!m_connection) {
        QMetaObject::invokeMethod(this, &ForeignWindowWatcher::Report, Qt::QueuedConnection);
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection),
                                                   QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &ForeignWindowWatcher::ReadEvents);
    SelectEventsOnAncestors();
    // Select first, then look: an unmap between the two is still seen as an event.
    // Both happen from the event loop, so `WindowGone` is never emitted in here.
    QMetaObject::invokeMethod(this, &ForeignWindowWatcher::Start, Qt::QueuedConnection);
}

ForeignWindowWatcher::~ForeignWindowWatcher()
{
    m_notifier.reset();  // before the descriptor it watches is closed
    if (m_connection)
        xcb_disconnect(m_connection);
}

// Structure events tell only about the window they are selected on, and a window whose
// parent is unmapped gets no event of its own, so every ancestor below the root is
// watched too. Selecting them again after a reparenting is harmless.
void ForeignWindowWatcher::SelectEventsOnAncestors()
{
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_window_t current = m_window;
    for (int depth = 0; current != XCB_WINDOW_NONE && depth < 64; ++depth) {
        xcb_generic_error_t* error = nullptr;
        const auto tree = Owned(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, current), &error));
        std::free(error);
        if (!tree || current == tree->root)
            break;
        std::free(xcb_request_check(
            m_connection, xcb_change_window_attributes_checked(m_connection, current, XCB_CW_EVENT_MASK, &mask)));
        current = tree->parent;
    }
    xcb_flush(m_connection);
}

void ForeignWindowWatcher::ReadEvents()
{
    // A query's reply can bring further events into xcb's queue, where the socket
    // notifier will not see them, so the queue is read again after every check.
    bool structureChanged = true;
    while (structureChanged && !m_reported) {
        structureChanged = false;
        bool reparented = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            switch (event->response_type & ~0x80) {
            case XCB_UNMAP_NOTIFY:
            case XCB_DESTROY_NOTIFY:
                structureChanged = true;
                break;
            case XCB_REPARENT_NOTIFY:
                structureChanged = reparented = true;
                break;
            default:
                break;  // moves, resizes, maps and stray errors change nothing here
            }
            std::free(event);
        }
        if (xcb_connection_has_error(m_connection)) {
            Report();  // the server went away, and with it the window
            return;
        }
        if (reparented)
            SelectEventsOnAncestors();
        if (structureChanged)
            CheckStillViewable();
    }
}

void ForeignWindowWatcher::Start()
{
    CheckStillViewable();
    ReadEvents();
}

void ForeignWindowWatcher::CheckStillViewable()
{
    if (!m_reported && !IsViewableOn(m_connection, m_window))
        Report();
}

void ForeignWindowWatcher::Report()
{
    if (m_reported)
        return;
    m_reported = true;
    if (m_notifier)
        m_notifier->setEnabled(false);
    emit WindowGone();
}
