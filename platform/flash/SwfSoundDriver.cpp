#include "platform/flash/SwfSoundDriver.h"

#include <algorithm>
#include <cmath>

namespace swf {
namespace {

// Frame rates outside this range (0 included, which some writers leave) are clamped, as the
// control's frame clock does.
constexpr double kMinFrameRate = 1;
constexpr double kMaxFrameRate = 120;

}  // namespace

SoundDriver::SoundDriver(Player& player, AudioMixer& mixer, double frameRate)
    : m_player(player), m_mixer(mixer), m_period(AudioMixer::kRate / std::clamp(frameRate, kMinFrameRate, kMaxFrameRate))
{
    // The first frame was entered when the player was made.
    ScheduleNextFrame(0);
}

SoundDriver::Step SoundDriver::Advance(std::int16_t* out, int frames)
{
    Step step;
    int done = 0;
    while (done < frames) {
        const Step entered = EnterDueFrame();
        step.framesEntered += entered.framesEntered;
        step.pictureChanged = step.pictureChanged || entered.pictureChanged;
        const int count = static_cast<int>(std::min<std::int64_t>(frames - done, m_nextFrameAt - m_position));
        m_mixer.Mix(out + 2 * std::ptrdiff_t(done), count);
        done += count;
        m_position += count;
    }
    return step;
}

SoundDriver::Step SoundDriver::EnterDueFrame()
{
    Step step;
    if (m_position < m_nextFrameAt)
        return step;
    const std::int64_t blocksBefore = m_mixer.StreamBlocksFed(&m_player.Root());
    if (m_player.Tick())
        step.pictureChanged = true;
    ++step.framesEntered;
    ++m_framesShown;
    ScheduleNextFrame(blocksBefore);
    return step;
}

void SoundDriver::ScheduleNextFrame(std::int64_t blocksBefore)
{
    const TimelineState* root = &m_player.Root();
    const std::int64_t queued = m_mixer.QueuedStreamFrames(root);
    if (m_mixer.StreamBlocksFed(root) > blocksBefore && queued > 0) {
        // This frame brought stream sound: the next frame comes when it has been heard.
        m_frameClock = double(m_position + queued);
    } else {
        m_frameClock = std::max(m_frameClock, double(m_position)) + m_period;
    }
    m_nextFrameAt = std::max(m_position + 1, static_cast<std::int64_t>(std::llround(m_frameClock)));
}

}  // namespace swf
