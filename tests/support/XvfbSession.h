#pragma once
// A private X server (Xvfb) for tests that need a real one: programs run under it as
// processes, or a whole test executable runs its windows on it (ss_add_test ... XSERVER).
//
//   testprocess::XvfbSession server;  // starts on a free display, waits until it answers
//   ASSERT_TRUE(server.IsRunning()) << server.Error().toStdString();
//   RunOptions options;
//   options.environment = server.Environment();  // DISPLAY and the Qt platform for it
//   ... run the program ...
//   const QImage screen = server.Screenshot();   // the whole root window
//
// The server stops when the session is destroyed (or on Stop()).

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>

namespace testprocess {

class XvfbSession {
public:
    // Starts Xvfb with one screen of `screenSize` pixels at 24 bits and a black root window,
    // on a display number the server picks itself, and waits up to `timeoutMs` milliseconds
    // until it accepts clients.
    explicit XvfbSession(QSize screenSize = {800, 600}, int timeoutMs = 15000);
    ~XvfbSession();
    XvfbSession(const XvfbSession&) = delete;
    XvfbSession& operator=(const XvfbSession&) = delete;

    // True while the server runs and answered at start-up.
    bool IsRunning() const;
    // Why the server is not running (empty while it runs).
    QString Error() const { return m_error; }
    // The display name for DISPLAY, such as ":93"; empty when the server did not start.
    QString Display() const { return m_display; }
    QSize ScreenSize() const { return m_screenSize; }

    // `base` with DISPLAY set to this server and Qt told to use it (xcb, without GL, so that
    // video threads keep no GL context records that LeakSanitizer would report).
    QProcessEnvironment Environment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const;

    // The root window's pixels as an RGB32 picture; a null picture when it cannot be read.
    QImage Screenshot() const;

    // Stops the server and waits for it to end. Called by the destructor.
    void Stop();

private:
    QSize m_screenSize;
    QProcess m_server;
    QString m_display;
    QString m_error;
};

// True when a client can connect to `display` (such as ":93").
bool XServerAnswers(const QString& display);

// The root window of `display` as an RGB32 picture; a null picture when it cannot be read.
// Tests built with XSERVER grab their own server with GrabScreen(qEnvironmentVariable("DISPLAY")).
QImage GrabScreen(const QString& display);

}  // namespace testprocess
