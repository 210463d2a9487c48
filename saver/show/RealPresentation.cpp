/*
 * Plays Real media items. PlayReal sets the source, mutes or sets full volume, starts playback,
 * then binds the state handler. A playing report places and shows the control at the clip's size.
 * A stopped report stops it, unbinds, hides it and emits Ended. Leave unbinds first, so its own
 * stop gives no Ended.
 */
#include "saver/show/RealPresentation.h"

#include "platform/media/TRealAudio.h"
#include "saver/SaverGlobals.h"
#include "saver/package/UnitScreenSaverFile.h"
#include "saver/show/DisplayRect.h"

namespace {
// The Real control's full volume.
constexpr int kFullVolume = 100;
}  // namespace

TRealPresentation::TRealPresentation(TRealAudio* control, TShowSite site, QObject* parent)
    : QObject(parent), RealControl(control), m_site(std::move(site))
{
}

void TRealPresentation::PlayReal(const TItemRecord& item)
{
    RealControl->SetSource(MediaFileToPlay(item, m_site.Folders));
    if (SaverFile->MovieMute)
        RealControl->SetMute(true);
    else
        RealControl->SetVolume(kFullVolume);
    RealControl->DoPlay();
    // Reports come through the event loop, so none is missed by binding after DoPlay.
    RealControl->OnPlayStateChange = [this](QObject*, int newState) { RealPlayStateChange(newState); };
}

void TRealPresentation::RealPlayStateChange(int newState)
{
    if (newState == TRealAudio::StatePlaying) {
        // The clip size is read only once playback has started.
        QRect rect = GetDisplayRect(RealControl->GetClipWidth(), RealControl->GetClipHeight(),
                                    SaverFile->MovieDisplaySize, m_site.Screen);
        if (SaverFile->MovieRandomPosition)
            rect = RandomizeRect(rect, m_site.Screen, *m_site.Random);
        RealControl->setGeometry(rect);
        RealControl->raise();
        RealControl->show();
    } else if (newState == TRealAudio::StateStopped) {
        RealControl->DoStop();
        // Unbound so reports after the end are ignored until the next PlayReal.
        RealControl->OnPlayStateChange = nullptr;
        RealControl->hide();
        // Any error text gives the longer unplayable rest.
        emit Ended(RealControl->LastErrorText().isEmpty() ? AfterMediaItemMs : UnplayableItemRestMs);
    }
}

void TRealPresentation::Leave()
{
    // Unbinding before DoStop keeps this stop from emitting Ended.
    RealControl->OnPlayStateChange = nullptr;
    RealControl->DoStop();
    RealControl->hide();
}
