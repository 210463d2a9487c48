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

}  // namespace swf
