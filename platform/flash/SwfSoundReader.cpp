/*
 * Parses the sound tags into the structures of SwfSound.h; DefineSound and the stream head share
 * the one-byte format read by ReadFormatBits. Each reader checks the BitReader's failure state
 * after the fixed fields and returns nothing when the tag is too short. Whatever follows those
 * fields becomes the sound data.
 */
#include "platform/flash/SwfSoundReader.h"

#include <algorithm>

namespace swf {
namespace {

// The format bits shared by DefineSound and the stream head: coding (4 bits), rate (2),
// 16-bit (1), stereo (1).
SoundFormat ReadFormatBits(BitReader& body)
{
    SoundFormat format;
    format.coding = static_cast<int>(body.UBits(4));
    format.sampleRate = SoundRateFromCode(static_cast<int>(body.UBits(2)));
    format.sixteenBit = body.UBits(1);
    format.stereo = body.UBits(1);
    // The four fields fill exactly one byte, and aligning keeps the next field on a byte boundary.
    body.AlignBits();
    return format;
}

}  // namespace

int SoundRateFromCode(int code)
{
    static constexpr int kRates[] = {5512, 11025, 22050, 44100};
    // Masking with 3 keeps any code inside the table: a code of 5 gives index 1, which is 11025.
    return kRates[code & 3];
}

std::optional<EventSound> ReadDefineSound(BitReader& body)
{
    EventSound sound;
    sound.id = body.U16();
    sound.format = ReadFormatBits(body);
    sound.sampleCount = body.U32();
    if (sound.format.coding == int(SoundCoding::Mp3))
        sound.mp3SeekSamples = body.S16();
    if (body.Failed())
        return std::nullopt;
    sound.data = body.Bytes(body.Remaining());
    return sound;
}

SoundInfo ReadSoundInfo(BitReader& body)
{
    SoundInfo info;
    const std::uint8_t flags = body.U8();
    info.syncStop = flags & 0x20;
    info.syncNoMultiple = flags & 0x10;
    if (flags & 0x01)
        info.inPoint44 = body.U32();
    if (flags & 0x02) {
        info.outPoint44 = body.U32();
        info.hasOutPoint = true;
    }
    if (flags & 0x04)
        info.loops = std::max<int>(1, body.U16());
    if (flags & 0x08) {
        const int points = body.U8();
        for (int i = 0; i < points && !body.Failed(); ++i) {
            SoundEnvelopePoint point;
            point.position44 = body.U32();
            point.leftLevel = std::min<int>(body.U16(), 32768);
            point.rightLevel = std::min<int>(body.U16(), 32768);
            // A point cut short by the end of the tag is not kept.
            if (!body.Failed())
                info.envelope.push_back(point);
        }
    }
    return info;
}

std::optional<SoundFormat> ReadStreamHead(BitReader& body)
{
    ReadFormatBits(body);  // the rate the authoring tool played it at: not needed
    const SoundFormat format = ReadFormatBits(body);
    body.U16();  // average samples per frame: the blocks tell their own
    if (body.Failed())
        return std::nullopt;
    return format;
}

std::optional<StreamBlockCommand> ReadStreamBlock(BitReader& body, const SoundFormat& format)
{
    StreamBlockCommand block;
    block.format = format;
    if (format.coding == int(SoundCoding::Mp3)) {
        // MP3 blocks begin with their sample count and seek count; other codings carry data only.
        block.sampleCount = body.U16();
        block.seekSamples = body.S16();
    }
    if (body.Failed())
        return std::nullopt;
    block.data = body.Bytes(body.Remaining());
    return block;
}

}  // namespace swf
