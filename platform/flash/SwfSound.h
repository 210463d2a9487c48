#pragma once
// Sound as a movie stores it: event sounds (DefineSound) started by StartSound tags, and
// per-timeline sound streams (SoundStreamHead) whose data comes one block per frame
// (SoundStreamBlock). The bytes stay encoded here; the mixer decodes them.
#include <QByteArray>
#include <cstdint>
#include <memory>
#include <vector>

namespace swf {

// How a sound's bytes are coded.
enum class SoundCoding {
    RawNative = 0,       // uncompressed; 16-bit samples read as little-endian (the PC's order)
    Adpcm = 1,
    Mp3 = 2,
    RawLittleEndian = 3,
    Nellymoser16k = 4,   // the Nellymoser and Speex codings are not decoded: they stay silent
    Nellymoser8k = 5,
    Nellymoser = 6,
    Speex = 11,
};

struct SoundFormat {
    int coding = 0;          // a SoundCoding value, or whatever the file says
    int sampleRate = 44100;  // 5512, 11025, 22050 or 44100
    bool sixteenBit = true;  // false: 8-bit unsigned samples (raw codings only)
    bool stereo = false;
};

// The rate code of a sound format byte (0 to 3) in samples per second.
int SoundRateFromCode(int code);

// DefineSound: one event sound, played by StartSound tags and button states.
struct EventSound {
    std::uint16_t id = 0;
    SoundFormat format;
    std::uint32_t sampleCount = 0;  // as the file claims; used only to trim decoded sound
    QByteArray data;                // the coded bytes (for MP3 after the seek-sample count)
    int mp3SeekSamples = 0;         // MP3: samples of encoder delay to skip at the start
};

struct SoundEnvelopePoint {
    std::uint32_t position44 = 0;  // in samples at 44.1 kHz from the start of the sound
    int leftLevel = 32768;         // 0 (silent) .. 32768 (full)
    int rightLevel = 32768;
};

// SOUNDINFO: how one start of an event sound plays.
struct SoundInfo {
    bool syncStop = false;        // stop every instance of the sound instead of starting it
    bool syncNoMultiple = false;  // do not start it while it is already playing
    std::uint32_t inPoint44 = 0;  // samples at 44.1 kHz skipped at the start
    std::uint32_t outPoint44 = 0; // the last sample played, in samples at 44.1 kHz
    bool hasOutPoint = false;
    int loops = 1;                // plays this many times, at least once
    std::vector<SoundEnvelopePoint> envelope;
};

// StartSound (by id) or StartSound2 (by class name): a frame command.
struct StartSoundCommand {
    std::shared_ptr<const EventSound> sound;  // none when the id or class is unknown so far
    QByteArray className;                     // StartSound2: resolved when played
    SoundInfo info;
};

// SoundStreamBlock: the stream data of one frame of a timeline, with the format of that
// timeline's SoundStreamHead.
struct StreamBlockCommand {
    SoundFormat format;
    QByteArray data;      // for MP3 the frames only; the counts are below
    int sampleCount = 0;  // MP3: samples this block stands for
    int seekSamples = 0;  // MP3: samples of the first frame that belong to earlier blocks
};

}  // namespace swf
