/*
 * Turns button definition tags into Button values. ReadButton collects character records through
 * ReadRecord until a zero flag byte, then reads the actions. The colour transform and sound tags
 * change a Button that was read before.
 */
#include "platform/flash/SwfButtonReader.h"

#include "platform/flash/SwfActionReader.h"
#include "platform/flash/SwfFilters.h"
#include "platform/flash/SwfShapeReader.h"
#include "platform/flash/SwfSoundReader.h"

namespace swf {
namespace {

constexpr int kDefineButton2 = 34;
constexpr int kHasFilterList = 0x10;
constexpr int kHasBlendMode = 0x20;

// False at the end of the records or when the record is cut short.
bool ReadRecord(BitReader& reader, bool withColorTransform, ButtonRecord& record)
{
    const int flags = reader.U8();
    if (flags == 0 || reader.Failed())
        return false;
    // The low four bits are the ButtonState bits Up, Over, Down and Hit.
    record.states = flags & 0x0f;
    record.characterId = reader.U16();
    record.depth = reader.U16();
    record.matrix = ReadMatrix(reader);
    if (withColorTransform)
        record.colorTransform = ReadColorTransform(reader, true);
    if (flags & kHasFilterList)
        ReadFilterList(reader);  // read to reach the fields after it; a button's filters are not drawn
    if (flags & kHasBlendMode)
        reader.U8();
    return !reader.Failed();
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
    // The action offset counts from the start of its own 2-byte field, which the reader has just
    // passed. A field at byte 3 with offset 20 gives byte 23.
    const std::int64_t actionsAt = reader.Position() - 2 + actionOffset;
    ButtonRecord record;
    while (ReadRecord(reader, second, record))
        button.records.push_back(record);
    if (!second) {
        // DefineButton has a single action list with no condition, and it is run on release.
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
        // Each record's size counts its 4-byte header, so size 10 leaves 6 bytes of actions. Size
        // 0 marks the last record, which runs to the end of the tag.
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
    // A failed read clears the slot it failed in; the slots read before it keep their sounds.
    for (ButtonSound& sound : button.sounds) {
        sound.id = reader.U16();
        if (sound.id != 0)
            sound.info = ReadSoundInfo(reader);
        if (reader.Failed()) {
            sound = {};
            return;
        }
    }
}

}  // namespace swf
