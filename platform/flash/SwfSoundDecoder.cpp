/*
 * Turns coded sound into 16-bit PCM within a byte budget. DecodeEventSound decodes one DefineSound
 * whole, and StreamDecoder appends stream blocks to a growing Pcm. Both send MP3 to an Mp3Decoder
 * and raw or ADPCM bytes to DecodePlain; a coding that CanDecode rejects gives no samples.
 * StreamDecoder creates its Mp3Decoder at the first MP3 block and keeps it for later blocks.
 */
#include "platform/flash/SwfSoundDecoder.h"

#include "platform/flash/SwfAdpcm.h"

#include <algorithm>

namespace swf {
namespace {

// Raw samples: 16-bit little-endian (the coding "native" was written on PCs, whose order
// this is) or 8-bit unsigned.
void DecodeRaw(const QByteArray& data, bool sixteenBit, std::int64_t maxSamples, std::vector<std::int16_t>& out)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.constData());
    if (sixteenBit) {
        // A trailing odd byte is dropped, and each sample is its low byte followed by its high
        // byte.
        const std::int64_t count = std::min<std::int64_t>(data.size() / 2, maxSamples);
        for (std::int64_t i = 0; i < count; ++i)
            out.push_back(static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
    } else {
        const std::int64_t count = std::min<std::int64_t>(data.size(), maxSamples);
        for (std::int64_t i = 0; i < count; ++i)
            out.push_back(static_cast<std::int16_t>((bytes[i] - 128) << 8));
    }
}

// Decodes raw or ADPCM bytes, at most `maxFrames` sample frames.
void DecodePlain(const SoundFormat& format, const QByteArray& data, std::int64_t maxFrames, Pcm& out)
{
    const int channels = format.stereo ? 2 : 1;
    switch (static_cast<SoundCoding>(format.coding)) {
    case SoundCoding::RawNative:
    case SoundCoding::RawLittleEndian:
        // The raw decoder limits samples, not frames, so the frame limit is scaled by the channel
        // count.
        DecodeRaw(data, format.sixteenBit, maxFrames * channels, out.samples);
        break;
    case SoundCoding::Adpcm:
        DecodeAdpcm(data, format.stereo, maxFrames, out.samples);
        break;
    default:
        break;
    }
    // A stereo sound cut inside a frame loses the half frame.
    out.samples.resize(out.samples.size() - out.samples.size() % channels);
}

}  // namespace

bool CanDecode(int coding)
{
    switch (static_cast<SoundCoding>(coding)) {
    case SoundCoding::RawNative:
    case SoundCoding::RawLittleEndian:
    case SoundCoding::Adpcm:
    case SoundCoding::Mp3:
        return true;
    default:
        return false;
    }
}

Pcm DecodeEventSound(const EventSound& sound, std::int64_t maxBytes)
{
    Pcm pcm;
    pcm.rate = sound.format.sampleRate;
    pcm.channels = sound.format.stereo ? 2 : 1;
    if (!CanDecode(sound.format.coding) || maxBytes <= 0)
        return pcm;
    if (sound.format.coding == int(SoundCoding::Mp3)) {
        Mp3Decoder decoder;
        int rate = 0, channels = 0;
        decoder.Decode(sound.data, maxBytes, pcm.samples, &rate, &channels);
        // No frame was decoded, so an empty default Pcm is returned.
        if (channels == 0)
            return {};
        pcm.rate = rate;
        pcm.channels = channels;
        // The encoder's delay comes first, then the sample count the file gives.
        const std::int64_t skip = std::clamp<std::int64_t>(sound.mp3SeekSamples, 0, pcm.Frames());
        pcm.samples.erase(pcm.samples.begin(), pcm.samples.begin() + skip * channels);
    } else {
        const int channels = pcm.channels;
        // Bytes become frames here: 8000 bytes in stereo allow 8000 / 2 / 2 = 2000 frames, which
        // is 4000 samples.
        DecodePlain(sound.format, sound.data, maxBytes / 2 / channels, pcm);
    }
    // A claimed count of 0 means no trim; with a claim of 1000, 1152 decoded frames are cut to
    // 1000.
    if (sound.sampleCount > 0 && pcm.Frames() > std::int64_t(sound.sampleCount))
        pcm.samples.resize(std::size_t(sound.sampleCount) * pcm.channels);
    return pcm;
}

void StreamDecoder::Decode(const StreamBlockCommand& block, std::int64_t maxBytes, Pcm& out)
{
    // The room is counted in samples: with maxBytes 1000 and 400 bytes already in out, it is 300.
    const std::int64_t room = (maxBytes - out.Bytes()) / 2;
    if (!CanDecode(block.format.coding) || room <= 0)
        return;
    if (block.format.coding == int(SoundCoding::Mp3)) {
        if (!m_mp3)
            m_mp3 = std::make_unique<Mp3Decoder>();
        int rate = out.rate;
        int channels = out.channels;
        // The decoder gets the whole budget, not the room. Out's current rate and channels go in,
        // and they are kept when the decoder reports no channels.
        m_mp3->Decode(block.data, maxBytes, out.samples, &rate, &channels);
        if (channels != 0) {
            out.rate = rate;
            out.channels = channels;
        }
        return;
    }
    // Raw and ADPCM blocks take out's format from each block's stream head.
    out.rate = block.format.sampleRate;
    out.channels = block.format.stereo ? 2 : 1;
    DecodePlain(block.format, block.data, room / out.channels, out);
}

}  // namespace swf
