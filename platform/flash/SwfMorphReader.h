#pragma once
// DefineMorphShape 1 and 2: start and end styles and edges, and the shape between them at
// a given ratio.
#include "platform/flash/SwfBitReader.h"
#include "platform/flash/SwfMovie.h"

namespace swf {

enum MorphTag { kDefineMorphShape = 46, kDefineMorphShape2 = 84 };

MorphShape ReadMorphShape(int tagCode, BitReader& reader);

// The shape at `ratio` (0 the start shape, 65535 the end shape).
BuiltShape InterpolateMorph(const MorphShape& morph, int ratio);

}  // namespace swf
