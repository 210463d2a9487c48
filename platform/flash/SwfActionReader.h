#pragma once
// Decoding of DoAction bytecode into the frame-control actions the player runs: stop,
// play, next and previous frame, go to frame, go to label, and GotoFrame2 with a number
// or label pushed just before it. Every other action is skipped by its length.
#include "platform/flash/SwfBitReader.h"
#include "platform/flash/SwfMovie.h"

namespace swf {

ActionList ReadActions(BitReader& reader);

}  // namespace swf
