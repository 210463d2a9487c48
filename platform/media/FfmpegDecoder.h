#pragma once
// One media file read and decoded by FFmpeg's libraries on a thread of its own: pictures
// come out as 32-bit video frames of the picture's size, sound as 16-bit interleaved
// samples at the rate and channel count asked for. Both wait in short queues, stamped with
// their time from the start of the media, until the player takes them.

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QVideoFrame>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;
struct SwsContext;

class FfmpegDecoder {
public:
    FfmpegDecoder() = default;
    ~FfmpegDecoder();
    FfmpegDecoder(const FfmpegDecoder&) = delete;
    FfmpegDecoder& operator=(const FfmpegDecoder&) = delete;

    // Opens the file and the decoders of its best picture and sound streams. Fails with a
    // readable reason when the file cannot be read, has nothing to play, or has a picture
    // stream that no decoder here can decode.
    bool Open(const QString& path, QString* error);

    // Whether the file could be read as media at all, and whether it holds a picture stream
    // (decodable or not); both also after a failed Open.
    bool Readable() const { return m_readable; }
    bool FoundPicture() const { return m_foundPicture; }
    bool HasPicture() const { return m_videoIndex >= 0; }
    // The picture's colour samples are shared by 4x4, 4x1 or 1x2 pixels (Indeo, raw YUV9 and
    // the like): frames of such layouts were seen to come from the backend player labelled
    // with another layout, planes and all, so that nothing in the frame tells the truth.
    bool PictureLayoutIsUnusual() const { return m_unusualLayout; }
    bool HasSound() const { return m_audioIndex >= 0; }
    QSize PictureSize() const { return m_pictureSize; }
    // 0 when the file does not tell.
    qint64 DurationMs() const { return m_durationMs; }
    int SourceSampleRate() const;
    int SourceChannels() const;

    // The sound format wanted (16-bit interleaved); before Start.
    void SetSoundFormat(int sampleRate, int channels);

    // Starts decoding from this time, after dropping what was queued. A seek in the file is
    // quick but only as exact as the file's index (a WAV of compressed sound was seen to land
    // far from the time asked for); without it the file is decoded from its start and what
    // comes before the time is dropped.
    void Start(qint64 fromMs, bool seekInFile = true);
    // Ends the decoding thread; the queues keep what they hold.
    void Halt();

    // Waits until the first picture (the first sound for media without a picture) is
    // queued or the whole file was read; true when something was decoded or the wait
    // ran out first.
    bool WaitForFirstOutput(int timeoutMs);

    // The newest picture due by this time, dropping older ones; false when none is due.
    bool TakePicture(qint64 clockMs, QVideoFrame* frame);
    // Up to maxBytes of sound in order; empty when none is queued.
    QByteArray TakeSound(qint64 maxBytes);
    // Drops sound due by this time (when there is no sound output to take it).
    void DropSoundUntil(qint64 clockMs);
    // Time of the next queued sound byte, or -1 when none is queued.
    qint64 NextSoundMs() const;

    // True once the whole file was read and every queued picture and sound was taken.
    bool Drained() const;
    // Where the last decoded picture or sound ends.
    qint64 EndMs() const { return m_endMs.load(); }
    // Pictures decoded since the last Start.
    int DecodedPictures() const { return m_decodedPictures.load(); }

private:
    struct QueuedSound {
        QByteArray pcm;
        qint64 ms;
    };

    void Run(qint64 fromMs);
    bool QueuesFull() const;
    void Decode(AVCodecContext* codec, const AVPacket* packet, AVFrame* frame, qint64 fromMs);
    void QueuePicture(const AVFrame* frame, qint64 fromMs);
    void QueueSound(const AVFrame* frame, qint64 fromMs);
    qint64 FrameMs(const AVFrame* frame, int streamIndex) const;
    qint64 SoundBytesToMs(qint64 bytes) const;
    void Close();

    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_video = nullptr;
    AVCodecContext* m_audio = nullptr;
    SwsContext* m_scaler = nullptr;
    SwrContext* m_resampler = nullptr;
    int m_resamplerInRate = 0;
    int m_resamplerInFormat = -1;
    int m_resamplerInChannels = 0;
    int m_videoIndex = -1;
    int m_audioIndex = -1;
    qint64 m_startUs = 0;  // the file's first timestamp, which counts as time 0
    qint64 m_frameMs = 40;
    qint64 m_lastPictureMs = -1;
    QSize m_pictureSize;
    qint64 m_durationMs = 0;
    int m_outRate = 0;
    int m_outChannels = 0;
    bool m_started = false;
    bool m_readable = false;
    bool m_foundPicture = false;
    bool m_unusualLayout = false;

    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;      // the decoding thread: room in the queues, or halt
    std::condition_variable m_produced;  // the player: output queued, or the end read
    bool m_halt = false;
    bool m_readToEnd = false;
    std::deque<QVideoFrame> m_pictures;
    std::deque<QueuedSound> m_sounds;
    qint64 m_soundBytes = 0;
    std::atomic<qint64> m_endMs{0};
    std::atomic<int> m_decodedPictures{0};
};
