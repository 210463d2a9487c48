#include "platform/media/MediaSession.h"

#include "platform/media/FfmpegDecoder.h"
#include "platform/media/FfmpegPlayer.h"
#include "platform/media/FrameImage.h"

#include <QAudioOutput>
#include <QFile>
#include <QFileInfo>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoSink>
#include <sys/stat.h>

namespace {

constexpr int kWatchdogTickMs = 250;
// A local file opens within a second; the backend was seen to miss its own error report
// on a damaged file now and then, and the open timeout ends the wait for it.
constexpr int kNetworkOpenTimeoutMs = 20000;
// Media that stalls this close to its reported end has really ended.
constexpr qint64 kEndToleranceMs = 1000;
// A movie whose picture the backend has not shown this long after starting yields none.
constexpr qint64 kFirstPictureMs = 2500;
// An end this far before the file's own duration (plus a share of it, for durations
// estimated from the bit rate) is the backend giving up, not the end.
constexpr qint64 kEarlyEndMs = 750;
constexpr qint64 kEarlyEndPercent = 3;
// A backend position this close to the known duration is the end of the media.
constexpr qint64 kEndSlackMs = 100;

QUrl UrlOfAddress(const QString& address)
{
    if (address.contains(QStringLiteral("://")))
        return QUrl(address);
    return QUrl::fromLocalFile(QFileInfo(address).absoluteFilePath());
}

bool IsRegularFile(const QString& path)
{
    struct stat info{};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// Ours is deleted through the event loop: it may be dropped from inside its own signal.
void DeleteLater(FfmpegPlayer* player)
{
    if (player) {
        player->disconnect();
        player->Stop();
        player->deleteLater();
    }
}

}  // namespace

MediaSession::MediaSession(QObject* parent)
    : QObject(parent)
    , m_player(new QMediaPlayer(this))
    , m_audio(new QAudioOutput(this))
    , m_sink(new QVideoSink(this))
    , m_ffmpeg(nullptr, DeleteLater)
{
    // The backend fails on audio-only media without a sound output, so one is always
    // attached; with no sound device it still plays and ends on time.
    m_player->setAudioOutput(m_audio);
    m_player->setVideoSink(m_sink);
    m_watchdog.setInterval(kWatchdogTickMs);

    connect(m_player, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) { HandleStatus(status); });
    connect(m_player, &QMediaPlayer::playbackStateChanged, this,
            [this](QMediaPlayer::PlaybackState state) { HandlePlaybackState(state); });
    connect(m_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString& text) {
                if (!m_ffmpeg && (m_phase == Phase::Opening || m_phase == Phase::Open))
                    BackendFailed(text.isEmpty() ? tr("The media cannot be played.") : text, m_player->position());
            });
    connect(m_player, &QMediaPlayer::positionChanged, this, [this] { HandleProgress(); });
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        // Frames of a layout the backend mislabels are never read; neither are the backend's
        // last frames after ours took over.
        if (!m_ffmpeg && !m_backendFramesUntrusted)
            HandleFrame(frame, FrameIsReadable(frame));
    });
    connect(&m_watchdog, &QTimer::timeout, this, [this] { CheckWatchdog(); });
}

MediaSession::~MediaSession()
{
    // Stopped before the members go, so no backend signal reaches a half-destroyed session.
    m_player->disconnect(this);
    m_sink->disconnect(this);
    m_player->stop();
    m_ffmpeg.reset();
}

QString MediaSession::PlayerName() const
{
    return m_ffmpeg ? QStringLiteral("ffmpeg") : QStringLiteral("backend");
}

void MediaSession::Load(const QString& address)
{
    Close();
    ++m_loadGeneration;
    m_phase = Phase::Opening;
    m_sinceLoad.start();
    m_watchdog.start();
    if (address.trimmed().isEmpty()) {
        FailLater(tr("No media file was given."));
        return;
    }
    const QUrl url = UrlOfAddress(address);
    if (url.isLocalFile() && (!QFileInfo::exists(url.toLocalFile()) || QFileInfo(url.toLocalFile()).isDir())) {
        FailLater(tr("The file %1 was not found.").arg(url.toLocalFile()));
        return;
    }
    m_openTimeoutMs = url.isLocalFile() ? m_localOpenTimeoutMs : kNetworkOpenTimeoutMs;
    // Our player reads regular files only: reading a pipe or a device here could wait forever.
    if (url.isLocalFile() && IsRegularFile(url.toLocalFile())) {
        m_localPath = url.toLocalFile();
        FfmpegDecoder probe;
        m_ffmpegCanPlay = probe.Open(m_localPath, &m_ffmpegError);
        m_ffmpegReadable = probe.Readable();
        m_ffmpegFoundPicture = probe.FoundPicture();
        m_backendFramesUntrusted = probe.PictureLayoutIsUnusual();
        m_knownPictureSize = probe.PictureSize();
        m_knownDurationMs = probe.DurationMs();
    }
    if (m_choice == PlayerChoice::FfmpegOnly) {
        const int generation = m_loadGeneration;
        QMetaObject::invokeMethod(this, [this, generation] {
            if (generation == m_loadGeneration && m_phase == Phase::Opening && !SwitchToFfmpeg(0))
                Fail(m_ffmpegError.isEmpty() ? tr("The media cannot be played.") : m_ffmpegError);
        }, Qt::QueuedConnection);
        return;
    }
    m_player->setSource(url);
}

