#pragma once
// Flash items: the movie placed at its display size (or at a random place), played, and
// polled every 500 ms. With AutoFlip the movie is over when its frame number has not grown
// since the previous poll (it stopped, or wrapped round to its start); without AutoFlip it
// stays until the show ends. Every poll also brings the show window back to the front.
// A movie that cannot be loaded rests on the screen for a moment and the show moves on.

#include "saver/package/ItemList.h"
#include "saver/show/ShowSite.h"

#include <QObject>

class QTimer;
class TShockwaveFlash;

class TFlashPresentation : public QObject {
    Q_OBJECT
public:
    TFlashPresentation(TShockwaveFlash* control, QTimer* timerCheck, TShowSite site, QObject* parent = nullptr);

    void PlayFlash(const TItemRecord& item);
    void FlashReadyStateChange(int newState);
    void FlashCheckTimer();
    // Leaving the Flash kind: stop, rewind to the first frame, hide.
    void Leave();

    // The frame number seen at the previous poll.
    int LastFlashFrame = 0;

signals:
    // The item is over; the next step follows after `delayMs`.
    void Ended(int delayMs);

private:
    void Unbind();

    TShockwaveFlash* FlashControl;
    QTimer* TimerCheck;
    TShowSite m_site;
    QMetaObject::Connection m_readyState;
};
