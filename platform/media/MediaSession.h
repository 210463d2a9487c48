#pragma once
// One media file played through Qt Multimedia: the backend player, its sound output and
// its video frames, with a watchdog for media that never finish opening or never report
// their end. Local files that the backend cannot play (an error, no decoder for the
// picture, a movie that yields no picture, an end well before the file's duration) go on
// in the player of ours over FFmpeg, with the same signals. Both media controls play
// through this class; it knows nothing of their state numbers or events.

#include <QElapsedTimer>
#include <QObject>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QVideoFrame>
#include <memory>

class FfmpegPlayer;
class QAudioOutput;
class QMediaPlayer;
class QVideoSink;

class MediaSession : public QObject {
    Q_OBJECT

public:
    // Which players may play a local file: the backend with ours where it fails (the
    // default), or only one of them.
    enum class PlayerChoice { Automatic, BackendOnly, FfmpegOnly };

    explicit MediaSession(QObject* parent = nullptr);
    ~MediaSession() override;

    // Applies from the next Load.
    void SetPlayerChoice(PlayerChoice choice) { m_choice = choice; }
    // "backend" or "ffmpeg": the player of the current media.
    QString PlayerName() const;

    // Starts opening a local file path or an address; Opened or Failed follows through the
    // event loop. A new Load replaces the current media without a signal about it.
    void Load(const QString& address);
    // Replaces the current media by one that failed before the backend saw it (a metafile
    // without a playable address, say); Failed with the reason follows through the event loop.
    void LoadFailed(const QString& reason);
    // Drops the current media without a signal.
    void Close();

    // Starts playback (from the start after the end or a stop); while the media is still
    // opening, playback starts as soon as it is open.
    void Play();
    void Pause();
    // Stops and rewinds without a signal.
    void Stop();
    void Seek(qint64 positionMs);

    void SetMuted(bool muted);
    bool IsMuted() const;
    // Volume from 0.0 (silent) to 1.0 (full).
    void SetVolume(float volume);
    float Volume() const;

    bool IsOpen() const { return m_phase == Phase::Open; }
    bool IsPlaying() const;
    // The picture's size in pixels; empty for media without a picture.
    QSize NativeSize() const { return m_nativeSize; }
    bool HasPicture() const { return !m_nativeSize.isEmpty(); }
    qint64 DurationMs() const;
    qint64 PositionMs() const;
    // The last frame received; invalid before the first.
    const QVideoFrame& CurrentFrame() const { return m_frame; }

    // Watchdog limits in milliseconds: how long opening a local file may take (network
    // addresses get 20 s), and how long playing media may go without a new frame or a new
    // position before it is given up.
    void SetOpenTimeoutMs(int ms) { m_localOpenTimeoutMs = ms; }
    void SetStallTimeoutMs(int ms) { m_stallTimeoutMs = ms; }

signals:
    void Opened();
    void Started();
    void Paused();
    // Playback reached the end of the media (or stalled right at it).
    void Ended();
    // The media cannot be opened or played on; the reason is readable text.
    void Failed(const QString& reason);
    void FrameReceived();
    void ProgressChanged(qint64 positionMs, qint64 durationMs);

private:
    enum class Phase { Empty, Opening, Open, Failed };

    void HandleStatus(int status);
    void HandlePlaybackState(int state);
    void HandleFrame(const QVideoFrame& frame, bool readable);
    void HandleProgress();
    void FinishOpening();
    // The backend cannot play the media: ours takes over from this position, or the media fails.
    void BackendFailed(const QString& reason, qint64 resumeMs = 0);
    // True when `positionMs` is the end of the media as its headers give it.
    bool AtKnownEnd(qint64 positionMs) const;
    void FinishPlaying();
    bool SwitchToFfmpeg(qint64 resumeMs);
    void ConnectFfmpeg();
    void CheckBackendPicture();
    void Fail(const QString& reason);
    void FailLater(const QString& reason);
    void CheckWatchdog();
    QSize ReportedPictureSize() const;

    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_audio = nullptr;
    QVideoSink* m_sink = nullptr;
    QTimer m_watchdog;
    QElapsedTimer m_sinceProgress;
    QElapsedTimer m_sinceLoad;
    Phase m_phase = Phase::Empty;
    bool m_playWhenOpen = false;
    bool m_playing = false;  // asked to play and not paused, stopped or ended since
    int m_loadGeneration = 0;  // tells queued reports of replaced media apart
    QSize m_nativeSize;
    QVideoFrame m_frame;
    qint64 m_lastPositionMs = -1;
    int m_localOpenTimeoutMs = 5000;
    int m_openTimeoutMs = 5000;  // of the media being opened
    int m_stallTimeoutMs = 5000;

    PlayerChoice m_choice = PlayerChoice::Automatic;
    QString m_localPath;  // empty for addresses: only local files go to our player
    // What our player found in the file at load: whether it can play it, its picture and
    // duration, or why not.
    bool m_ffmpegCanPlay = false;
    bool m_ffmpegFoundPicture = false;
    bool m_ffmpegReadable = false;
    bool m_backendFramesUntrusted = false;  // the backend's frames of this media are not read
    QString m_ffmpegError;
    QSize m_knownPictureSize;
    qint64 m_knownDurationMs = 0;
    std::unique_ptr<FfmpegPlayer, void (*)(FfmpegPlayer*)> m_ffmpeg;
    int m_readableFrames = 0;
    QElapsedTimer m_sinceStarted;
    qint64 m_positionAtStartMs = 0;
};
