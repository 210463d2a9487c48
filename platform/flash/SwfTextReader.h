#pragma once
// Readers of the font and text tags: DefineFont 1 to 3 with DefineFontInfo 1 and 2,
// DefineText 1 and 2, and DefineEditText.
#include "platform/flash/SwfBitReader.h"
#include "platform/flash/SwfMovie.h"

namespace swf {

enum TextTag {
    kDefineFont = 10,
    kDefineText = 11,
    kDefineFontInfo = 13,
    kDefineText2 = 33,
    kDefineEditText = 37,
    kDefineFont2 = 48,
    kDefineFontInfo2 = 62,
    kDefineFont3 = 75,
};

// The tag body after the character id. `version` is the movie's, which decides whether
// strings are UTF-8 (6 and later) or single-byte text.
Font ReadFont(int tagCode, BitReader& reader);
// Adds names, style and the code table of DefineFontInfo to `font`.
void ReadFontInfo(int tagCode, BitReader& reader, int version, Font& font);
StaticText ReadStaticText(int tagCode, BitReader& reader);
EditText ReadEditText(BitReader& reader, int version);

}  // namespace swf
