#pragma once
// Movie items: the file opened in the movie control; once it is open the panel that hosts
// the control is placed at the movie's display size (1 x 1 in the corner for sound only)
// and playback starts; when playback stops the panel is hidden and the show moves on. A
// movie the control cannot play is reported stopped by the control: the show then rests a
// moment before it moves on.

#include "saver/package/ItemList.h"
#include "saver/show/ShowSite.h"

#include <QObject>

class QTimer;
class QWidget;
class TWindowsMediaPlayer;

class TMoviePresentation : public QObject {
    Q_OBJECT
public:
    // `panel` hosts `control` and is what is placed and shown.
    TMoviePresentation(TWindowsMediaPlayer* control, QWidget* panel, QTimer* timerCheck, TShowSite site,
                       QObject* parent = nullptr);

    void PlayMovie(const TItemRecord& item);
    void MovieOpenStateChange(int oldState, int newState);
    void MoviePlayStateChange(int oldState, int newState);
    // Leaving the movie kind: stop a movie still playing, hide the panel.
    void Leave();

signals:
    void Ended(int delayMs);

private:
    TWindowsMediaPlayer* MovieControl;
    QWidget* PanelBack;
    QTimer* TimerCheck;
    TShowSite m_site;
    // A movie item is running and its end has not been reported yet.
    bool m_running = false;
};
