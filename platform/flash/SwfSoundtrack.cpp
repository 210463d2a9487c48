/*
 * Renders a movie's sound offline. RenderSoundtrack drives a mixer, a player and a SoundDriver in
 * pieces that never cross a frame start, and passes each piece to a callback. WriteSoundtrackWav
 * streams those pieces into a WAV file behind a placeholder header, then rewrites the header.
 */
#include "platform/flash/SwfSoundtrack.h"

#include "platform/flash/SwfAudioMixer.h"
#include "platform/flash/SwfSoundDriver.h"

#include <QtEndian>
#include <algorithm>

namespace swf {
namespace {

constexpr int kPieceFrames = 4096;
// Without a limit of its own a soundtrack stops after an hour; a WAV file cannot hold
// more than about six.
constexpr double kDefaultMaxSeconds = 3600;
// Six hours of 44100 frames at 4 bytes each is 3,810,240,000 data bytes; even with 36 more bytes,
// that still fits the 32-bit RIFF sizes.
constexpr double kWavMaxSeconds = 6 * 3600;

QByteArray WavHeader(std::int64_t frames)
{
    // Each stereo frame is two 16-bit samples, or 4 bytes, so 44100 frames give 176400 bytes.
    const auto dataBytes = static_cast<std::uint32_t>(frames * 4);
    QByteArray header(44, '\0');
    char* h = header.data();
    auto put32 = [&](int at, std::uint32_t value) { qToLittleEndian<quint32>(value, h + at); };
    auto put16 = [&](int at, std::uint16_t value) { qToLittleEndian<quint16>(value, h + at); };
    std::copy_n("RIFF", 4, h);
    put32(4, 36 + dataBytes);
    std::copy_n("WAVEfmt ", 8, h + 8);
    put32(16, 16);
    put16(20, 1);  // PCM
    put16(22, 2);
    put32(24, AudioMixer::kRate);
    put32(28, AudioMixer::kRate * 4);
    put16(32, 4);
    put16(34, 16);
    std::copy_n("data", 4, h + 36);
    put32(40, dataBytes);
    return header;
}

}  // namespace

SoundtrackSummary RenderSoundtrack(const std::shared_ptr<const Movie>& movie, double maxSeconds,
                                   const std::function<void(const std::int16_t* samples, int frames)>& write)
{
    AudioMixer mixer(movie);
    Player player(movie, &mixer);
    SoundDriver driver(player, mixer, movie->frameRate);
    const double seconds = std::min(maxSeconds > 0 ? maxSeconds : kDefaultMaxSeconds, kWavMaxSeconds);
    const auto limit = static_cast<std::int64_t>(seconds * AudioMixer::kRate);
    // A movie that claims no frames still plays one frame period.
    const std::int64_t passFrames = std::max(1, movie->FrameCount());

    SoundtrackSummary summary;
    summary.frameAt.push_back(0);
    std::vector<std::int16_t> piece(kPieceFrames * 2);
    while (driver.Position() < limit) {
        if (driver.Position() >= driver.NextFrameAt()) {
            // The player entered the first frame itself. Once FramesShown reaches the frame count,
            // the next due frame would begin a second pass.
            if (driver.FramesShown() >= passFrames)
                break;
            driver.EnterDueFrame();
            summary.frameAt.push_back(driver.Position());
        }
        // Pieces end where frames begin, so each frame's start is known exactly.
        const auto count = static_cast<int>(std::min<std::int64_t>(
            {kPieceFrames, limit - driver.Position(), driver.NextFrameAt() - driver.Position()}));
        // Count never goes past NextFrameAt, so Advance enters no frame inside the piece and every
        // frame start is recorded above.
        driver.Advance(piece.data(), count);
        write(piece.data(), count);
    }
    summary.frames = driver.Position();
    return summary;
}

bool WriteSoundtrackWav(const std::shared_ptr<const Movie>& movie, double maxSeconds, QIODevice& out,
                        SoundtrackSummary* summary)
{
    const qint64 start = out.pos();
    bool ok = out.write(WavHeader(0)) == 44;
    const SoundtrackSummary made = RenderSoundtrack(movie, maxSeconds, [&](const std::int16_t* samples, int frames) {
        if (!ok)
            return;
        QByteArray bytes(frames * 4, Qt::Uninitialized);
        for (int i = 0; i < frames * 2; ++i)
            qToLittleEndian<qint16>(samples[i], bytes.data() + 2 * i);
        ok = out.write(bytes) == bytes.size();
    });
    // Seeking back to where the file began lets the header be rewritten with the real frame count;
    // a device that cannot seek gives false.
    ok = ok && out.seek(start) && out.write(WavHeader(made.frames)) == 44;
    if (summary)
        *summary = made;
    return ok;
}

}  // namespace swf
