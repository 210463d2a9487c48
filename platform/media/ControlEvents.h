#pragma once
// Event members of the media controls. A handler is bound by assigning a callable to the
// member and unbound by assigning nullptr. Events travel through the event loop: the
// member is read when the event is delivered, so a handler unbound (or a control freed)
// after the event was raised is never called.

#include <QObject>
#include <functional>

// (Sender, OldState, NewState)
using TStateChangeEvent = std::function<void(QObject* sender, int oldState, int newState)>;
// (Sender, NewState)
using TNewStateEvent = std::function<void(QObject* sender, int newState)>;
// (Sender, uSeverity, uRMACode, uUserCode, pUserString, pMoreInfoURL, pErrorString)
using TErrorMessageEvent = std::function<void(QObject* sender, int severity, int rmaCode, int userCode,
                                              const QString& userString, const QString& moreInfoUrl,
                                              const QString& errorString)>;

// Queues a call of control->*member with the given arguments, in raise order.
template <class Control, class Handler, class... Args>
void DeliverLater(Control* control, Handler Control::*member, Args... args)
{
    QMetaObject::invokeMethod(
        control,
        [control, member, args...] {
            const Handler handler = control->*member;  // a copy: the handler may unbind itself
            if (handler)
                handler(control, args...);
        },
        Qt::QueuedConnection);
}
