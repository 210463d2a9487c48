/*
 * Reads and decodes a media file with FFmpeg on a worker thread. The thread fills a queue of BGRX
 * pictures and a queue of interleaved 16-bit PCM chunks, each stamped in milliseconds from the
 * file's start. Open picks the best video and audio streams and opens their decoders. Start seeks,
 * clears the queues and launches Run, and the player drains the queues with TakePicture, TakeSound
 * and DropSoundUntil. m_mutex guards the queues and flags, m_wake wakes the worker when room frees
 * or on halt, and m_produced wakes WaitForFirstOutput. Halt joins the worker before a restart or
 * the destructor's Close.
 */
#include "platform/media/FfmpegDecoder.h"

#include <QCoreApplication>
#include <QFile>
#include <QVideoFrameFormat>
#include <chrono>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

// Queue lengths: a few pictures and about a second of sound are enough to ride out a
// slow read; the hard limits keep badly interleaved files from filling the memory.
constexpr size_t kPicturesWanted = 6;
// Reaching either hard limit stops reading even when the other queue is short.
constexpr size_t kPicturesLimit = 24;
constexpr qint64 kSoundWantedMs = 1000;
constexpr qint64 kSoundLimitMs = 8000;

QString Tr(const char* text) { return QCoreApplication::translate("FfmpegDecoder", text); }

// A codec unknown to FFmpeg is named by its fourcc tag when the file gives one.
QString CodecName(const AVCodecParameters* parameters)
{
    const char* name = avcodec_get_name(parameters->codec_id);
    if (parameters->codec_id == AV_CODEC_ID_NONE && parameters->codec_tag) {
        char tag[AV_FOURCC_MAX_STRING_SIZE] = {};
        av_fourcc_make_string(tag, parameters->codec_tag);
        return QString::fromLatin1(tag);
    }
    return QString::fromLatin1(name);
}

// Returns null on any failure, freeing a partly made context. The caller owns the result.
AVCodecContext* OpenDecoder(const AVStream* stream)
{
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return nullptr;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context)
        return nullptr;
    if (avcodec_parameters_to_context(context, stream->codecpar) < 0
        || avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return nullptr;
    }
    return context;
}

}  // namespace

// The worker uses the format and codec contexts, so it is joined before Close frees them.
FfmpegDecoder::~FfmpegDecoder()
{
    Halt();
    Close();
}

