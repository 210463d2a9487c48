#pragma once
// Readers of the sound tags: DefineSound, StartSound, StartSound2, SoundStreamHead(2) and
// SoundStreamBlock. They check every length against the tag; the sample counts a file
// claims are kept as claims and never sized anything by.
#include "platform/flash/SwfBitReader.h"
#include "platform/flash/SwfSound.h"

#include <optional>

namespace swf {

// DefineSound; none when the tag is cut short.
std::optional<EventSound> ReadDefineSound(BitReader& body);
// The SOUNDINFO record of StartSound and StartSound2.
SoundInfo ReadSoundInfo(BitReader& body);
// The stream format of SoundStreamHead and SoundStreamHead2.
std::optional<SoundFormat> ReadStreamHead(BitReader& body);
// SoundStreamBlock in the given stream format.
std::optional<StreamBlockCommand> ReadStreamBlock(BitReader& body, const SoundFormat& format);

}  // namespace swf
