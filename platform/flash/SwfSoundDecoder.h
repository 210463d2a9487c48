#pragma once
// Sound bytes to samples: raw 8 and 16-bit, ADPCM and MP3. Nellymoser, Speex and codings
// this player does not know decode to nothing, so the movie plays on without them.
#include "platform/flash/SwfMp3Decoder.h"
#include "platform/flash/SwfSound.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace swf {

// Decoded sound: 16-bit samples, interleaved when stereo, at the sound's own rate.
struct Pcm {
    std::vector<std::int16_t> samples;
    int rate = 44100;
    int channels = 1;

    std::int64_t Frames() const { return channels > 0 ? std::int64_t(samples.size()) / channels : 0; }
    std::int64_t Bytes() const { return std::int64_t(samples.size()) * 2; }
};

// Whether this player decodes the coding at all.
bool CanDecode(int coding);

// Decodes an event sound, trimmed to the sample count the file gives, into at most
// `maxBytes`; a sound that needs more is cut there.
Pcm DecodeEventSound(const EventSound& sound, std::int64_t maxBytes);

// The blocks of one sound stream, decoded in order.
class StreamDecoder {
public:
    // Appends the samples of one block to `out`. An MP3 stream takes its format from its
    // first frame when `out` has rate and channels 0, and keeps to it. `out` never grows
    // beyond `maxBytes`.
    void Decode(const StreamBlockCommand& block, std::int64_t maxBytes, Pcm& out);

private:
    std::unique_ptr<Mp3Decoder> m_mp3;
};

}  // namespace swf
