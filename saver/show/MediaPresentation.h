#pragma once
// How the show plays items of kinds 2 to 4 (Flash movies, movies, Real media) in the controls
// the show window created: each kind has a presentation of its own, and this one hands an
// item to the presentation of its kind and passes its end on. An item whose control does
// not exist rests on the screen for a moment and the show moves on, so no item can stall it.

#include "saver/package/ItemList.h"
#include "saver/show/ShowSite.h"

#include <QObject>
#include <QTimer>

class QWidget;
class TShockwaveFlash;
class TWindowsMediaPlayer;
class TRealAudio;
class TFlashPresentation;
class TMoviePresentation;
class TRealPresentation;

class TMediaPresentation : public QObject {
    Q_OBJECT
public:
    struct TControls {
        TShockwaveFlash* Flash = nullptr;
        TWindowsMediaPlayer* Movie = nullptr;
        QWidget* MoviePanel = nullptr;  // hosts the movie control
        TRealAudio* Real = nullptr;
        QTimer* TimerCheck = nullptr;   // polls a playing Flash movie
    };

    TMediaPresentation(TControls controls, TShowSite site, QObject* parent = nullptr);

    // Starts the item; Ended follows when it is over (or could not be played).
    void Play(const TItemRecord& item);
    // Leaves the display of `kind`: its control stops and is hidden, without an Ended.
    void Leave(std::uint8_t kind);

    TFlashPresentation* Flash() const { return m_flash; }

signals:
    // The item is over; the scheduler's next step waits `delayMs`.
    void Ended(int delayMs);

private:
    TFlashPresentation* m_flash = nullptr;
    TMoviePresentation* m_movie = nullptr;
    TRealPresentation* m_real = nullptr;
};