// Close first releases a previously opened file. `error` must not be null, because each failure
// writes to it.
bool FfmpegDecoder::Open(const QString& path, QString* error)
{
    Close();
    // The libraries' notes on recoverable stream faults would fill the log of a long show.
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_ERROR);
        return true;
    }();
    Q_UNUSED(quiet);
    const QByteArray name = QFile::encodeName(path);
    if (avformat_open_input(&m_format, name.constData(), nullptr, nullptr) < 0) {
        *error = Tr("The file cannot be read as media.");
        return false;
    }
    if (avformat_find_stream_info(m_format, nullptr) < 0) {
        *error = Tr("The media's streams cannot be read.");
        return false;
    }
    // Each index is negative when no stream of that kind exists.
    m_videoIndex = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    m_audioIndex = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // A cover picture of a song is not a movie's picture.
    if (m_videoIndex >= 0 && (m_format->streams[m_videoIndex]->disposition & AV_DISPOSITION_ATTACHED_PIC))
        m_videoIndex = -1;
    m_readable = true;
    m_foundPicture = m_videoIndex >= 0;
    if (m_foundPicture) {
        switch (m_format->streams[m_videoIndex]->codecpar->format) {
        case AV_PIX_FMT_YUV410P:
        case AV_PIX_FMT_YUV411P:
        case AV_PIX_FMT_YUVJ411P:
        case AV_PIX_FMT_UYYVYY411:
        case AV_PIX_FMT_YUV440P:
        case AV_PIX_FMT_YUVJ440P:
            m_unusualLayout = true;
            break;
        default:
            break;
        }
    }
    if (m_videoIndex < 0 && m_audioIndex < 0) {
        *error = Tr("The media holds neither picture nor sound.");
        return false;
    }
    if (m_videoIndex >= 0) {
        const AVStream* stream = m_format->streams[m_videoIndex];
        m_video = OpenDecoder(stream);
        if (!m_video) {
            *error = Tr("The picture of this movie cannot be decoded (%1).").arg(CodecName(stream->codecpar));
            return false;
        }
        m_pictureSize = QSize(m_video->width, m_video->height);
        if (m_pictureSize.isEmpty()) {
            *error = Tr("The picture of this movie has no size.");
            return false;
        }
        // For example, 25 fps gives 1000 / 25 = 40 ms, and 30000/1001 gives 33 ms, clamped to
        // 1..1000.
        const AVRational rate = av_guess_frame_rate(m_format, m_format->streams[m_videoIndex], nullptr);
        if (rate.num > 0 && rate.den > 0)
            m_frameMs = qBound(qint64(1), qint64(av_rescale(1000, rate.den, rate.num)), qint64(1000));
    }
    if (m_audioIndex >= 0) {
        m_audio = OpenDecoder(m_format->streams[m_audioIndex]);
        // Only the sound is given up. A file that has no picture then fails below.
        if (!m_audio)
            m_audioIndex = -1;  // played without sound
    }
    if (m_videoIndex < 0 && m_audioIndex < 0) {
        *error = Tr("The sound of this media cannot be decoded.");
        return false;
    }
    // Both values are in AV_TIME_BASE units, microseconds. FrameMs subtracts the start, so stamps
    // begin near 0.
    m_startUs = m_format->start_time != AV_NOPTS_VALUE ? m_format->start_time : 0;
    if (m_format->duration > 0)
        m_durationMs = m_format->duration / 1000;
    return true;
}

int FfmpegDecoder::SourceSampleRate() const { return m_audio ? m_audio->sample_rate : 0; }
int FfmpegDecoder::SourceChannels() const { return m_audio ? m_audio->ch_layout.nb_channels : 0; }

void FfmpegDecoder::SetSoundFormat(int sampleRate, int channels)
{
    m_outRate = sampleRate;
    m_outChannels = channels;
}

void FfmpegDecoder::Start(qint64 fromMs, bool seekInFile)
{
    // The worker must be stopped before the queues are cleared and the file seeked, because it
    // uses both.
    Halt();
    {
        const std::lock_guard lock(m_mutex);
        m_pictures.clear();
        m_sounds.clear();
        m_soundBytes = 0;
        m_readToEnd = false;
        m_halt = false;
    }
    m_endMs = fromMs;
    m_decodedPictures = 0;
    m_lastPictureMs = -1;
    const qint64 seekMs = seekInFile ? fromMs : 0;
    // A first start from 0 reads from the beginning without seeking, and any later start seeks.
    // Without seekInFile it seeks to the beginning and decodes forward, and the Queue methods drop
    // whatever ends before fromMs.
    if (m_started || seekMs > 0) {
        const qint64 target = m_startUs + seekMs * 1000;
        // Stream -1 takes the target in microseconds. max_ts = target lands on a point at or
        // before it, and the decoders are flushed so no frames from before the seek remain.
        avformat_seek_file(m_format, -1, INT64_MIN, target, target, 0);
        if (m_video)
            avcodec_flush_buffers(m_video);
        if (m_audio)
            avcodec_flush_buffers(m_audio);
    }
    m_started = true;
    // The thread uses `this`, so Halt must join it before the object goes away.
    m_thread = std::thread([this, fromMs] { Run(fromMs); });
}