void MediaSession::LoadFailed(const QString& reason)
{
    Close();
    ++m_loadGeneration;
    m_phase = Phase::Opening;
    FailLater(reason);
}

void MediaSession::Close()
{
    m_watchdog.stop();
    m_playWhenOpen = false;
    m_playing = false;
    m_phase = Phase::Empty;
    m_nativeSize = {};
    m_frame = {};
    m_lastPositionMs = -1;
    m_readableFrames = 0;
    m_sinceStarted.invalidate();
    m_localPath.clear();
    m_ffmpegCanPlay = m_ffmpegFoundPicture = m_ffmpegReadable = m_backendFramesUntrusted = false;
    m_ffmpegError.clear();
    m_knownPictureSize = {};
    m_knownDurationMs = 0;
    m_ffmpeg.reset();
    if (!m_player->source().isEmpty()) {
        m_player->stop();
        m_player->setSource(QUrl());
    }
}

void MediaSession::Play()
{
    if (m_phase == Phase::Opening) {
        m_playWhenOpen = true;
        return;
    }
    if (m_phase != Phase::Open)
        return;
    m_playing = true;
    if (m_ffmpeg) {
        m_ffmpeg->Play();
        return;
    }
    m_sinceProgress.start();
    m_watchdog.start();
    m_player->play();
}

void MediaSession::Pause()
{
    m_playWhenOpen = false;
    m_playing = false;
    if (m_phase != Phase::Open)
        return;
    if (m_ffmpeg)
        m_ffmpeg->Pause();
    else
        m_player->pause();
}

void MediaSession::Stop()
{
    m_playWhenOpen = false;
    m_playing = false;
    if (m_phase != Phase::Open)
        return;
    m_watchdog.stop();
    if (m_ffmpeg) {
        m_ffmpeg->Stop();
        return;
    }
    m_player->stop();
    m_player->setPosition(0);
}

void MediaSession::Seek(qint64 positionMs)
{
    if (m_phase != Phase::Open)
        return;
    if (m_ffmpeg)
        m_ffmpeg->Seek(positionMs);
    else
        m_player->setPosition(positionMs);
}

void MediaSession::SetMuted(bool muted)
{
    m_audio->setMuted(muted);
    if (m_ffmpeg)
        m_ffmpeg->SetMuted(muted);
}

bool MediaSession::IsMuted() const { return m_audio->isMuted(); }

void MediaSession::SetVolume(float volume)
{
    m_audio->setVolume(qBound(0.0f, volume, 1.0f));
    if (m_ffmpeg)
        m_ffmpeg->SetVolume(m_audio->volume());
}

float MediaSession::Volume() const { return m_audio->volume(); }

bool MediaSession::IsPlaying() const
{
    if (m_phase != Phase::Open)
        return false;
    return m_ffmpeg ? m_ffmpeg->IsPlaying() : m_player->playbackState() == QMediaPlayer::PlayingState;
}

qint64 MediaSession::DurationMs() const
{
    if (m_phase != Phase::Open)
        return 0;
    return m_ffmpeg ? m_ffmpeg->DurationMs() : m_player->duration();
}

qint64 MediaSession::PositionMs() const
{
    if (m_phase != Phase::Open)
        return 0;
    return m_ffmpeg ? m_ffmpeg->PositionMs() : m_player->position();
}

