#pragma once
// A player of ours over FFmpeg's libraries, for media the backend player cannot play:
// pictures as video frames for the frame view, sound through a QAudioSink, and timing by
// the sound actually played (by a monotonic clock while there is no sound device or no
// sound). Opening is immediate; playing, pausing, seeking and the end report follow the
// media session's rules.

#include "platform/media/FfmpegDecoder.h"

#include <QAudioFormat>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QVideoFrame>

class QAudioSink;
class QIODevice;

class FfmpegPlayer : public QObject {
    Q_OBJECT

public:
    explicit FfmpegPlayer(QObject* parent = nullptr);
    ~FfmpegPlayer() override;

    // Opens a local file and starts decoding it from this time (exactly, by decoding what
    // comes before); false with a readable reason.
    bool Open(const QString& path, QString* error, qint64 fromMs = 0);

    QSize PictureSize() const { return m_decoder.HasPicture() ? m_decoder.PictureSize() : QSize(0, 0); }
    // The file's own duration, or what was decoded when that is longer (files that name a
    // wrong duration exist).
    qint64 DurationMs() const { return qMax(m_decoder.DurationMs(), m_decoder.EndMs()); }
    qint64 PositionMs() const;
    bool IsPlaying() const { return m_playing; }
    const QVideoFrame& CurrentFrame() const { return m_frame; }

    // Plays on (from the start after the end).
    void Play();
    void Pause();
    // Stops and rewinds without a signal.
    void Stop();
    void Seek(qint64 positionMs);
    void SetMuted(bool muted);
    void SetVolume(float volume);

signals:
    void Started();
    void Paused();
    void Ended();
    void Failed(const QString& reason);
    void FrameReceived();
    void ProgressChanged(qint64 positionMs, qint64 durationMs);

private:
    void Tick();
    void ChooseSoundFormat();
    void StartSound();
    void StopSound();
    void FeedSound();
    void FollowSoundClock();
    void Finish();
    void Rewind(qint64 positionMs);

    FfmpegDecoder m_decoder;
    QTimer m_tick;
    QElapsedTimer m_wall;  // runs while playing, from the position in m_baseMs
    qint64 m_baseMs = 0;
    bool m_playing = false;
    bool m_atEnd = false;
    QAudioFormat m_soundFormat;
    QAudioSink* m_sink = nullptr;
    QIODevice* m_sinkInput = nullptr;
    qint64 m_soundWrittenBytes = 0;
    qint64 m_soundStartMs = 0;  // media time of the first byte written to the sink
    bool m_muted = false;
    float m_volume = 1.0f;
    QVideoFrame m_frame;
    qint64 m_lastProgressMs = -1;
};
