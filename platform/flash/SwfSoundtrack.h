#pragma once
// A movie's soundtrack made offline: the movie played from its first frame by its sound
// clock, with no sound device, so the same movie always gives the same samples.
#include "platform/flash/SwfMovie.h"

#include <QIODevice>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace swf {

struct SoundtrackSummary {
    std::int64_t frames = 0;             // stereo output frames at 44.1 kHz
    std::vector<std::int64_t> frameAt;   // the output frame at which each frame period began
};

// Plays one pass through the main timeline (until the frame after its last would be
// entered; a timeline stopped by its actions still counts its frame periods), or at most
// `maxSeconds` when that is above 0, and hands the mix on in pieces to `write` (stereo
// 16-bit samples, `frames` frames each).
SoundtrackSummary RenderSoundtrack(const std::shared_ptr<const Movie>& movie, double maxSeconds,
                                   const std::function<void(const std::int16_t* samples, int frames)>& write);

// Writes a 44.1 kHz stereo 16-bit WAV file of the soundtrack to `out`; false when the
// device refuses a write.
bool WriteSoundtrackWav(const std::shared_ptr<const Movie>& movie, double maxSeconds, QIODevice& out,
                        SoundtrackSummary* summary = nullptr);

}  // namespace swf
