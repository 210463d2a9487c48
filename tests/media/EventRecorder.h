#pragma once
// Records the events of a media control with the time each arrived, for tests that check
// their order and timing.

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <functional>

class TRealAudio;
class TWindowsMediaPlayer;

struct RecordedEvent {
    QString kind;  // "open", "play" or "error"
    int oldState = -1;
    int newState = -1;
    qint64 atMs = 0;
    QString text;  // error text
};

class EventRecorder {
public:
    EventRecorder() { m_clock.start(); }

    // Binds recording handlers; whenOpen (if given) runs on open state 6, like the show's
    // handler that places and starts the movie.
    void Attach(TWindowsMediaPlayer& player, std::function<void()> whenOpen = {});
    void Attach(TRealAudio& real);

    const QList<RecordedEvent>& Events() const { return m_events; }
    QList<RecordedEvent> OfKind(const QString& kind) const;
    // Index of the first event of that kind and new state, or -1.
    int IndexOf(const QString& kind, int newState) const;
    // Waits until an event of that kind and new state has come.
    bool WaitFor(const QString& kind, int newState, int timeoutMs = 10000) const;
    // "open 0->5, open 5->6, play 0->2, ..." for failure messages.
    QString Describe() const;

private:
    void Record(const QString& kind, int oldState, int newState, const QString& text = {});

    QElapsedTimer m_clock;
    QList<RecordedEvent> m_events;
};
