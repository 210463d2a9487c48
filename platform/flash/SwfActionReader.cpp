#include "platform/flash/SwfActionReader.h"

#include <cmath>
#include <cstring>
#include <variant>

namespace swf {
namespace {

enum ActionCode {
    kEnd = 0x00,
    kNextFrame = 0x04,
    kPreviousFrame = 0x05,
    kPlay = 0x06,
    kStop = 0x07,
    kGotoFrame = 0x81,
    kGotoLabel = 0x8c,
    kPush = 0x96,
    kGotoFrame2 = 0x9f,
};

// The last value a Push left, when it is one GotoFrame2 can use: a frame number or a label.
using PushedValue = std::variant<std::monostate, double, QByteArray>;

PushedValue LastPushedValue(BitReader payload)
{
    PushedValue last;
    while (!payload.AtEnd() && !payload.Failed()) {
        const int type = payload.U8();
        switch (type) {
        case 0:
            last = payload.String();
            break;
        case 1: {
            const std::uint32_t bits = payload.U32();
            float value;
            std::memcpy(&value, &bits, sizeof value);
            last = static_cast<double>(value);
            break;
        }
        case 2:
        case 3:
            last = std::monostate{};
            break;
        case 4:
        case 5:
        case 8:
            payload.U8();
            last = std::monostate{};
            break;
        case 6: {
            // Two 32-bit halves, high word first.
            const std::uint64_t high = payload.U32();
            const std::uint64_t low = payload.U32();
            const std::uint64_t bits = (high << 32) | low;
            double value;
            std::memcpy(&value, &bits, sizeof value);
            last = value;
            break;
        }
        case 7:
            last = static_cast<double>(static_cast<std::int32_t>(payload.U32()));
            break;
        case 9:
            payload.U16();
            last = std::monostate{};
            break;
        default:
            return std::monostate{};
        }
    }
    return payload.Failed() ? PushedValue{} : last;
}

Action MakeAction(Action::Kind kind, int frame = 0, QByteArray label = {}, bool play = false)
{
    Action action;
    action.kind = kind;
    action.frame = frame;
    action.label = std::move(label);
    action.play = play;
    return action;
}

}  // namespace

ActionList ReadActions(BitReader& reader)
{
    ActionList list;
    PushedValue pushed;
    while (!reader.Failed() && !reader.AtEnd()) {
        const int code = reader.U8();
        if (code == kEnd)
            break;
        BitReader payload;
        if (code >= 0x80)
            payload = reader.Sub(reader.U16());
        if (reader.Failed())
            break;
        PushedValue previous = std::move(pushed);
        pushed = std::monostate{};
        switch (code) {
        case kNextFrame:
            list.actions.push_back(MakeAction(Action::Kind::NextFrame));
            break;
        case kPreviousFrame:
            list.actions.push_back(MakeAction(Action::Kind::PreviousFrame));
            break;
        case kPlay:
            list.actions.push_back(MakeAction(Action::Kind::Play));
            break;
        case kStop:
            list.actions.push_back(MakeAction(Action::Kind::Stop));
            break;
        case kGotoFrame:
            list.actions.push_back(MakeAction(Action::Kind::GotoFrame, payload.U16()));
            break;
        case kGotoLabel:
            list.actions.push_back(MakeAction(Action::Kind::GotoLabel, 0, payload.String()));
            break;
        case kPush:
            pushed = LastPushedValue(payload);
            break;
        case kGotoFrame2: {
            const std::uint8_t flags = payload.U8();
            const bool play = flags & 0x01;
            const int bias = (flags & 0x02) ? payload.U16() : 0;
            if (const double* number = std::get_if<double>(&previous)) {
                // A pushed frame number counts from 1.
                if (std::isfinite(*number) && *number >= 1 && *number < 1e9)
                    list.actions.push_back(MakeAction(Action::Kind::GotoFrame, static_cast<int>(*number) - 1 + bias, {}, play));
            } else if (const QByteArray* label = std::get_if<QByteArray>(&previous)) {
                bool isNumber = false;
                const int frame = label->toInt(&isNumber);
                if (isNumber && frame >= 1)
                    list.actions.push_back(MakeAction(Action::Kind::GotoFrame, frame - 1 + bias, {}, play));
                else
                    list.actions.push_back(MakeAction(Action::Kind::GotoLabel, 0, *label, play));
            }
            break;
        }
        default:
            break;
        }
    }
    return list;
}

}  // namespace swf
