#pragma once
// Real media items: the clip given to the Real control and played; each time the control
// reports it playing, the picture is placed (again) at its display size; when it stops the
// control is hidden and the show moves on, after a moment's rest when the clip failed.

#include "saver/package/ItemList.h"
#include "saver/show/ShowSite.h"

#include <QObject>

class TRealAudio;

class TRealPresentation : public QObject {
    Q_OBJECT
public:
    TRealPresentation(TRealAudio* control, TShowSite site, QObject* parent = nullptr);

    // Starts the clip and binds RealPlayStateChange.
    void PlayReal(const TItemRecord& item);
    void RealPlayStateChange(int newState);
    // Leaving the Real media kind: stop and hide.
    void Leave();

signals:
    void Ended(int delayMs);

private:
    TRealAudio* RealControl;
    TShowSite m_site;
};
