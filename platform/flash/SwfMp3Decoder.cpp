#include "platform/flash/SwfMp3Decoder.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

namespace swf {
namespace {

// The longest MP3 frame is under 3 kB: more left over is not the start of a frame.
constexpr qsizetype kMaxPendingBytes = 4096;

std::int16_t FromFloat(float value)
{
    return static_cast<std::int16_t>(std::clamp<long>(std::lrintf(value * 32768.0f), -32768, 32767));
}

// The length of the MPEG audio layer III frame whose header starts at `header` (4 bytes),
// or 0 when it is not one.
int Mp3FrameLength(const std::uint8_t* header);

}  // namespace

Mp3Decoder::Mp3Decoder()
{
    // Damaged frames are expected in movies; the library's notes about them are not wanted.
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_ERROR);
        return true;
    }();
    Q_UNUSED(quiet);
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MP3);
    if (!codec)
        return;
    m_codec = avcodec_alloc_context3(codec);
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    if (m_codec && avcodec_open2(m_codec, codec, nullptr) < 0)
        avcodec_free_context(&m_codec);
}

Mp3Decoder::~Mp3Decoder()
{
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_codec);
}

namespace {

int Mp3FrameLength(const std::uint8_t* header)
{
    if (header[0] != 0xff || (header[1] & 0xe0) != 0xe0)
        return 0;
    const int version = (header[1] >> 3) & 3;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    const int layer = (header[1] >> 1) & 3;    // 1 layer III
    const int bitrateIndex = header[2] >> 4;
    const int rateIndex = (header[2] >> 2) & 3;
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return 0;
    static constexpr int kBitratesV1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static constexpr int kBitratesV2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static constexpr int kRates[] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const int bitrate = (mpeg1 ? kBitratesV1 : kBitratesV2)[bitrateIndex] * 1000;
    const int rate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const int padding = (header[2] >> 1) & 1;
    return (mpeg1 ? 144 : 72) * bitrate / rate + padding;
}

}  // namespace

bool Mp3Decoder::Decode(const QByteArray& bytes, std::int64_t maxBytes, std::vector<std::int16_t>& out, int* rate,
                        int* channels)
{
    if (!m_codec || !m_packet || !m_frame)
        return false;
    m_pending += bytes;
    const auto* data = reinterpret_cast<const std::uint8_t*>(m_pending.constData());
    const qsizetype size = m_pending.size();
    qsizetype at = 0;
    while (size - at >= 4) {
        const int length = Mp3FrameLength(data + at);
        if (length == 0) {
            ++at;  // not a frame header: look for the next one
            continue;
        }
        if (length > size - at)
            break;  // the rest of this frame comes with the next bytes
        m_packet->data = const_cast<std::uint8_t*>(data + at);
        m_packet->size = length;
        if (avcodec_send_packet(m_codec, m_packet) >= 0)
            Take(maxBytes, out, rate, channels);
        at += length;
    }
    m_pending.remove(0, at);
    if (m_pending.size() > kMaxPendingBytes)
        m_pending.clear();
    return true;
}

void Mp3Decoder::Take(std::int64_t maxBytes, std::vector<std::int16_t>& out, int* rate, int* channels)
{
    while (avcodec_receive_frame(m_codec, m_frame) >= 0) {
        const int count = m_frame->ch_layout.nb_channels;
        const int samples = m_frame->nb_samples;
        // Frames of another format than the first (a stream that changes format) are dropped.
        const bool otherFormat = *channels != 0 && (count != *channels || m_frame->sample_rate != *rate);
        if (count < 1 || count > 2 || samples <= 0 || otherFormat
            || std::int64_t(out.size() + std::size_t(samples) * count) * 2 > maxBytes) {
            av_frame_unref(m_frame);
            continue;
        }
        *rate = m_frame->sample_rate;
        *channels = count;
        const auto format = static_cast<AVSampleFormat>(m_frame->format);
        for (int i = 0; i < samples; ++i) {
            for (int c = 0; c < count; ++c) {
                switch (format) {
                case AV_SAMPLE_FMT_FLTP:
                    out.push_back(FromFloat(reinterpret_cast<const float*>(m_frame->extended_data[c])[i]));
                    break;
                case AV_SAMPLE_FMT_FLT:
                    out.push_back(FromFloat(reinterpret_cast<const float*>(m_frame->data[0])[i * count + c]));
                    break;
                case AV_SAMPLE_FMT_S16P:
                    out.push_back(reinterpret_cast<const std::int16_t*>(m_frame->extended_data[c])[i]);
                    break;
                case AV_SAMPLE_FMT_S16:
                    out.push_back(reinterpret_cast<const std::int16_t*>(m_frame->data[0])[i * count + c]);
                    break;
                default:
                    out.push_back(0);
                    break;
                }
            }
        }
        av_frame_unref(m_frame);
    }
}

}  // namespace swf