void FfmpegDecoder::Halt()
{
    if (!m_thread.joinable())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_halt = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

// Called with m_mutex held. For example, 6 pictures with 500 ms of sound is not full, so reading
// goes on for sound, while 24 pictures is full whatever the sound.
bool FfmpegDecoder::QueuesFull() const
{
    const qint64 soundMs = SoundBytesToMs(m_soundBytes);
    if (m_pictures.size() >= kPicturesLimit || soundMs >= kSoundLimitMs)
        return true;
    const bool picturesFull = !m_video || m_pictures.size() >= kPicturesWanted;
    const bool soundFull = !m_audio || soundMs >= kSoundWantedMs;
    return picturesFull && soundFull;
}

void FfmpegDecoder::Run(qint64 fromMs)
{
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    while (packet && frame) {
        {
            std::unique_lock lock(m_mutex);
            // The wait releases the mutex and tests the predicate again on each wake.
            m_wake.wait(lock, [this] { return m_halt || !QueuesFull(); });
            if (m_halt)
                break;
        }
        // A null packet puts each decoder in drain mode, so the frames it still holds are queued
        // before the end is marked.
        if (av_read_frame(m_format, packet) < 0) {
            // The end (or an unreadable rest): what the decoders still hold comes out.
            if (m_video)
                Decode(m_video, nullptr, frame, fromMs);
            if (m_audio)
                Decode(m_audio, nullptr, frame, fromMs);
            {
                const std::lock_guard lock(m_mutex);
                // Set only after the drain, so Drained and WaitForFirstOutput see every last frame
                // already queued.
                m_readToEnd = true;
            }
            m_produced.notify_all();
            break;
        }
        if (packet->stream_index == m_videoIndex)
            Decode(m_video, packet, frame, fromMs);
        else if (packet->stream_index == m_audioIndex)
            Decode(m_audio, packet, frame, fromMs);
        av_packet_unref(packet);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
}

void FfmpegDecoder::Decode(AVCodecContext* codec, const AVPacket* packet, AVFrame* frame, qint64 fromMs)
{
    // A damaged packet is skipped; the decoder goes on with the next one.
    if (avcodec_send_packet(codec, packet) < 0 && packet)
        return;
    // Frames are received until the decoder needs more input or has none left.
    while (avcodec_receive_frame(codec, frame) == 0) {
        if (codec == m_video)
            QueuePicture(frame, fromMs);
        else
            QueueSound(frame, fromMs);
        av_frame_unref(frame);
    }
}

// Gives -1 when the frame has no timestamp, and otherwise milliseconds relative to the file's
// start.
qint64 FfmpegDecoder::FrameMs(const AVFrame* frame, int streamIndex) const
{
    const qint64 stamp = frame->best_effort_timestamp;
    if (stamp == AV_NOPTS_VALUE)
        return -1;
    const AVRational base = m_format->streams[streamIndex]->time_base;
    return av_rescale_q(stamp, base, AVRational{1, 1000}) - m_startUs / 1000;
}

void FfmpegDecoder::QueuePicture(const AVFrame* frame, qint64 fromMs)
{
    qint64 ms = FrameMs(frame, m_videoIndex);
    // A missing or non-increasing stamp follows the previous picture by one frame, so 400 with
    // frames of 40 ms gives 440. The first picture gets max(ms, 0).
    if (ms < 0 || ms <= m_lastPictureMs)
        ms = m_lastPictureMs < 0 ? qMax<qint64>(ms, 0) : m_lastPictureMs + m_frameMs;
    m_lastPictureMs = ms;
    // m_lastPictureMs is updated before this, so dropped pictures still advance the sequence. With
    // fromMs 1000 and frames of 40 ms, a picture at 960 ends at 1000 and is dropped, while one at
    // 980 is kept.
    if (ms + m_frameMs <= fromMs || frame->width <= 0 || frame->height <= 0)
        return;
    const QSize size(frame->width, frame->height);
    // The cached context is reused while size and format stay the same. BGR0 at the same size
    // matches Format_BGRX8888.
    m_scaler = sws_getCachedContext(m_scaler, frame->width, frame->height, AVPixelFormat(frame->format),
                                    frame->width, frame->height, AV_PIX_FMT_BGR0, SWS_BILINEAR, nullptr,
                                    nullptr, nullptr);
    if (!m_scaler)
        return;
    QVideoFrame picture(QVideoFrameFormat(size, QVideoFrameFormat::Format_BGRX8888));
    if (!picture.map(QVideoFrame::WriteOnly))
        return;
    uint8_t* planes[4] = {picture.bits(0), nullptr, nullptr, nullptr};
    int strides[4] = {picture.bytesPerLine(0), 0, 0, 0};
    sws_scale(m_scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    picture.unmap();
    // QVideoFrame times are in microseconds.
    picture.setStartTime(ms * 1000);
    picture.setEndTime((ms + m_frameMs) * 1000);
    ++m_decodedPictures;
    m_endMs = qMax(m_endMs.load(), ms + m_frameMs);
    {
        const std::lock_guard lock(m_mutex);
        m_pictures.push_back(std::move(picture));
    }
    m_produced.notify_all();
}

void FfmpegDecoder::QueueSound(const AVFrame* frame, qint64 fromMs)
{
    if (m_outRate <= 0 || m_outChannels <= 0 || frame->nb_samples <= 0)
        return;
    // The resampler is rebuilt whenever the input rate, format or channel count changes
    // mid-stream.
    if (!m_resampler || frame->sample_rate != m_resamplerInRate || frame->format != m_resamplerInFormat
        || frame->ch_layout.nb_channels != m_resamplerInChannels) {
        swr_free(&m_resampler);
        AVChannelLayout outLayout;
        av_channel_layout_default(&outLayout, m_outChannels);
        // An unknown layout (a file that gives only the channel count) gets the usual one.
        AVChannelLayout inLayout;
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&inLayout, frame->ch_layout.nb_channels);
        else
            av_channel_layout_copy(&inLayout, &frame->ch_layout);
        const bool made = swr_alloc_set_opts2(&m_resampler, &outLayout, AV_SAMPLE_FMT_S16, m_outRate, &inLayout,
                                              AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr) >= 0;
        av_channel_layout_uninit(&inLayout);
        if (!made || swr_init(m_resampler) < 0) {
            swr_free(&m_resampler);
            return;
        }
        m_resamplerInRate = frame->sample_rate;
        m_resamplerInFormat = frame->format;
        m_resamplerInChannels = frame->ch_layout.nb_channels;
    }
    const int capacity = swr_get_out_samples(m_resampler, frame->nb_samples);
    if (capacity <= 0)
        return;
    // Room for `capacity` interleaved 16-bit samples on every output channel. The buffer is cut
    // down to what swr_convert wrote.
    QByteArray pcm(qsizetype(capacity) * m_outChannels * 2, Qt::Uninitialized);
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(pcm.data())};
    const int samples = swr_convert(m_resampler, out, capacity, const_cast<const uint8_t**>(frame->extended_data),
                                    frame->nb_samples);
    if (samples <= 0)
        return;
    pcm.truncate(qsizetype(samples) * m_outChannels * 2);
    qint64 ms = FrameMs(frame, m_audioIndex);
    // Whole milliseconds, so 1024 samples at 48000 Hz give 21 ms.
    const qint64 lengthMs = qint64(samples) * 1000 / m_outRate;
    {
        const std::lock_guard lock(m_mutex);
        if (ms < 0)
            ms = m_sounds.empty() ? m_endMs.load() : m_sounds.back().ms + SoundBytesToMs(m_sounds.back().pcm.size());
    }
    if (ms + lengthMs <= fromMs)
        return;
    m_endMs = qMax(m_endMs.load(), ms + lengthMs);
    {
        const std::lock_guard lock(m_mutex);
        m_soundBytes += pcm.size();
        m_sounds.push_back({std::move(pcm), ms});
    }
    m_produced.notify_all();
}

bool FfmpegDecoder::WaitForFirstOutput(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    auto hasOutput = [this] { return m_video ? !m_pictures.empty() : !m_sounds.empty(); };
    const bool settled = m_produced.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                             [&] { return hasOutput() || m_readToEnd; });
    // Returns false only when reading ended with nothing of the main kind queued, pictures for
    // video and sound otherwise. A timeout returns true.
    return !settled || hasOutput();
}

