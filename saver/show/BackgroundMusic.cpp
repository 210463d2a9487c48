/*
 * Plays the package's music tracks one after another through a hidden player, driven by a single
 * timer. Setup creates the player and arms the timer at 1 ms. Each timeout stops the timer, picks
 * the index, gives the file to the player and advances MusicIndex. The player's stopped report
 * then restarts the timer with the pause. m_playing holds the index given last, or -1 once its end
 * was handled, so stop reports with no track outstanding are ignored.
 */
#include "saver/show/BackgroundMusic.h"

#include "platform/media/TWindowsMediaPlayer.h"
#include "saver/SaverGlobals.h"
#include "saver/package/UnitScreenSaverFile.h"
#include "saver/show/ShowRules.h"

#include <QRandomGenerator>
#include <QTimer>
#include <QWidget>

namespace {
// A track that cannot be played waits at least this long before the next one is tried, so a
// list of broken tracks with no pause does not keep the processor busy.
constexpr int kMinimumPauseAfterFailureMs = 1000;
}  // namespace

// Example: count 3 and index 3, after the third track advanced it, gives 0 in any non-random
// order, so the list starts again. A negative index also gives 0. Random ignores index. An empty
// list gives 0.
int ChooseMusicIndex(std::uint8_t order, int index, int count, QRandomGenerator& random)
{
    if (count <= 0)
        return 0;
    if (order == PlayOrderRandom)
        return int(random.bounded(count));
    return index < 0 || index >= count ? 0 : index;
}

TBackgroundMusic::TBackgroundMusic(QWidget* form, QTimer* timerMusic, TMediaFolders folders,
                                   QRandomGenerator& random)
    : QObject(form), m_form(form), TimerMusic(timerMusic), m_folders(std::move(folders)), m_random(random)
{
    TimerMusic->setSingleShot(false);
    connect(TimerMusic, &QTimer::timeout, this, &TBackgroundMusic::TimerMusicTimer);
}

TWindowsMediaPlayer* TBackgroundMusic::Setup(int screenHeight)
{
    MusicControl = nullptr;
    const int count = SaverFile->MusicItems.Count();
    if (count == 0 || !MediaPlayerAvailable || SaverFile->MusicMute)
        return nullptr;
    MusicControl = new TWindowsMediaPlayer(m_form);
    MusicControl->SetShowControls(false);
    // Placed at y = screenHeight, the 1 x 1 player lies just below the visible area.
    MusicControl->setGeometry(0, screenHeight, 1, 1);
    MusicControl->OnPlayStateChange = [this](QObject*, int oldState, int newState) {
        MusicPlayStateChange(oldState, newState);
    };
    // With MusicRandomOne the index is drawn only here, and the timer never changes it, so that
    // track repeats.
    if (SaverFile->MusicRandomOne)
        MusicIndex = int(m_random.bounded(count));
    // A 1 ms interval starts the first track from the event loop, after Setup has returned the
    // player.
    TimerMusic->setInterval(1);
    TimerMusic->start();
    return MusicControl;
}

void TBackgroundMusic::TimerMusicTimer()
{
    // The timer is not single-shot, so each timeout is stopped here; only MusicPlayStateChange
    // starts it again.
    TimerMusic->stop();
    const TItemList& tracks = SaverFile->MusicItems;
    if (!SaverFile->MusicRandomOne)
        MusicIndex = ChooseMusicIndex(SaverFile->MusicPlayOrder, MusicIndex, tracks.Count(), m_random);
    // Giving the player the next file closes the track before.
    MusicControl->Stop();
    TItemRecord track;
    tracks.GetItem(MusicIndex, track);
    const QString file = MediaFileToPlay(track, m_folders);
    // Set after the Stop above, while m_playing is still -1, so that Stop's report is ignored and
    // does not start a second pause.
    m_playing = MusicIndex;
    MusicControl->SetFileName(file);
    emit TrackStarted(MusicIndex, file);
    if (!SaverFile->MusicRandomOne)
        ++MusicIndex;
}

void TBackgroundMusic::MusicPlayStateChange(int oldState, int newState)
{
    if (newState != TWindowsMediaPlayer::PlayStopped || newState == oldState || m_playing < 0)
        return;
    if (MusicControl->PlayState() == TWindowsMediaPlayer::PlayPlaying)
        MusicControl->Stop();
    // Example: MusicInterval 5 gives 5000 ms. The product is taken in 64 bits and clamped, so a
    // huge interval cannot overflow int and a negative one gives 0.
    int pauseMs = int(std::clamp<std::int64_t>(std::int64_t(SaverFile->MusicInterval) * 1000, 0, INT32_MAX));
    if (MusicControl->HasError())
        pauseMs = std::max(pauseMs, kMinimumPauseAfterFailureMs);
    // Further stop reports before the next track is given are ignored.
    m_playing = -1;
    TimerMusic->setInterval(pauseMs);
    TimerMusic->start();
    emit TrackEnded(pauseMs);
}

void TBackgroundMusic::Close()
{
    TimerMusic->stop();
    if (!MusicControl)
        return;
    MusicControl->OnPlayStateChange = nullptr;
    if (MusicControl->PlayState() == TWindowsMediaPlayer::PlayPlaying)
        MusicControl->Stop();
}
