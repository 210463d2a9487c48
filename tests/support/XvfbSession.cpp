/*
 * Starts and stops a private Xvfb server and reads pixels back from any X display through Xlib.
 * The constructor finds Xvfb, starts it with -displayfd, collects the display number it prints,
 * then polls XServerAnswers until a client can connect; any failure stores a message in m_error
 * and stops the process. IsRunning combines that message, the display name and the process state.
 * Environment hands the display to child programs, Screenshot passes it to GrabScreen, and Stop
 * ends the process with terminate and then, after five seconds, kill; the destructor calls Stop.
 */
#include "XvfbSession.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace testprocess {

namespace {

// Deleter for DisplayHandle, so a connection is closed on every return path of the functions that
// open one.
struct DisplayCloser {
    void operator()(::Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<::Display, DisplayCloser>;

// Holds null when no server accepts a client on that name.
DisplayHandle OpenDisplay(const QString& display)
{
    return DisplayHandle(XOpenDisplay(display.toLocal8Bit().constData()));
}

// Lets unique_ptr free the image that XGetImage allocates.
struct ImageDestroyer {
    void operator()(XImage* image) const { XDestroyImage(image); }
};

}  // namespace

// The connection opened here is closed again at once; only whether it opened counts.
bool XServerAnswers(const QString& display)
{
    return OpenDisplay(display) != nullptr;
}

XvfbSession::XvfbSession(QSize screenSize, int timeoutMs) : m_screenSize(screenSize)
{
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    if (xvfb.isEmpty()) {
        m_error = "Xvfb is not installed (it is one of the test dependencies)";
        return;
    }
    // One deadline covers the start, the wait for the number and the wait for an answer, so the
    // whole constructor stays within timeoutMs.
    QDeadlineTimer deadline(timeoutMs);
    // For the default size the screen spec is "800x600x24".
    const QString screen = QString("%1x%2x24").arg(screenSize.width()).arg(screenSize.height());
    // -br: a black root window, so screenshots start from a known picture.
    // -displayfd 1: the server picks a free display itself and writes its number to standard
    // output once it is ready, so parallel tests never race for one.
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    m_server.start(xvfb, {"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", "-noreset", "-br"});
    if (!m_server.waitForStarted(deadline.remainingTime())) {
        m_error = "Xvfb did not start: " + m_server.errorString();
        return;
    }
    QByteArray number;
    while (!number.contains('\n') && m_server.state() == QProcess::Running && !deadline.hasExpired()) {
        // Waits in slices of at most 100 ms so a server that exits or an expired deadline is
        // noticed soon; qMax keeps each wait at least 1 ms, e.g. 40 ms left waits 40 and 0 left
        // waits 1.
        m_server.waitForReadyRead(qMax<qint64>(1, qMin<qint64>(deadline.remainingTime(), 100)));
        // The number may arrive in pieces, so output accumulates until a newline ends it.
        number += m_server.readAllStandardOutput();
    }
    if (!number.contains('\n')) {
        m_error = "Xvfb gave no display number: " + QString::fromLocal8Bit(m_server.readAllStandardError());
        Stop();
        return;
    }
    // trimmed drops the newline: output "93\n" gives the display ":93".
    m_display = ":" + QString::fromLatin1(number).trimmed();
    // The number is written when the server listens; still wait for a real answer.
    while (!XServerAnswers(m_display)) {
        if (deadline.hasExpired() || m_server.state() != QProcess::Running) {
            m_error = "Xvfb on " + m_display + " does not answer";
            Stop();
            return;
        }
        QThread::msleep(20);
    }
}

XvfbSession::~XvfbSession()
{
    Stop();
}

bool XvfbSession::IsRunning() const
{
    // All three are needed: a server that started fine and later exited leaves m_error empty and
    // m_display set, and only the process state shows it is gone.
    return m_error.isEmpty() && !m_display.isEmpty() && m_server.state() == QProcess::Running;
}

// base is a copy, so the caller's environment stays as it was.
QProcessEnvironment XvfbSession::Environment(QProcessEnvironment base) const
{
    base.insert("DISPLAY", m_display);
    base.insert("QT_QPA_PLATFORM", "xcb");
    base.insert("QT_XCB_GL_INTEGRATION", "none");
    base.remove("WAYLAND_DISPLAY");
    return base;
}

QImage XvfbSession::Screenshot() const
{
    // A stopped or failed session gives a null picture without connecting to its display at all.
    return IsRunning() ? GrabScreen(m_display) : QImage();
}

QImage GrabScreen(const QString& displayName)
{
    DisplayHandle display = OpenDisplay(displayName);
    if (!display)
        return {};
    const Window root = DefaultRootWindow(display.get());
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display.get(), root, &attributes))
        return {};
    std::unique_ptr<XImage, ImageDestroyer> image(
        XGetImage(display.get(), root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap));
    if (!image)
        return {};
    // A TrueColor screen: each channel's mask says where it sits in a pixel.
    struct Channel {
        int shift = 0;
        unsigned long mask = 0;
        // Scales the channel's bits to 0..255: with mask 0x1f, the value 0x1f gives 31*255/31 =
        // 255 and 0x10 gives 16*255/31 = 131; a zero mask gives 0 instead of dividing by zero.
        int Value(unsigned long pixel) const { return mask ? int(((pixel >> shift) & mask) * 255 / mask) : 0; }
    };
    // Shifts the mask right until its lowest bit is set, counting shifts: a green mask 0x00ff00
    // gives shift 8 and mask 0xff.
    const auto channelOf = [](unsigned long mask) {
        Channel channel;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++channel.shift;
        }
        channel.mask = mask;
        return channel;
    };
    const Channel red = channelOf(image->red_mask), green = channelOf(image->green_mask),
                  blue = channelOf(image->blue_mask);
    // Format_RGB32 stores each pixel as one QRgb, so scan lines can be written as QRgb arrays
    // directly.
    QImage picture(attributes.width, attributes.height, QImage::Format_RGB32);
    for (int y = 0; y < attributes.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < attributes.width; ++x) {
            // XGetPixel decodes the pixel for the image's own depth and byte order, whatever the
            // server uses.
            const unsigned long pixel = XGetPixel(image.get(), x, y);
            line[x] = qRgb(red.Value(pixel), green.Value(pixel), blue.Value(pixel));
        }
    }
    return picture;
}

void XvfbSession::Stop()
{
    // Returns at once when the server never started or was already stopped, so Stop can run again
    // from the destructor.
    if (m_server.state() == QProcess::NotRunning)
        return;
    // On Unix terminate sends SIGTERM; kill sends SIGKILL only when the server has not ended
    // within five seconds.
    m_server.terminate();
    if (!m_server.waitForFinished(5000)) {
        m_server.kill();
        m_server.waitForFinished();
    }
}

}  // namespace testprocess