// For example, 48000 Hz stereo is 192000 bytes a second, so 19200 bytes give 100 ms.
qint64 FfmpegDecoder::SoundBytesToMs(qint64 bytes) const
{
    if (m_outRate <= 0 || m_outChannels <= 0)
        return 0;
    return bytes * 1000 / (qint64(m_outRate) * m_outChannels * 2);
}

bool FfmpegDecoder::TakePicture(qint64 clockMs, QVideoFrame* frame)
{
    bool taken = false;
    {
        const std::lock_guard lock(m_mutex);
        // Every due picture is taken and only the latest is kept. With pictures at 0, 40 and 80
        // and a clock of 50, the picture at 40 is returned and the one at 0 is lost.
        while (!m_pictures.empty() && m_pictures.front().startTime() / 1000 <= clockMs) {
            *frame = std::move(m_pictures.front());
            m_pictures.pop_front();
            taken = true;
        }
    }
    if (taken)
        m_wake.notify_all();
    return taken;
}

QByteArray FfmpegDecoder::TakeSound(qint64 maxBytes)
{
    QByteArray out;
    {
        const std::lock_guard lock(m_mutex);
        const qint64 frameBytes = qMax(1, m_outChannels * 2);
        // Rounded down to whole sample frames, so for stereo 1023 becomes 1020.
        maxBytes -= maxBytes % frameBytes;
        while (!m_sounds.empty() && out.size() < maxBytes) {
            QueuedSound& front = m_sounds.front();
            const qint64 take = qMin<qint64>(front.pcm.size(), maxBytes - out.size());
            out.append(front.pcm.constData(), take);
            m_soundBytes -= take;
            if (take == front.pcm.size()) {
                m_sounds.pop_front();
            } else {
                front.pcm.remove(0, take);
                // The rest of a partly taken chunk keeps its place, with its start time moved past
                // the bytes taken.
                front.ms += SoundBytesToMs(take);
            }
        }
    }
    if (!out.isEmpty())
        m_wake.notify_all();
    return out;
}

