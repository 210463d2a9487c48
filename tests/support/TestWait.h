#pragma once
// Waiting for a condition while the event loop runs. Use this instead of QTRY_* macros,
// whose failures GoogleTest never sees.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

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

}  // namespace testfiles
