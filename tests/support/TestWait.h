#pragma once
// Waiting for a condition while the event loop runs. Use this instead of QTRY_* macros,
// whose failures GoogleTest never sees.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <memory>

namespace testfiles {

// Processes events until `condition` holds or `timeoutMs` passed; returns the last result.
template <typename Condition>
bool WaitUntil(Condition condition, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// Processes events until a call queued to `receiver` behind everything already posted to it
// has run: whatever was pending for it has been delivered by then. Use it to show that
// nothing was pending, instead of waiting a fixed time for something not to happen.
inline bool DeliverPostedEvents(QObject* receiver, int timeoutMs = 5000)
{
    auto reached = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(receiver, [reached] { *reached = true; }, Qt::QueuedConnection);
    return WaitUntil([&] { return *reached; }, timeoutMs);
}

}  // namespace testfiles