void FfmpegDecoder::DropSoundUntil(qint64 clockMs)
{
    bool dropped = false;
    {
        const std::lock_guard lock(m_mutex);
        // Only chunks that end at or before the clock are dropped, and a chunk that spans the
        // clock stays whole.
        while (!m_sounds.empty()
               && m_sounds.front().ms + SoundBytesToMs(m_sounds.front().pcm.size()) <= clockMs) {
            m_soundBytes -= m_sounds.front().pcm.size();
            m_sounds.pop_front();
            dropped = true;
        }
    }
    if (dropped)
        m_wake.notify_all();
}

qint64 FfmpegDecoder::NextSoundMs() const
{
    const std::lock_guard lock(m_mutex);
    // -1 when no sound is queued.
    return m_sounds.empty() ? -1 : m_sounds.front().ms;
}

bool FfmpegDecoder::Drained() const
{
    const std::lock_guard lock(m_mutex);
    return m_readToEnd && m_pictures.empty() && m_sounds.empty();
}

// The worker thread uses these, so it must not be running. The FFmpeg free functions set their
// pointers to null, so Close may run again.
void FfmpegDecoder::Close()
{
    sws_freeContext(m_scaler);
    m_scaler = nullptr;
    swr_free(&m_resampler);
    avcodec_free_context(&m_video);
    avcodec_free_context(&m_audio);
    avformat_close_input(&m_format);
    m_videoIndex = -1;
    m_audioIndex = -1;
    m_started = false;
    m_readable = false;
    m_foundPicture = false;
    m_unusualLayout = false;
}
