/*
 * Mixes event sounds and per-timeline sound streams into 44.1 kHz stereo 16-bit output. Event
 * sounds are decoded once into shared PCM cached per sound within a byte budget. Each start makes
 * a Voice that walks the PCM frames at a fractional step, with looping and a volume envelope.
 * Stream blocks arrive for each timeline frame through StreamBlock and are decoded into a queue
 * that MixStream consumes; the next block trims the frames already played. Mix sums voices and
 * streams into a float buffer, drops finished voices and streams whose timeline is gone, then
 * applies volume and clips to 16 bits.
 */
#include "platform/flash/SwfAudioMixer.h"

#include "platform/flash/SwfLimits.h"

#include <algorithm>
#include <cmath>

namespace swf {
namespace {

constexpr double kFullLevel = 32768.0;
// The cap is 16-bit stereo at the output rate: seconds × 44100 frames × 2 channels × 2 bytes, so
// one second would be 176400 bytes.
constexpr std::int64_t kMaxStreamQueueBytes = std::int64_t(kMaxStreamQueueSeconds) * AudioMixer::kRate * 2 * 2;

// The sample of `channel` at fractional frame `position`, by linear interpolation with the
// next frame (the last frame before `end` is held).
float SampleAt(const Pcm& pcm, double position, std::int64_t end, int channel)
{
    const auto frame = static_cast<std::int64_t>(position);
    // A mono sound feeds both output channels, because channel 1 reads source 0 when there is only
    // one channel.
    const int source = std::min(channel, pcm.channels - 1);
    const float first = pcm.samples[std::size_t(frame * pcm.channels + source)];
    // At the last frame before `end` there is no next frame to blend with, so the sample is held;
    // this also keeps reads inside a voice that an out point cuts short.
    if (frame + 1 >= end)
        return first;
    const float second = pcm.samples[std::size_t((frame + 1) * pcm.channels + source)];
    // Example: position 10.25 reads frames 10 and 11 and goes a quarter of the way from the first
    // sample to the second.
    const float fraction = static_cast<float>(position - double(frame));
    return first + (second - first) * fraction;
}

}  // namespace

// One playing instance of an event sound; several voices can share the same decoded PCM through
// the shared pointer.
struct AudioMixer::Voice {
    const EventSound* sound = nullptr;
    std::shared_ptr<const Pcm> pcm;
    std::vector<SoundEnvelopePoint> envelope;
    std::int64_t begin = 0;  // frames of the sound: the in point and the out point
    std::int64_t end = 0;
    double position = 0;     // frame of the sound playing now
    double step = 1;         // sound frames per output frame
    int loopsLeft = 1;
    std::size_t envelopeAt = 0;  // the envelope point at or after the position
};

// The decoded but unplayed sound of one timeline's stream, with a read position counted in source
// frames.
struct AudioMixer::Stream {
    std::weak_ptr<TimelineState> timeline;
    StreamDecoder decoder;
    Pcm pcm{{}, 0, 0};   // decoded and not yet played; the format comes with the first block
    double position = 0; // frame of pcm playing now
    int lastFrame = -1;  // the timeline frame of the last block
    // Counts blocks across jumps on the same timeline; it starts again from zero only when a
    // different timeline takes the entry.
    std::int64_t blocksFed = 0;

