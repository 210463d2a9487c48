#pragma once
// The sound of a playing movie: event sounds and sound streams mixed into 44.1 kHz stereo
// 16-bit samples. It listens to the player for the sound commands of the frames entered
// and is pulled for samples; it knows nothing of time, so the same calls always give the
// same samples (the control drives it from the sound device, the tool offline).
#include "platform/flash/SwfLimits.h"
#include "platform/flash/SwfPlayer.h"
#include "platform/flash/SwfSoundDecoder.h"

#include <map>
#include <memory>
#include <vector>

namespace swf {

class AudioMixer : public SoundListener {
public:
    static constexpr int kRate = 44100;  // output frames a second; two channels
    static constexpr std::int64_t kDefaultMaxDecodedBytes = kMaxMovieSoundBytes;

    // Decodes the movie's event sounds while they fit in `maxDecodedBytes` in all (the
    // movie cap of SwfLimits.h unless a caller needs another); sounds past it are silent.
    explicit AudioMixer(std::shared_ptr<const Movie> movie, std::int64_t maxDecodedBytes = kDefaultMaxDecodedBytes);
    ~AudioMixer() override;

    // SoundListener: StartSound and StartSound2 tags, and stream blocks.
    void StartSound(const StartSoundCommand& command) override;
    void StreamBlock(const std::shared_ptr<TimelineState>& timeline, int frame,
                     const StreamBlockCommand& block) override;

    // Starts (or, with SyncStop, stops) the event sound `id` as a StartSound tag with this
    // info would: for button sounds and other callers outside the timeline. False when
    // the movie has no such sound or it did not start.
    bool StartSoundById(std::uint16_t id, const SoundInfo& info);
    // Silences everything: event sounds and streams.
    void StopAll();

    // Writes `frames` stereo frames (2 × frames samples) of the mix to `out`.
    void Mix(std::int16_t* out, int frames);

    // Output volume 0..1 and mute; the mix goes on (and the streams keep time) when muted.
    void SetVolume(double volume) { m_volume = std::clamp(volume, 0.0, 1.0); }
    void SetMuted(bool muted) { m_muted = muted; }
    bool Muted() const { return m_muted; }

    int PlayingSounds() const { return static_cast<int>(m_voices.size()); }
    // Decoded event sound held, in bytes.
    std::int64_t DecodedBytes() const { return m_decodedBytes; }

    // The stream of `timeline`: blocks received so far, and output frames of its sound
    // still waiting to be mixed (0 without a stream).
    std::int64_t StreamBlocksFed(const TimelineState* timeline) const;
    std::int64_t QueuedStreamFrames(const TimelineState* timeline) const;

private:
    struct Voice;
    struct Stream;

    std::shared_ptr<const Pcm> Decoded(const std::shared_ptr<const EventSound>& sound);
    bool Start(const std::shared_ptr<const EventSound>& sound, const SoundInfo& info);
    void MixVoice(Voice& voice, float* mix, int frames);
    void MixStream(Stream& stream, float* mix, int frames);

    std::shared_ptr<const Movie> m_movie;
    std::map<const EventSound*, std::shared_ptr<const Pcm>> m_decoded;
    std::int64_t m_maxDecodedBytes;
    std::int64_t m_decodedBytes = 0;
    std::vector<std::unique_ptr<Voice>> m_voices;
    std::map<const TimelineState*, std::unique_ptr<Stream>> m_streams;
    std::vector<float> m_mix;
    double m_volume = 1.0;
    bool m_muted = false;
};

}  // namespace swf
