/*
 * Turns SIGTERM and SIGINT into a Qt event: the handler writes one byte into a socket pair, and a
 * notifier on the other end drains it and calls the stored function.
 */
#include "platform/system/TerminationSignal.h"

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Element 0 is written by the handler and element 1 is watched and read; both are non-blocking, so
// the handler never waits.
int g_signalSockets[2] = {-1, -1};

void WriteSignalByte(int)
{
    const char byte = 1;
    // Nothing else is safe in a signal handler; a full socket already holds a wake-up.
    [[maybe_unused]] const ssize_t written = ::write(g_signalSockets[0], &byte, 1);
}

}  // namespace

void CallOnTermination(QObject* context, std::function<void()> onSignal)
{
    static QPointer<QSocketNotifier> notifier;
    if (g_signalSockets[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalSockets) != 0)
            return;
        struct sigaction action {};
        action.sa_handler = WriteSignalByte;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &action, nullptr);
        ::sigaction(SIGINT, &action, nullptr);
    }
    // Deleting the previous notifier drops its connection together with the old function.
    delete notifier;
    notifier = new QSocketNotifier(g_signalSockets[1], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [onSignal = std::move(onSignal)] {
        char bytes[16];
        // Reading until the socket is empty folds several signals into one call and keeps old
        // bytes from waking the notifier again.
        while (::read(g_signalSockets[1], bytes, sizeof bytes) > 0) {
        }
        onSignal();
    });
}
