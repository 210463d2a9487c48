#pragma once
// DefineButton and DefineButton2 (after the button id), and the tags that add a colour
// transform or sounds to a button defined before.
#include "platform/flash/SwfBitReader.h"
#include "platform/flash/SwfMovie.h"

namespace swf {

Button ReadButton(int code, BitReader& reader);
// DefineButtonCxform after the button id: the transform is given to every record.
void ReadButtonColorTransform(BitReader& reader, Button& button);
// DefineButtonSound after the button id.
void ReadButtonSounds(BitReader& reader, Button& button);

}  // namespace swf
