#pragma once
// Caps on what a SWF file may claim. A file that declares more is refused with a clear
// error instead of making the player allocate or loop on the file's word.
#include <cstdint>

namespace swf {

// Uncompressed movie length (the header's declared length is never trusted beyond this).
inline constexpr std::int64_t kMaxMovieBytes = 256 * 1024 * 1024;
// Stage size in pixels per side (the header's frame rectangle, twips / 20).
inline constexpr int kMaxStagePixels = 16384;
// Bitmap side and pixel count.
inline constexpr int kMaxBitmapSide = 8192;
inline constexpr std::int64_t kMaxBitmapPixels = 32LL * 1024 * 1024;
// All bitmaps of a movie together, decoded (4 bytes a pixel).
inline constexpr std::int64_t kMaxMovieBitmapPixels = 128LL * 1024 * 1024;
// DefineSprite inside DefineSprite, and sprites placed inside sprites while drawing.
inline constexpr int kMaxSpriteNesting = 16;
// Sprite timelines alive at once in one player.
inline constexpr int kMaxLiveSprites = 4096;
// Sprite and button timelines made in one call to the player (one frame step or one
// pointer event); past it, newly placed sprites stay empty until the next call.
inline constexpr int kMaxSpritesMadePerCall = 4 * kMaxLiveSprites;
// Go-to chains (a frame whose actions jump to a frame whose actions jump again) followed in
// one tick.
inline constexpr int kMaxGotoChain = 64;
// Scripts: bytecode instructions one script may run (calls included), and all scripts of
// one tick together; a script past a cap is stopped, the movie plays on.
inline constexpr std::int64_t kMaxScriptSteps = 200000;
inline constexpr std::int64_t kMaxScriptStepsPerTick = 1000000;
// Nested script function calls, values on one stack, registers of a function.
inline constexpr int kMaxScriptCallDepth = 64;
inline constexpr int kMaxScriptStack = 10000;
// One string's bytes, one array's elements, one object's members.
inline constexpr std::int64_t kMaxScriptStringBytes = 1024 * 1024;
inline constexpr int kMaxScriptArrayLength = 100000;
inline constexpr int kMaxScriptObjectMembers = 65536;
// Script objects alive at once, and the memory the script heap may hold (strings and
// members together, estimated).
inline constexpr int kMaxScriptObjects = 100000;
// Intervals set at once, and their shortest period in milliseconds.
inline constexpr int kMaxScriptIntervals = 256;
inline constexpr int kMinScriptIntervalMs = 10;
inline constexpr std::int64_t kMaxScriptHeapBytes = 64LL * 1024 * 1024;
// Frames in one timeline.
inline constexpr int kMaxFrames = 1 << 20;
// Event sounds of a movie together, decoded (16-bit samples at their own rate): about six
// minutes of 44.1 kHz stereo. Sounds past the cap stay silent.
inline constexpr std::int64_t kMaxMovieSoundBytes = 64LL * 1024 * 1024;
// Event sounds playing at once; a start beyond this is not played.
inline constexpr int kMaxPlayingSounds = 32;
// Sound streams playing at once (the main timeline's and sprites').
inline constexpr int kMaxPlayingStreams = 8;
// Decoded stream sound waiting to be played, per stream, in seconds at 44.1 kHz stereo.
inline constexpr int kMaxStreamQueueSeconds = 10;
// Filters drawn on one object (a list may name up to 255; the rest are dropped), box blur
// passes of one filter, and a blur's box width in stage pixels.
inline constexpr int kMaxFiltersPerObject = 8;
inline constexpr int kMaxFilterPasses = 15;
inline constexpr double kMaxFilterBlur = 255;
// Offscreen image of one filtered or blended object, in device pixels; an object whose
// visible part needs more is drawn without its filters.
inline constexpr std::int64_t kMaxFilterImagePixels = 4LL * 1024 * 1024;

}  // namespace swf
