#pragma once
// Switches the system screen saver off for as long as a show runs, and back on afterwards.
// Off means: the X screen saver suspended (XScreenSaverSuspend) on a connection of our own,
// and an inhibit held on the session bus's org.freedesktop.ScreenSaver when a bus and that
// service exist. Neither touches a user setting, and both are released by the system should
// the process die. Without an X display or a bus, the matching half does nothing.

#include <QString>
#include <cstdint>

class TScreenSaverSwitch {
public:
    TScreenSaverSwitch() = default;
    // Switches back on when still off.
    ~TScreenSaverSwitch();
    TScreenSaverSwitch(const TScreenSaverSwitch&) = delete;
    TScreenSaverSwitch& operator=(const TScreenSaverSwitch&) = delete;

    // `reason` is what the session bus shows as the cause of the inhibit.
    void SwitchOff(const QString& applicationName, const QString& reason);
    void SwitchOn();

    bool IsOff() const { return m_off; }
    // Which halves took effect (for tests and diagnostics).
    bool XSuspended() const { return m_display != nullptr; }
    bool BusInhibited() const { return m_cookie != 0; }

private:
    bool m_off = false;
    void* m_display = nullptr;  // the X connection that holds the suspension
    std::uint32_t m_cookie = 0; // the session bus inhibit
};
