#include "platform/flash/SwfButtonReader.h"

#include "platform/flash/SwfActionReader.h"
#include "platform/flash/SwfShapeReader.h"

namespace swf {
namespace {

constexpr int kDefineButton2 = 34;
constexpr int kHasFilterList = 0x10;
constexpr int kHasBlendMode = 0x20;

// False at the end of the records, or at a record whose filter list cannot be skipped.
bool ReadRecord(BitReader& reader, bool withColorTransform, ButtonRecord& record)
{
    const int flags = reader.U8();
    if (flags == 0 || reader.Failed())
        return false;
    record.states = flags & 0x0f;
    record.characterId = reader.U16();
    record.depth = reader.U16();
    record.matrix = ReadMatrix(reader);
    if (withColorTransform)
        record.colorTransform = ReadColorTransform(reader, true);
    if (flags & kHasFilterList)
        return false;  // filters are not drawn; the records after them are dropped
    if (flags & kHasBlendMode)
        reader.U8();
    return !reader.Failed();
}

void ReadSoundInfo(BitReader& reader)
{
    const int flags = reader.U8();
    if (flags & 0x01)
        reader.U32();  // in point
    if (flags & 0x02)
        reader.U32();  // out point
    if (flags & 0x04)
        reader.U16();  // loops
    if (flags & 0x08)
        reader.Skip(std::int64_t{reader.U8()} * 8);  // envelope points
}

}  // namespace

Button ReadButton(int code, BitReader& reader)
{
    Button button;
    int actionOffset = 0;
    const bool second = code == kDefineButton2;
    if (second) {
        button.trackAsMenu = reader.U8() & 0x01;
        actionOffset = reader.U16();
    }
    const std::int64_t actionsAt = reader.Position() - 2 + actionOffset;
    ButtonRecord record;
    while (ReadRecord(reader, second, record))
        button.records.push_back(record);
    if (!second) {
        button.actions.push_back({ButtonCondition::kOverDownToOverUp, ReadActions(reader)});
        return button;
    }
    if (actionOffset == 0)
        return button;
    reader.Seek(actionsAt);
    while (!reader.Failed() && !reader.AtEnd()) {
        const int size = reader.U16();
        const int conditions = reader.U16();
        const int keyCodeMask = 0xfe00;  // key presses never reach the movie
        BitReader body = reader.Sub(size == 0 ? reader.Remaining() : std::max(0, size - 4));
        if (reader.Failed())
            break;
        button.actions.push_back({conditions & ~keyCodeMask, ReadActions(body)});
        if (size == 0)
            break;
    }
    return button;
}

void ReadButtonColorTransform(BitReader& reader, Button& button)
{
    const ColorTransform transform = ReadColorTransform(reader, false);
    if (reader.Failed())
        return;
    for (ButtonRecord& record : button.records)
        record.colorTransform = transform;
}

void ReadButtonSounds(BitReader& reader, Button& button)
{
    for (CharacterKey& sound : button.sounds) {
        sound = reader.U16();
        if (sound != 0)
            ReadSoundInfo(reader);
        if (reader.Failed()) {
            sound = 0;
            return;
        }
    }
}

}  // namespace swf
