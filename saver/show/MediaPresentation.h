#pragma once
// How the show plays items of kinds 2 to 4 (Flash movies, movies, Real media) in the controls
// the show window created. This first form shows the item's control, plays the file and reports
// the end of the item; an item that cannot be played ends after a short rest, so no item can
// stall the show.

#include "saver/package/ItemList.h"

#include <QObject>
#include <QTimer>

class QWidget;
class TShockwaveFlash;
class TWindowsMediaPlayer;
class TRealAudio;

// Milliseconds an item rests on the background when it cannot be played.
inline constexpr int UnplayableItemRestMs = 1000;

class TMediaPresentation : public QObject {
    Q_OBJECT
public:
    struct TControls {
        TShockwaveFlash* Flash = nullptr;
        TWindowsMediaPlayer* Movie = nullptr;
        QWidget* MoviePanel = nullptr;  // hosts the movie control
        TRealAudio* Real = nullptr;
    };

    TMediaPresentation(TControls controls, QString mediaFileName, QString tempDir, QString appDir,
                       QObject* parent = nullptr);

    // Starts the item; Ended follows when it is over (or could not be played).
    void Play(const TItemRecord& item);
    // Stops whatever this presentation plays, without an Ended.
    void Stop();

signals:
    // The item is over; the scheduler's next step waits `delayMs`.
    void Ended(int delayMs);

private:
    // The file the item's bytes are in: an external path, a program-folder file, or a copy
    // of the stored bytes in the temp folder. Empty when there is none.
    QString MediaFile(const TItemRecord& item) const;
    void EndLater(int delayMs);
    void PollFlash();

    TControls m_controls;
    QString m_mediaFileName, m_tempDir, m_appDir;
    QTimer m_flashPoll;
    QTimer m_rest;
    int m_lastFlashFrame = -1;
    // An item is playing and its end has not been reported yet.
    bool m_active = false;
};
