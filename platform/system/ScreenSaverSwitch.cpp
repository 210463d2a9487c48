/*
 * Holds the screen saver off in two independent halves: an X connection of its own that keeps the
 * server's screen saver suspended, and a session bus inhibit cookie. SwitchOff and SwitchOn do
 * their work only on a change of m_off, so repeated calls do nothing, and the destructor ends with
 * SwitchOn.
 */
#include "platform/system/ScreenSaverSwitch.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace {

const char* const kService = "org.freedesktop.ScreenSaver";
const char* const kPath = "/org/freedesktop/ScreenSaver";

// Only when $DISPLAY names a server: an X connection is never tried without one.
Display* OpenSuspendedDisplay()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return nullptr;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // Suspension needs version 1.1 of the extension.
    if (!XScreenSaverQueryExtension(display, &eventBase, &errorBase) ||
        !XScreenSaverQueryVersion(display, &major, &minor) || major < 1 || (major == 1 && minor < 1)) {
        XCloseDisplay(display);
        return nullptr;
    }
    // XSync waits until the server has handled the suspension, so it is in force when this
    // returns.
    XScreenSaverSuspend(display, True);
    XSync(display, False);
    return display;
}

}  // namespace

TScreenSaverSwitch::~TScreenSaverSwitch()
{
    SwitchOn();
}

void TScreenSaverSwitch::SwitchOff(const QString& applicationName, const QString& reason)
{
    if (m_off)
        return;
    // Set before either half is tried, so a later SwitchOn still runs after both halves failed,
    // and then has nothing to release.
    m_off = true;
    m_display = OpenSuspendedDisplay();

    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a connected bus or a registered service only the X half, if any, is in force.
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kService).value())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Inhibit"));
    call << applicationName << reason;
    // Waits at most 2000 ms; an invalid reply leaves m_cookie at 0, which SwitchOn reads as no
    // inhibit held.
    const QDBusReply<std::uint32_t> reply = bus.call(call, QDBus::Block, 2000);
    if (reply.isValid())
        m_cookie = reply.value();
}

void TScreenSaverSwitch::SwitchOn()
{
    if (!m_off)
        return;
    m_off = false;
    if (m_display) {
        auto* display = static_cast<Display*>(m_display);
        XScreenSaverSuspend(display, False);
        // The server handles the resume before the connection that holds the suspension is closed.
        XSync(display, False);
        XCloseDisplay(display);
        m_display = nullptr;
    }
    if (m_cookie) {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("UnInhibit"));
        call << m_cookie;
        QDBusConnection::sessionBus().call(call, QDBus::Block, 2000);
        m_cookie = 0;
    }
}
