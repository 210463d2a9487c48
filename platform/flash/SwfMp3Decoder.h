#pragma once
// MP3 frames decoded by FFmpeg's libavcodec. The decoder keeps its state between calls, so
// the blocks of a sound stream (whose frames may be split across blocks and share the bit
// reservoir) decode as one stream.
#include <QByteArray>
#include <cstdint>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace swf {

class Mp3Decoder {
public:
    Mp3Decoder();
    ~Mp3Decoder();
    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;

    // Appends the 16-bit interleaved samples of the complete frames in `bytes` (and of
    // a frame left over from the call before) to `out` while it holds at most `maxBytes`.
    // `rate` and `channels` give the format wanted (0: whichever the first frame has, which
    // then sets them); frames of another format, and frames that do not decode, are
    // skipped. False when the decoder could not be created.
    bool Decode(const QByteArray& bytes, std::int64_t maxBytes, std::vector<std::int16_t>& out, int* rate,
                int* channels);

private:
    void Take(std::int64_t maxBytes, std::vector<std::int16_t>& out, int* rate, int* channels);

    AVCodecContext* m_codec = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    QByteArray m_pending;  // the start of a frame whose end has not come yet
};

}  // namespace swf
