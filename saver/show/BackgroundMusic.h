#pragma once
// The background music of the show: the package's tracks played one after another through a
// player of their own, in list order or at random, with a pause of MusicInterval seconds
// after each, independently of the items on screen. With MusicRandomOne one track, drawn at
// random when the show starts, plays again and again. A track the player cannot open is
// reported stopped by it, so it is skipped after the pause like a track that ended.

#include "saver/show/MediaFileToPlay.h"

#include <QObject>
#include <cstdint>

class QRandomGenerator;
class QTimer;
class QWidget;
class TWindowsMediaPlayer;

// The index of the track to play when the next one is due: Repeat wraps an index past the
// end to 0, Random draws any index; any other order keeps the index, wrapped into the list.
int ChooseMusicIndex(std::uint8_t order, int index, int count, QRandomGenerator& random);

class TBackgroundMusic : public QObject {
    Q_OBJECT
public:
    TBackgroundMusic(QWidget* form, QTimer* timerMusic, TMediaFolders folders, QRandomGenerator& random);

    // Creates the player when there are tracks, the player is available and music is not
    // muted, places it just below the visible screen and starts the first track at once.
    // Returns the player, or none.
    TWindowsMediaPlayer* Setup(int screenHeight);
    void TimerMusicTimer();
    void MusicPlayStateChange(int oldState, int newState);
    // The show closes: the player's handler is removed and a playing track stopped.
    void Close();

    // The index of the track to play next.
    int MusicIndex = 0;

signals:
    // A track was given to the player.
    void TrackStarted(int index, const QString& file);
    // The track ended (or could not be played); the next follows after `pauseMs`.
    void TrackEnded(int pauseMs);

private:
    QWidget* m_form;
    QTimer* TimerMusic;
    TMediaFolders m_folders;
    QRandomGenerator& m_random;
    TWindowsMediaPlayer* MusicControl = nullptr;
    int m_playing = -1;  // index of the track given to the player last
};
