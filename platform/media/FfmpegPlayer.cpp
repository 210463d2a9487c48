/*
 * Drives an FfmpegDecoder from a 10 ms precise timer on the owner's thread: each tick feeds queued
 * sound to a QAudioSink, lets the sound the device has actually played correct the clock, takes
 * the picture that is due and reports progress. The clock is m_baseMs plus a QElapsedTimer that
 * counts only while playing, so pausing folds the elapsed time into m_baseMs. Seeking, stopping
 * and replaying after the end all go through Rewind, which restarts the decoder with a seek in the
 * file; only Open decodes from the file's start. Playback ends once the decoder is drained and the
 * clock reaches where its last output ends.
 */
#include "platform/media/FfmpegPlayer.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>

namespace {

constexpr int kTickMs = 10;
// Measured in media time, so ProgressChanged fires about four times per second of playback.
constexpr qint64 kProgressEveryMs = 250;
// The sound clock steers the picture clock once they differ by more than this.
constexpr qint64 kSoundDriftMs = 60;
// How long opening waits for the first decoded picture or sound; a slower file opens anyway.
constexpr int kFirstOutputWaitMs = 3000;

}  // namespace

FfmpegPlayer::FfmpegPlayer(QObject* parent)
    : QObject(parent)
{
    m_tick.setInterval(kTickMs);
    m_tick.setTimerType(Qt::PreciseTimer);
    connect(&m_tick, &QTimer::timeout, this, &FfmpegPlayer::Tick);
}

FfmpegPlayer::~FfmpegPlayer()
{
    m_decoder.Halt();
    StopSound();
}

bool FfmpegPlayer::Open(const QString& path, QString* error, qint64 fromMs)
{
    if (!m_decoder.Open(path, error))
        return false;
    // Must come before Start, because the decoder needs its sound format before it begins
    // decoding.
    ChooseSoundFormat();
    m_baseMs = fromMs;
    m_decoder.Start(fromMs, false);
    // A file whose header reads well may hold nothing that decodes: that is known before
    // the media counts as open.
    if (!m_decoder.WaitForFirstOutput(kFirstOutputWaitMs)) {
        // Halting here means a file that fails to open leaves no decoding thread running.
        m_decoder.Halt();
        *error = m_decoder.HasPicture() ? tr("No picture of this movie could be decoded.")
                                        : tr("The sound of this media cannot be decoded.");
        return false;
    }
    return true;
}

void FfmpegPlayer::ChooseSoundFormat()
{
    if (!m_decoder.HasSound())
        return;
    QAudioFormat format;
    format.setSampleRate(m_decoder.SourceSampleRate());
    // A six-channel source is asked for as stereo and a mono one stays mono. The device's
    // preferred rate replaces the source's only when the device rejects this format.
    format.setChannelCount(qBound(1, m_decoder.SourceChannels(), 2));
    format.setSampleFormat(QAudioFormat::Int16);
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (!device.isNull() && !device.isFormatSupported(format)) {
        format.setSampleRate(device.preferredFormat().sampleRate());
        format.setChannelCount(qBound(1, device.preferredFormat().channelCount(), 2));
    }
    // Without a sound device the sound is still decoded, and dropped as it falls due.
    m_soundFormat = format;
    m_decoder.SetSoundFormat(format.sampleRate(), format.channelCount());
}

qint64 FfmpegPlayer::PositionMs() const
{
    const qint64 position = m_baseMs + (m_playing ? m_wall.elapsed() : 0);
    // Between ticks the clock can run past the end; this clamp keeps the reported position within
    // the duration.
    return qMin(position, DurationMs());
}

void FfmpegPlayer::Play()
{
    if (m_playing)
        return;
    // The rewind happens before the wall clock starts, so replaying after the end begins at 0.
    if (m_atEnd)
        Rewind(0);
    m_playing = true;
    m_wall.start();
    StartSound();
    m_tick.start();
    emit Started();
    Tick();
}

void FfmpegPlayer::Pause()
{
    if (!m_playing)
        return;
    m_baseMs = PositionMs();
    m_playing = false;
    m_tick.stop();
    // Suspending keeps the sink and its buffered bytes, so StartSound can resume it instead of
    // building a new one.
    if (m_sink)
        m_sink->suspend();
    emit Paused();
}

void FfmpegPlayer::Stop()
{
    m_playing = false;
    m_tick.stop();
    StopSound();
    Rewind(0);
}

void FfmpegPlayer::Seek(qint64 positionMs)
{
    const bool playing = m_playing;
    m_playing = false;
    // The sink is destroyed so bytes buffered for the old position are not heard after the seek.
    // StartSound then builds a fresh sink and resets its counters.
    StopSound();
    Rewind(qMax<qint64>(0, positionMs));
    if (playing) {
        m_playing = true;
        m_wall.start();
        StartSound();
    }
}

