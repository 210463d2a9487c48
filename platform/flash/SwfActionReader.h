#pragma once
// Reading of script bytecode: DoAction bodies as they are (the interpreter decodes them
// when it runs them, checking every length), and the clip event handlers that end a
// PlaceObject2 or PlaceObject3 tag.
#include "platform/flash/SwfBitReader.h"
#include "platform/flash/SwfMovie.h"

namespace swf {

ActionList ReadActions(BitReader& reader);
// The handlers at the reader's position; `version` is the movie's (event flags take two
// bytes before version 6, four from then on). Handlers read before a fault are kept.
std::shared_ptr<const ClipActions> ReadClipActions(BitReader& reader, int version);

}  // namespace swf
