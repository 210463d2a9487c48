#pragma once
// Script-carrying parts of a movie: action bytecode blocks, the event handlers of placed
// sprites and buttons with their state pictures, condition actions and sounds.
#include "platform/flash/SwfColorTransform.h"
#include "platform/flash/SwfShape.h"
#include "platform/flash/SwfSound.h"

#include <QByteArray>
#include <QTransform>
#include <array>
#include <cstdint>
#include <vector>

namespace swf {

struct Timeline;

// Bytecode of DoAction, DoInitAction, a button condition or a clip event, run by the
// script interpreter. The bytes live as long as the movie.
struct ActionList {
    QByteArray code;
    bool init = false;  // DoInitAction: runs the first time its frame is entered only
};

// Clip events a sprite placed with handlers can receive (the bits of the file's flags).
namespace ClipEvent {
inline constexpr std::uint32_t kLoad = 0x1;
inline constexpr std::uint32_t kEnterFrame = 0x2;
inline constexpr std::uint32_t kUnload = 0x4;
inline constexpr std::uint32_t kMouseMove = 0x8;
inline constexpr std::uint32_t kMouseDown = 0x10;
inline constexpr std::uint32_t kMouseUp = 0x20;
inline constexpr std::uint32_t kPress = 0x400;
inline constexpr std::uint32_t kRelease = 0x800;
inline constexpr std::uint32_t kReleaseOutside = 0x1000;
inline constexpr std::uint32_t kRollOver = 0x2000;
inline constexpr std::uint32_t kRollOut = 0x4000;
}  // namespace ClipEvent

struct ClipAction {
    std::uint32_t events = 0;
    ActionList actions;
};
struct ClipActions {
    std::vector<ClipAction> handlers;
};

// Transitions of a button's state a condition action can ask for.
namespace ButtonCondition {
inline constexpr int kIdleToOverUp = 0x0001;
inline constexpr int kOverUpToIdle = 0x0002;
inline constexpr int kOverUpToOverDown = 0x0004;  // press
inline constexpr int kOverDownToOverUp = 0x0008;  // release
inline constexpr int kOverDownToOutDown = 0x0010;
inline constexpr int kOutDownToOverDown = 0x0020;
inline constexpr int kOutDownToIdle = 0x0040;  // release outside
inline constexpr int kIdleToOverDown = 0x0080;
inline constexpr int kOverDownToIdle = 0x0100;
}  // namespace ButtonCondition

enum class ButtonState { Up = 0x1, Over = 0x2, Down = 0x4, Hit = 0x8 };

struct ButtonRecord {
    int states = 0;  // ButtonState bits the character shows in
    CharacterKey characterId = 0;
    int depth = 0;
    QTransform matrix;
    ColorTransform colorTransform;
};

struct ButtonAction {
    int conditions = 0;  // ButtonCondition bits
    ActionList actions;
};

// A sound DefineButtonSound gives a state change, started as a StartSound with `info` would.
struct ButtonSound {
    CharacterKey id = 0;  // 0: none
    SoundInfo info;
};

struct Button {
    std::vector<ButtonRecord> records;
    std::vector<ButtonAction> actions;
    // DefineButtonSound: the sound id for OverUpToIdle, IdleToOverUp, OverUpToOverDown and
    // OverDownToOverUp, 0 for none.
    std::array<ButtonSound, 4> sounds{};
    bool trackAsMenu = false;
};

}  // namespace swf