void FfmpegPlayer::Rewind(qint64 positionMs)
{
    m_atEnd = false;
    m_baseMs = positionMs;
    m_lastProgressMs = -1;
    m_decoder.Start(positionMs);
}

void FfmpegPlayer::SetMuted(bool muted)
{
    m_muted = muted;
    if (m_sink)
        m_sink->setVolume(m_muted ? 0.0 : m_volume);
}

void FfmpegPlayer::SetVolume(float volume)
{
    m_volume = volume;
    if (m_sink)
        m_sink->setVolume(m_muted ? 0.0 : m_volume);
}

void FfmpegPlayer::StartSound()
{
    if (!m_decoder.HasSound())
        return;
    if (m_sink && m_sink->state() == QAudio::SuspendedState) {
        m_sink->resume();
        return;
    }
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || m_sink)
        return;
    m_sink = new QAudioSink(device, m_soundFormat, this);
    m_sink->setVolume(m_muted ? 0.0 : m_volume);
    m_sinkInput = m_sink->start();
    m_soundWrittenBytes = 0;
    // -1 makes FeedSound take the time of the next queued sound as the media time of the sink's
    // first byte.
    m_soundStartMs = -1;
    if (!m_sinkInput || m_sink->error() != QAudio::NoError)
        StopSound();  // plays on without sound, by the monotonic clock
}

void FfmpegPlayer::StopSound()
{
    if (!m_sink)
        return;
    m_sink->stop();
    delete m_sink;
    m_sink = nullptr;
    m_sinkInput = nullptr;
}

void FfmpegPlayer::FeedSound()
{
    // Only what the sink can take at once is taken; the rest stays queued in the decoder.
    const qint64 free = m_sink->bytesFree();
    if (free <= 0)
        return;
    if (m_soundStartMs < 0) {
        const qint64 next = m_decoder.NextSoundMs();
        if (next < 0)
            return;
        m_soundStartMs = next;
    }
    const QByteArray pcm = m_decoder.TakeSound(free);
    if (!pcm.isEmpty())
        m_soundWrittenBytes += m_sinkInput->write(pcm);
}

void FfmpegPlayer::FollowSoundClock()
{
    // What the device has played: what was written less what still waits in its buffer.
    if (m_soundStartMs < 0 || m_sink->state() != QAudio::ActiveState)
        return;
    const qint64 waiting = m_sink->bufferSize() - m_sink->bytesFree();
    // durationForBytes gives microseconds. For example, at 44100 Hz, stereo, 16-bit, 176400 bytes
    // written with 17640 still waiting leaves 158760 bytes, which is 900000 µs, so soundMs is
    // m_soundStartMs + 900.
    const qint64 played = m_soundFormat.durationForBytes(int(qMax<qint64>(0, m_soundWrittenBytes - waiting)));
    const qint64 soundMs = m_soundStartMs + played / 1000;
    const qint64 clockMs = PositionMs();
    // For example, sound at 1000 against a clock at 1070 differs by 70, more than 60, so the clock
    // jumps to 1000. Smaller differences are left alone so the clock does not jitter.
    if (qAbs(soundMs - clockMs) > kSoundDriftMs) {
        m_baseMs = soundMs;
        m_wall.start();
    }
}

void FfmpegPlayer::Tick()
{
    if (!m_playing)
        return;
    if (m_sink) {
        FeedSound();
        FollowSoundClock();
    }
    const qint64 clockMs = m_baseMs + m_wall.elapsed();
    // Without a sink nothing takes the sound, so it is dropped as it falls due rather than left to
    // pile up in the queue.
    if (!m_sink)
        m_decoder.DropSoundUntil(clockMs);
    QVideoFrame frame;
    if (m_decoder.TakePicture(clockMs, &frame)) {
        m_frame = frame;
        emit FrameReceived();
    }
    if (m_lastProgressMs < 0 || clockMs - m_lastProgressMs >= kProgressEveryMs) {
        m_lastProgressMs = clockMs;
        emit ProgressChanged(PositionMs(), DurationMs());
    }
    // Waiting for the clock to reach EndMs keeps the last picture on screen for its own time after
    // the queues empty.
    if (m_decoder.Drained() && clockMs >= m_decoder.EndMs())
        Finish();
}

void FfmpegPlayer::Finish()
{
    m_playing = false;
    m_tick.stop();
    StopSound();
    m_baseMs = DurationMs();
    m_atEnd = true;
    // A movie that never decoded a picture ends with Failed instead of Ended, and no final
    // progress is reported.
    if (m_decoder.HasPicture() && m_decoder.DecodedPictures() == 0) {
        emit Failed(tr("No picture of this movie could be decoded."));
        return;
    }
    emit ProgressChanged(PositionMs(), DurationMs());
    emit Ended();
}
