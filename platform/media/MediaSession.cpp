#include "platform/media/MediaSession.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoSink>

namespace {

constexpr int kWatchdogTickMs = 250;
// A local file opens within a second; the backend was seen to miss its own error report
// on a damaged file now and then, and the open timeout ends the wait for it.
constexpr int kNetworkOpenTimeoutMs = 20000;
// Media that stalls this close to its reported end has really ended.
constexpr qint64 kEndToleranceMs = 1000;

QUrl UrlOfAddress(const QString& address)
{
    if (address.contains(QStringLiteral("://")))
        return QUrl(address);
    return QUrl::fromLocalFile(QFileInfo(address).absoluteFilePath());
}

}  // namespace

MediaSession::MediaSession(QObject* parent)
    : QObject(parent)
    , m_player(new QMediaPlayer(this))
    , m_audio(new QAudioOutput(this))
    , m_sink(new QVideoSink(this))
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
                if (m_phase == Phase::Opening || m_phase == Phase::Open)
                    Fail(text.isEmpty() ? tr("The media cannot be played.") : text);
            });
    connect(m_player, &QMediaPlayer::positionChanged, this, [this] { HandleProgress(); });
    connect(m_sink, &QVideoSink::videoFrameChanged, this,
            [this](const QVideoFrame& frame) { HandleFrame(frame); });
    connect(&m_watchdog, &QTimer::timeout, this, [this] { CheckWatchdog(); });
}

MediaSession::~MediaSession()
{
    // Stopped before the members go, so no backend signal reaches a half-destroyed session.
    m_player->disconnect(this);
    m_sink->disconnect(this);
    m_player->stop();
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
    m_waitingForFirstFrame = false;
    m_phase = Phase::Empty;
    m_nativeSize = {};
    m_frame = {};
    m_lastPositionMs = -1;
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
    m_sinceProgress.start();
    m_watchdog.start();
    m_player->play();
}

void MediaSession::Pause()
{
    m_playWhenOpen = false;
    if (m_phase == Phase::Open)
        m_player->pause();
}

void MediaSession::Stop()
{
    m_playWhenOpen = false;
    if (m_phase != Phase::Open)
        return;
    m_watchdog.stop();
    m_player->stop();
    m_player->setPosition(0);
}

void MediaSession::Seek(qint64 positionMs)
{
    if (m_phase == Phase::Open)
        m_player->setPosition(positionMs);
}

void MediaSession::SetMuted(bool muted) { m_audio->setMuted(muted); }
bool MediaSession::IsMuted() const { return m_audio->isMuted(); }
void MediaSession::SetVolume(float volume) { m_audio->setVolume(qBound(0.0f, volume, 1.0f)); }
float MediaSession::Volume() const { return m_audio->volume(); }

bool MediaSession::IsPlaying() const
{
    return m_phase == Phase::Open && m_player->playbackState() == QMediaPlayer::PlayingState;
}

qint64 MediaSession::DurationMs() const { return m_phase == Phase::Open ? m_player->duration() : 0; }
qint64 MediaSession::PositionMs() const { return m_phase == Phase::Open ? m_player->position() : 0; }

void MediaSession::HandleStatus(int status)
{
    switch (status) {
    case QMediaPlayer::LoadedMedia:
        if (m_phase == Phase::Opening) {
            m_nativeSize = ReportedPictureSize();
            // Some containers (MPEG program streams) name the picture size only with the
            // first frame, which arrives once the paused pipeline has prerolled.
            m_waitingForFirstFrame = m_player->hasVideo() && m_nativeSize.isEmpty();
            if (m_waitingForFirstFrame)
                m_player->pause();
            else
                FinishOpening();
        }
        break;
    case QMediaPlayer::EndOfMedia:
        if (m_phase == Phase::Open) {
            m_watchdog.stop();
            emit Ended();
        }
        break;
    case QMediaPlayer::InvalidMedia:
        if (m_phase == Phase::Opening || m_phase == Phase::Open)
            Fail(m_player->errorString().isEmpty() ? tr("The media is damaged or of an unknown format.")
                                                   : m_player->errorString());
        break;
    default:
        break;
    }
}

void MediaSession::HandlePlaybackState(int state)
{
    if (m_phase != Phase::Open)
        return;
    if (state == QMediaPlayer::PlayingState) {
        m_sinceProgress.start();
        m_watchdog.start();
        emit Started();
    } else if (state == QMediaPlayer::PausedState) {
        m_watchdog.stop();
        emit Paused();
    }
}

void MediaSession::HandleFrame(const QVideoFrame& frame)
{
    if (!frame.isValid() || m_phase == Phase::Empty || m_phase == Phase::Failed)
        return;
    m_frame = frame;
    m_sinceProgress.start();
    if (m_waitingForFirstFrame) {
        m_waitingForFirstFrame = false;
        m_nativeSize = frame.size();
        FinishOpening();
    }
    emit FrameReceived();
}

void MediaSession::HandleProgress()
{
    if (m_phase != Phase::Open)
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

void MediaSession::Fail(const QString& reason)
{
    m_watchdog.stop();
    m_playWhenOpen = false;
    m_phase = Phase::Failed;
    m_player->stop();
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

void MediaSession::CheckWatchdog()
{
    if (m_phase == Phase::Opening) {
        if (m_sinceLoad.elapsed() > m_openTimeoutMs)
            Fail(tr("The media did not open within %1 seconds.").arg(m_openTimeoutMs / 1000.0));
        return;
    }
    if (!IsPlaying() || m_sinceProgress.elapsed() <= m_stallTimeoutMs)
        return;
    const qint64 duration = m_player->duration();
    if (duration > 0 && m_player->position() >= duration - kEndToleranceMs) {
        m_watchdog.stop();
        m_player->stop();
        emit Ended();
        return;
    }
    Fail(tr("Playback stalled: no picture and no progress for %1 seconds.").arg(m_stallTimeoutMs / 1000.0));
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
