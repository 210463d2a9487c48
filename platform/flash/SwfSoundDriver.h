#pragma once
// Drives a movie's timeline by its sound: mixes the sound sample by sample and enters each
// frame when it falls due. A frame is due one frame period after the one before, except
// while the main timeline plays a sound stream: then the next frame is due when the sound
// of the stream queued so far has been played, so the timeline follows the sound (frames
// are entered late or early, never the sound cut or stretched). The caller draws after
// each call; frames entered between two drawings are never drawn.
#include "platform/flash/SwfAudioMixer.h"
#include "platform/flash/SwfPlayer.h"

#include <cstdint>

namespace swf {

class SoundDriver {
public:
    // The player must have been made with `mixer` as its sound listener; both must
    // outlive the driver. The frame rate is the movie's; it is clamped to 1..120.
    SoundDriver(Player& player, AudioMixer& mixer, double frameRate);

    struct Step {
        int framesEntered = 0;  // frame periods that ended in this call
        bool pictureChanged = false;
    };
    // Mixes `frames` stereo frames into `out` (2 × frames samples), entering frames as
    // they fall due.
    Step Advance(std::int16_t* out, int frames);
    // Enters the next frame when it is due at the current position; Advance does this
    // itself, this is for callers that mix up to frame starts exactly.
    Step EnterDueFrame();

    // Output frames mixed since the start.
    std::int64_t Position() const { return m_position; }
    // The output frame at which the next frame is entered.
    std::int64_t NextFrameAt() const { return m_nextFrameAt; }
    // Frame periods begun since the start, the first frame's included.
    std::int64_t FramesShown() const { return m_framesShown; }

private:
    void ScheduleNextFrame(std::int64_t blocksBefore);

    Player& m_player;
    AudioMixer& m_mixer;
    double m_period;  // output frames per movie frame
    std::int64_t m_position = 0;
    double m_frameClock = 0;  // when the next frame is due, exactly
    std::int64_t m_nextFrameAt = 0;
    std::int64_t m_framesShown = 1;
};

}  // namespace swf
