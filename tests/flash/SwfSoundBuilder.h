#pragma once
// Sound tags for test movies: event sounds with their start records, sound stream heads
// and blocks, and names for StartSound2.
#include <QByteArray>
#include <cstdint>
#include <optional>
#include <vector>

namespace swfbuilder {

// Codings and rate codes as the sound format byte stores them.
enum SoundCodingCode { kRawNative = 0, kAdpcm = 1, kMp3 = 2, kRawLittle = 3, kNellymoser = 6, kSpeex = 11 };
enum SoundRateCode { k5512 = 0, k11025 = 1, k22050 = 2, k44100 = 3 };

struct SoundFormatSpec {
    int coding = kRawLittle;
    int rateCode = k44100;
    bool sixteenBit = true;
    bool stereo = false;
};

struct EnvelopePoint {
    std::uint32_t position44;
    int left;
    int right;
};

struct SoundInfoSpec {
    bool syncStop = false;
    bool noMultiple = false;
    std::optional<std::uint32_t> inPoint;
    std::optional<std::uint32_t> outPoint;
    std::optional<int> loops;
    std::vector<EnvelopePoint> envelope;
};

// 16-bit samples as little-endian bytes.
QByteArray Samples16(const std::vector<std::int16_t>& samples);

QByteArray DefineSound(int id, const SoundFormatSpec& format, std::uint32_t sampleCount, const QByteArray& data);
QByteArray StartSound(int id, const SoundInfoSpec& info = {});
QByteArray StartSound2(const QByteArray& className, const SoundInfoSpec& info = {});
// SymbolClass naming one character.
QByteArray SymbolClass(int id, const QByteArray& name);

QByteArray SoundStreamHead(const SoundFormatSpec& format, int samplesPerFrame);
// A block of raw or ADPCM stream data; for MP3 with its sample and seek counts.
QByteArray SoundStreamBlock(const QByteArray& data);
QByteArray Mp3StreamBlock(int sampleCount, int seekSamples, const QByteArray& frames);

// The audio packets of an FLV file (each tag's data after its one-byte sound header), as
// ffmpeg writes them; empty when the file is not FLV.
std::vector<QByteArray> FlvAudioPackets(const QByteArray& flv);

}  // namespace swfbuilder
