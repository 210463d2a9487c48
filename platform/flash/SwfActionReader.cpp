/*
 * Reads script bytecode from tags. A DoAction body is kept as raw bytes. Clip event handlers are
 * read as a list, each an event flags word followed by a sized body. The list stops at zero flags,
 * at a read failure, or at a size larger than the bytes left.
 */
#include "platform/flash/SwfActionReader.h"

namespace swf {
namespace {

constexpr std::uint32_t kKeyPress = 0x20000;

}  // namespace

ActionList ReadActions(BitReader& reader)
{
    ActionList list;
    list.code = reader.Bytes(reader.Remaining());
    return list;
}

std::shared_ptr<const ClipActions> ReadClipActions(BitReader& reader, int version)
{
    auto flags = [&] { return version >= 6 ? reader.U32() : std::uint32_t{reader.U16()}; };
    auto result = std::make_shared<ClipActions>();
    reader.U16();  // reserved
    flags();       // every event used, repeated by the handlers
    while (!reader.Failed()) {
        const std::uint32_t events = flags();
        if (events == 0 || reader.Failed())
            break;
        const std::uint32_t size = reader.U32();
        if (size > reader.Remaining())
            break;
        BitReader body = reader.Sub(size);
        if (events & kKeyPress)
            body.U8();  // key code: keys never reach the movie
        result->handlers.push_back({events, ReadActions(body)});
    }
    return result;
}

}  // namespace swf