void MediaSession::HandleStatus(int status)
{
    if (m_ffmpeg)
        return;
    switch (status) {
    case QMediaPlayer::LoadedMedia:
        if (m_phase == Phase::Opening) {
            if (!m_player->hasVideo() && m_ffmpegFoundPicture) {
                // The backend has no decoder for the picture and would play the sound alone.
                BackendFailed(tr("No decoder for the picture of this movie."));
                return;
            }
            if (m_backendFramesUntrusted && SwitchToFfmpeg(0))
                return;
            m_nativeSize = ReportedPictureSize();
            // Some containers (MPEG program streams) name the picture size only with the
            // first frame; the size read from the stream's headers stands in for it. Waiting
            // for that frame in a paused pipeline was seen to lose short streams entirely.
            if (m_nativeSize.isEmpty() && m_player->hasVideo() && !m_knownPictureSize.isEmpty())
                m_nativeSize = m_knownPictureSize;
            FinishOpening();
        }
        break;
    case QMediaPlayer::EndOfMedia:
        if (m_phase == Phase::Open) {
            // The backend's position was seen to lag behind what it had played.
            const qint64 played = m_sinceStarted.isValid() ? m_positionAtStartMs + m_sinceStarted.elapsed() : 0;
            const qint64 reached = qMax(m_player->position(), played);
            if (m_knownDurationMs > 0
                && reached + kEarlyEndMs + m_knownDurationMs * kEarlyEndPercent / 100 < m_knownDurationMs) {
                BackendFailed(tr("Playback ended at %1 of %2 seconds.")
                                  .arg(reached / 1000.0).arg(m_knownDurationMs / 1000.0), reached);
                return;
            }
            if (m_ffmpegFoundPicture && m_readableFrames == 0) {
                // A short movie whose picture never came: ours plays it again, or it fails.
                BackendFailed(tr("No picture of this movie could be decoded."));
                return;
            }
            FinishPlaying();
        }
        break;
    case QMediaPlayer::InvalidMedia:
        if (m_phase == Phase::Opening || m_phase == Phase::Open)
            BackendFailed(m_player->errorString().isEmpty() ? tr("The media is damaged or of an unknown format.")
                                                            : m_player->errorString());
        break;
    default:
        break;
    }
}

void MediaSession::HandlePlaybackState(int state)
{
    if (m_phase != Phase::Open || m_ffmpeg)
        return;
    if (state == QMediaPlayer::PlayingState) {
        m_sinceProgress.start();
        m_sinceStarted.start();
        m_positionAtStartMs = m_player->position();
        m_watchdog.start();
        emit Started();
    } else if (state == QMediaPlayer::PausedState) {
        m_watchdog.stop();
        emit Paused();
    }
}

void MediaSession::HandleFrame(const QVideoFrame& frame, bool readable)
{
    if (!frame.isValid() || m_phase == Phase::Empty || m_phase == Phase::Failed)
        return;
    m_frame = frame;
    m_sinceProgress.start();
    // Frames that cannot be read safely count as no picture at all.
    if (readable) {
        ++m_readableFrames;
        if (m_nativeSize.isEmpty() && m_phase == Phase::Open)
            m_nativeSize = frame.size();
    }
    emit FrameReceived();
}

void MediaSession::HandleProgress()
{
    if (m_phase != Phase::Open || m_ffmpeg)
        return;
    const qint64 position = m_player->position();
    if (position != m_lastPositionMs) {
        m_lastPositionMs = position;
        m_sinceProgress.start();
    }
    emit ProgressChanged(position, m_player->duration());
}

void MediaSession::FinishOpening()
{
    m_phase = Phase::Open;
    m_watchdog.stop();
    emit Opened();
    if (m_playWhenOpen && m_phase == Phase::Open) {
        m_playWhenOpen = false;
        Play();
    }
}

void MediaSession::BackendFailed(const QString& reason, qint64 resumeMs)
{
    if (m_phase == Phase::Open && !m_ffmpeg && AtKnownEnd(resumeMs)) {
        // The backend gave up at the very end (seen on short program streams when the machine
        // is busy): what it showed has been played, and ours would find nothing left there.
        if (m_readableFrames > 0 || !m_ffmpegFoundPicture) {
            m_player->stop();
            FinishPlaying();
            return;
        }
        resumeMs = 0;  // the picture never came: ours plays the movie again
    }
    if (SwitchToFfmpeg(resumeMs))
        return;
    // When our player could read the file, its reason is the precise one (no decoder for
    // the picture, say); otherwise the backend's.
    Fail(m_ffmpegReadable && !m_ffmpegError.isEmpty() ? m_ffmpegError : reason);
}

bool MediaSession::AtKnownEnd(qint64 positionMs) const
{
    return m_knownDurationMs > 0 && positionMs + kEndSlackMs >= m_knownDurationMs;
}

void MediaSession::FinishPlaying()
{
    m_playing = false;
    m_watchdog.stop();
    emit Ended();
}

