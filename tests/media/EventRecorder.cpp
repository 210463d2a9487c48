/*
 * Fills an event list from a media control's callbacks, stamping each event with the milliseconds
 * since the recorder was built. Queries scan that list in arrival order.
 */
#include "EventRecorder.h"

#include "platform/media/TRealAudio.h"
#include "platform/media/TWindowsMediaPlayer.h"

#include <QTest>

void EventRecorder::Attach(TWindowsMediaPlayer& player, std::function<void()> whenOpen)
{
    // Assigning the handler replaces whatever the player had, so attaching twice keeps only the
    // later recorder.
    player.OnOpenStateChange = [this, whenOpen](QObject*, int oldState, int newState) {
        Record(QStringLiteral("open"), oldState, newState);
        // whenOpen runs after the open event is recorded, so anything it starts, such as play, is
        // listed later.
        if (newState == TWindowsMediaPlayer::OpenOpen && whenOpen)
            whenOpen();
    };
    player.OnPlayStateChange = [this](QObject*, int oldState, int newState) {
        Record(QStringLiteral("play"), oldState, newState);
    };
}

void EventRecorder::Attach(TRealAudio& real)
{
    // RealAudio gives no old state, so it is stored as -1.
    real.OnPlayStateChange = [this](QObject*, int newState) { Record(QStringLiteral("play"), -1, newState); };
    // Only the last string, the message text, is kept.
    real.OnErrorMessage = [this](QObject*, int, int, int, const QString&, const QString&, const QString& text) {
        Record(QStringLiteral("error"), -1, -1, text);
    };
}

QList<RecordedEvent> EventRecorder::OfKind(const QString& kind) const
{
    QList<RecordedEvent> result;
    for (const RecordedEvent& event : m_events) {
        if (event.kind == kind)
            result.append(event);
    }
    return result;
}

int EventRecorder::IndexOf(const QString& kind, int newState) const
{
    for (int i = 0; i < m_events.size(); ++i) {
        if (m_events[i].kind == kind && m_events[i].newState == newState)
            return i;
    }
    return -1;
}

bool EventRecorder::WaitFor(const QString& kind, int newState, int timeoutMs) const
{
    // qWaitFor spins the event loop so the callbacks can arrive while waiting; it returns false
    // once timeoutMs passes.
    return QTest::qWaitFor([&] { return IndexOf(kind, newState) >= 0; }, timeoutMs);
}

QString EventRecorder::Describe() const
{
    QStringList parts;
    for (const RecordedEvent& event : m_events) {
        if (event.kind == QLatin1String("error"))
            parts << QStringLiteral("error '%1' @%2").arg(event.text).arg(event.atMs);
        else
            parts << QStringLiteral("%1 %2->%3 @%4").arg(event.kind).arg(event.oldState).arg(event.newState).arg(event.atMs);
    }
    return parts.join(QStringLiteral(", "));
}

void EventRecorder::Record(const QString& kind, int oldState, int newState, const QString& text)
{
    // m_clock is started in the constructor, so atMs counts from when the recorder was made.
    m_events.append({kind, oldState, newState, m_clock.elapsed(), text});
}
