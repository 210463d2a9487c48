/*
 * Plays movie items in a media player hosted by a panel. PlayMovie binds the open-state handler
 * and opens the file. When the state reaches OpenOpen, the panel is sized from the image source
 * and playback starts. A stop report ends the item. The play-state handler stays bound for the
 * object's life, while the open-state handler is bound per item and cleared on end or Leave.
 * m_running filters reports outside an item.
 */
#include "saver/show/MoviePresentation.h"

#include "platform/media/TWindowsMediaPlayer.h"
#include "saver/SaverGlobals.h"
#include "saver/package/UnitScreenSaverFile.h"
#include "saver/show/DisplayRect.h"

#include <QTimer>
#include <QWidget>

TMoviePresentation::TMoviePresentation(TWindowsMediaPlayer* control, QWidget* panel, QTimer* timerCheck,
                                       TShowSite site, QObject* parent)
    : QObject(parent), MovieControl(control), PanelBack(panel), TimerCheck(timerCheck), m_site(std::move(site))
{
    MovieControl->OnPlayStateChange = [this](QObject*, int oldState, int newState) {
        MoviePlayStateChange(oldState, newState);
    };
}

void TMoviePresentation::PlayMovie(const TItemRecord& item)
{
    m_running = true;
    MovieControl->OnOpenStateChange = [this](QObject*, int oldState, int newState) {
        MovieOpenStateChange(oldState, newState);
    };
    // The control opens the file and waits (it does not start by itself); a file it cannot
    // open is reported as a stop, which ends the item.
    MovieControl->Open(MediaFileToPlay(item, m_site.Folders));
    MovieControl->SetMute(SaverFile->MovieMute);
}

void TMoviePresentation::MovieOpenStateChange(int, int newState)
{
    if (newState != TWindowsMediaPlayer::OpenOpen || !m_running)
        return;
    // A sound-only file reports no image size, so GetDisplayRect gives the 1 x 1 rectangle.
    QRect rect = GetDisplayRect(MovieControl->ImageSourceWidth(), MovieControl->ImageSourceHeight(),
                                SaverFile->MovieDisplaySize, m_site.Screen);
    if (SaverFile->MovieRandomPosition)
        rect = RandomizeRect(rect, m_site.Screen, *m_site.Random);
    PanelBack->setGeometry(rect);
    PanelBack->raise();
    PanelBack->show();
    MovieControl->Play();
}

void TMoviePresentation::MoviePlayStateChange(int oldState, int newState)
{
    // Only a change into stopped while an item runs ends it; repeated stop reports are ignored.
    if (newState != TWindowsMediaPlayer::PlayStopped || newState == oldState || !m_running)
        return;
    m_running = false;
    // Cleared so a late open report cannot show the panel again.
    MovieControl->OnOpenStateChange = nullptr;
    if (MovieControl->PlayState() == TWindowsMediaPlayer::PlayPlaying)
        MovieControl->Stop();
    PanelBack->hide();
    TimerCheck->stop();
    // A control error gives the longer unplayable rest.
    emit Ended(MovieControl->HasError() ? UnplayableItemRestMs : AfterMediaItemMs);
}

void TMoviePresentation::Leave()
{
    m_running = false;
    MovieControl->OnOpenStateChange = nullptr;
    if (MovieControl->PlayState() == TWindowsMediaPlayer::PlayPlaying)
        MovieControl->Stop();
    PanelBack->hide();
}