bool MediaSession::SwitchToFfmpeg(qint64 resumeMs)
{
    if (m_ffmpeg || !m_ffmpegCanPlay || m_localPath.isEmpty() || m_choice == PlayerChoice::BackendOnly)
        return false;
    m_ffmpeg.reset(new FfmpegPlayer);
    m_player->stop();
    m_player->setSource(QUrl());
    QString error;
    if (!m_ffmpeg->Open(m_localPath, &error, m_phase == Phase::Open ? resumeMs : 0)) {
        m_ffmpegError = error;
        m_ffmpegCanPlay = false;
        m_ffmpeg.reset();
        return false;
    }
    m_ffmpeg->SetVolume(m_audio->volume());
    m_ffmpeg->SetMuted(m_audio->isMuted());
    ConnectFfmpeg();
    m_frame = {};
    m_readableFrames = 0;
    m_watchdog.stop();
    if (m_phase == Phase::Opening) {
        m_nativeSize = m_ffmpeg->PictureSize();
        FinishOpening();
        return true;
    }
    if (m_nativeSize.isEmpty())
        m_nativeSize = m_ffmpeg->PictureSize();
    if (m_playing)
        m_ffmpeg->Play();
    return true;
}

void MediaSession::ConnectFfmpeg()
{
    FfmpegPlayer* player = m_ffmpeg.get();
    connect(player, &FfmpegPlayer::Started, this, [this] {
        if (m_phase == Phase::Open)
            emit Started();
    });
    connect(player, &FfmpegPlayer::Paused, this, [this] {
        if (m_phase == Phase::Open)
            emit Paused();
    });
    connect(player, &FfmpegPlayer::Ended, this, [this] {
        if (m_phase == Phase::Open) {
            m_playing = false;
            emit Ended();
        }
    });
    connect(player, &FfmpegPlayer::Failed, this, [this](const QString& reason) {
        if (m_phase == Phase::Open)
            Fail(reason);
    });
    connect(player, &FfmpegPlayer::FrameReceived, this, [this] { HandleFrame(m_ffmpeg->CurrentFrame(), true); });
    connect(player, &FfmpegPlayer::ProgressChanged, this, [this](qint64 position, qint64 duration) {
        if (m_phase == Phase::Open)
            emit ProgressChanged(position, duration);
    });
}

void MediaSession::Fail(const QString& reason)
{
    m_watchdog.stop();
    m_playWhenOpen = false;
    m_playing = false;
    m_phase = Phase::Failed;
    m_player->stop();
    if (m_ffmpeg)
        m_ffmpeg->Stop();
    emit Failed(reason);
}

void MediaSession::FailLater(const QString& reason)
{
    const int generation = m_loadGeneration;
    QMetaObject::invokeMethod(this, [this, generation, reason] {
        if (generation == m_loadGeneration && m_phase == Phase::Opening)
            Fail(reason);
    }, Qt::QueuedConnection);
}

void MediaSession::CheckBackendPicture()
{
    // The backend plays the sound of a movie whose picture it never shows.
    if (m_readableFrames > 0 || !m_ffmpegFoundPicture || m_sinceStarted.elapsed() < kFirstPictureMs)
        return;
    BackendFailed(m_backendFramesUntrusted
                      ? tr("The picture of this movie comes in a layout whose frames cannot be read safely.")
                      : tr("No picture of this movie could be decoded."));
}

void MediaSession::CheckWatchdog()
{
    if (m_ffmpeg)
        return;
    if (m_phase == Phase::Opening) {
        if (m_sinceLoad.elapsed() > m_openTimeoutMs)
            BackendFailed(tr("The media did not open within %1 seconds.").arg(m_openTimeoutMs / 1000.0));
        return;
    }
    if (!IsPlaying())
        return;
    CheckBackendPicture();
    if (m_ffmpeg || m_phase != Phase::Open || m_sinceProgress.elapsed() <= m_stallTimeoutMs)
        return;
    const qint64 duration = m_player->duration();
    if (duration > 0 && m_player->position() >= duration - kEndToleranceMs) {
        m_watchdog.stop();
        m_player->stop();
        m_playing = false;
        emit Ended();
        return;
    }
    BackendFailed(tr("Playback stalled: no picture and no progress for %1 seconds.").arg(m_stallTimeoutMs / 1000.0),
                  m_player->position());
}

QSize MediaSession::ReportedPictureSize() const
{
    QSize size = m_player->metaData().value(QMediaMetaData::Resolution).toSize();
    const QList<QMediaMetaData> tracks = m_player->videoTracks();
    const int active = m_player->activeVideoTrack();
    if (size.isEmpty() && active >= 0 && active < tracks.size())
        size = tracks[active].value(QMediaMetaData::Resolution).toSize();
    return size.isEmpty() ? QSize(0, 0) : size;
}