    double Step() const { return double(pcm.rate) / kRate; }
    std::int64_t QueuedFrames() const
    {
        if (pcm.rate <= 0)
            return 0;
        const double left = double(pcm.Frames()) - position;
        // Source frames left, divided by the step and rounded up: 1000 frames left at 22050 Hz
        // (step 0.5) are 2000 output frames.
        return left <= 0 ? 0 : static_cast<std::int64_t>(std::ceil(left / Step()));
    }
};

AudioMixer::AudioMixer(std::shared_ptr<const Movie> movie, std::int64_t maxDecodedBytes)
    : m_movie(std::move(movie)), m_maxDecodedBytes(maxDecodedBytes)
{
    // Every event sound is decoded here, so playback never decodes; later sounds are decoded
    // against whatever is left of the budget.
    for (const auto& [id, sound] : m_movie->sounds)
        Decoded(sound);
}

AudioMixer::~AudioMixer() = default;

std::shared_ptr<const Pcm> AudioMixer::Decoded(const std::shared_ptr<const EventSound>& sound)
{
    // A repeat request returns the cached PCM and does not charge the budget again.
    const auto found = m_decoded.find(sound.get());
    if (found != m_decoded.end())
        return found->second;
    // The decoder is given only what is left of the budget, and the bytes it returns are then
    // added to the running total.
    auto pcm = std::make_shared<const Pcm>(DecodeEventSound(*sound, m_maxDecodedBytes - m_decodedBytes));
    m_decodedBytes += pcm->Bytes();
    m_decoded.emplace(sound.get(), pcm);
    return pcm;
}

void AudioMixer::StartSound(const StartSoundCommand& command)
{
    // A command carries either the sound itself or a class name to look up; an unknown name starts
    // nothing.
    const auto sound = command.sound ? command.sound : m_movie->FindSoundByName(command.className);
    if (sound)
        Start(sound, command.info);
}

bool AudioMixer::StartSoundById(std::uint16_t id, const SoundInfo& info)
{
    const auto sound = m_movie->FindSound(id);
    return sound && Start(sound, info);
}

bool AudioMixer::Start(const std::shared_ptr<const EventSound>& sound, const SoundInfo& info)
{
    const auto same = [&](const std::unique_ptr<Voice>& voice) { return voice->sound == sound.get(); };
    // SyncStop removes every voice of this sound and never starts a new one, so it reports false.
    if (info.syncStop) {
        std::erase_if(m_voices, same);
        return false;
    }
    // With SyncNoMultiple the call does nothing while any voice of this sound is still playing.
    if (info.syncNoMultiple && std::any_of(m_voices.begin(), m_voices.end(), same))
        return false;
    // Once kMaxPlayingSounds voices are playing, new starts are refused rather than replacing a
    // playing voice.
    if (static_cast<int>(m_voices.size()) >= kMaxPlayingSounds)
        return false;
    auto pcm = Decoded(sound);
    const std::int64_t frames = pcm->Frames();
    // A decode with no frames or no rate cannot be played.
    if (frames == 0 || pcm->rate <= 0)
        return false;
    // In and out points count 44.1 kHz samples whatever the sound's own rate.
    const auto toFrames = [&](std::uint32_t samples44) { return std::int64_t(samples44) * pcm->rate / kRate; };
    auto voice = std::make_unique<Voice>();
    voice->sound = sound.get();
    // Example: in point 44100 on a 22050 Hz sound is frame 22050; an in point past the sound
    // clamps to its length, and the check below refuses the voice.
    voice->begin = std::min(toFrames(info.inPoint44), frames);
    // The out point names the last sample played.
    voice->end = info.hasOutPoint ? std::min(toFrames(info.outPoint44) + 1, frames) : frames;
    // An in point at or after the out point leaves nothing to play.
    if (voice->begin >= voice->end)
        return false;
    voice->pcm = std::move(pcm);
    voice->envelope = info.envelope;
    voice->position = double(voice->begin);
    voice->step = double(voice->pcm->rate) / kRate;
    // Loops counts total passes. MixVoice lowers it at each pass through the end, and Mix removes
    // the voice at zero, so a loop count of 0 is never heard.
    voice->loopsLeft = info.loops;
    m_voices.push_back(std::move(voice));
    return true;
}

void AudioMixer::StreamBlock(const std::shared_ptr<TimelineState>& timeline, int frame,
                             const StreamBlockCommand& block)
{
    // operator[] inserts an empty entry for a timeline not seen before, and the size check below
    // counts that entry.
    auto& stream = m_streams[timeline.get()];
    // A new stream, a timeline that reuses a freed one's address, or a jump: the sound
    // starts again from this block.
    const bool sameTimeline = stream && stream->timeline.lock() == timeline;
    if (!sameTimeline || frame != stream->lastFrame + 1) {
        // When the map holds more than kMaxPlayingStreams entries with this one counted, the entry
        // is removed and the block ignored, so that timeline stays silent.
        if (!sameTimeline && static_cast<int>(m_streams.size()) > kMaxPlayingStreams) {
            m_streams.erase(timeline.get());
            return;
        }
        // A jump on the same timeline keeps its block count; only a different timeline starts from
        // zero.
        const std::int64_t fed = sameTimeline ? stream->blocksFed : 0;
        stream = std::make_unique<Stream>();
        stream->timeline = timeline;
        stream->blocksFed = fed;
        // The fresh Pcm takes its rate and channel count from this first decoded block.
        stream->decoder.Decode(block, kMaxStreamQueueBytes, stream->pcm);
        // Starting inside the stream: the samples of the first frame that belong to the
        // blocks before are skipped.
        stream->position = std::clamp<double>(block.seekSamples, 0, double(stream->pcm.Frames()));
    } else {
        // Played sound is dropped before more is added.
        const auto played = static_cast<std::int64_t>(stream->position);
        // Only whole frames are removed and the fraction stays in position: position 300.4 drops
        // 300 frames and leaves 0.4.
        if (played > 0 && stream->pcm.channels > 0) {
            stream->pcm.samples.erase(stream->pcm.samples.begin(),
                                      stream->pcm.samples.begin() + std::ptrdiff_t(played * stream->pcm.channels));
            stream->position -= double(played);
        }
        stream->decoder.Decode(block, kMaxStreamQueueBytes, stream->pcm);
    }
    // The next call appends only when it brings frame lastFrame + 1; any other frame counts as a
    // jump.
    stream->lastFrame = frame;
    ++stream->blocksFed;
}

void AudioMixer::StopAll()
{
    m_voices.clear();
    m_streams.clear();
}

std::int64_t AudioMixer::StreamBlocksFed(const TimelineState* timeline) const
{
    const auto found = m_streams.find(timeline);
    return found == m_streams.end() ? 0 : found->second->blocksFed;
}

std::int64_t AudioMixer::QueuedStreamFrames(const TimelineState* timeline) const
{
    const auto found = m_streams.find(timeline);
    return found == m_streams.end() ? 0 : found->second->QueuedFrames();
}

void AudioMixer::Mix(std::int16_t* out, int frames)
{
    if (frames <= 0)
        return;
    // Interleaved left/right float accumulator, zeroed on each call so every source adds into it.
    m_mix.assign(std::size_t(frames) * 2, 0.0f);
    for (auto& voice : m_voices)
        MixVoice(*voice, m_mix.data(), frames);
    // Voices whose loops ran out during this mix are dropped after mixing.
    std::erase_if(m_voices, [](const std::unique_ptr<Voice>& voice) { return voice->loopsLeft <= 0; });
    for (auto it = m_streams.begin(); it != m_streams.end();) {
        // A stream whose timeline has been destroyed is removed here, during mixing, not when the
        // timeline goes away.
        if (it->second->timeline.expired()) {
            it = m_streams.erase(it);
            continue;
        }
        MixStream(*it->second, m_mix.data(), frames);
        ++it;
    }
    // Mute only zeroes the gain: voices and streams still advance, so streams stay in step with
    // their timelines.
    const float gain = m_muted ? 0.0f : static_cast<float>(m_volume);
    for (std::size_t i = 0; i < m_mix.size(); ++i)
        out[i] = static_cast<std::int16_t>(std::clamp(std::lrint(m_mix[i] * gain), -32768L, 32767L));
}

void AudioMixer::MixVoice(Voice& voice, float* mix, int frames)
{
    const Pcm& pcm = *voice.pcm;
    const auto& envelope = voice.envelope;
    for (int i = 0; i < frames && voice.loopsLeft > 0; ++i) {
        float left = 1, right = 1;
        if (!envelope.empty()) {
            // Envelope points are placed in 44.1 kHz samples from the sound's start.
            const double at44 = voice.position * kRate / pcm.rate;
            // envelopeAt only moves forward within a pass and ends at the first point at or after
            // the current position.
            while (voice.envelopeAt < envelope.size() && envelope[voice.envelopeAt].position44 < at44)
                ++voice.envelopeAt;
            const SoundEnvelopePoint& next = envelope[std::min(voice.envelopeAt, envelope.size() - 1)];
            // Before the first point or after the last, the levels of the nearest point are held.
            if (voice.envelopeAt == 0 || voice.envelopeAt >= envelope.size()) {
                left = float(next.leftLevel / kFullLevel);
                right = float(next.rightLevel / kFullLevel);
            } else {
                const SoundEnvelopePoint& before = envelope[voice.envelopeAt - 1];
                const double span = double(next.position44) - double(before.position44);
                // Between points the levels change linearly in 44.1 kHz samples: halfway from
                // level 32768 to level 0 gives 0.5. Two points at the same position take the later
                // point's level.
                const double t = span > 0 ? (at44 - before.position44) / span : 1.0;
                left = float((before.leftLevel + (next.leftLevel - before.leftLevel) * t) / kFullLevel);
                right = float((before.rightLevel + (next.rightLevel - before.rightLevel) * t) / kFullLevel);
            }
        }
        mix[2 * i] += SampleAt(pcm, voice.position, voice.end, 0) * left;
        mix[2 * i + 1] += SampleAt(pcm, voice.position, voice.end, 1) * right;
        voice.position += voice.step;
        // Past the end, the overshoot carries into the next pass: with end 100, position 100.5
        // wraps to begin + 0.5, and the envelope restarts from its first point.
        if (voice.position >= double(voice.end)) {
            --voice.loopsLeft;
            voice.position = double(voice.begin) + (voice.position - double(voice.end));
            voice.envelopeAt = 0;
        }
    }
}

void AudioMixer::MixStream(Stream& stream, float* mix, int frames)
{
    const Pcm& pcm = stream.pcm;
    const std::int64_t end = pcm.Frames();
    // Until the first block is decoded the stream has no format, so nothing plays.
    if (pcm.rate <= 0 || pcm.channels <= 0)
        return;
    const double step = stream.Step();
    // When the stream runs out, the rest of the buffer is left to the other sources; played frames
    // stay queued until the next block trims them.
    for (int i = 0; i < frames && stream.position < double(end); ++i) {
        mix[2 * i] += SampleAt(pcm, stream.position, end, 0);
        mix[2 * i + 1] += SampleAt(pcm, stream.position, end, 1);
        stream.position += step;
    }
}

}  // namespace swf
