#pragma once
// Internals of the script interpreter shared by its source files: the frame of one running
// block or function, and the bounds-checked reader of an action's payload.
#include "platform/flash/Avm1Interpreter.h"

#include <climits>
#include <cstring>

namespace swf::avm1 {

// Depths given by scripts sit above the timeline's own.
inline constexpr int kScriptDepthBase = 16384;
// Prototype chains are followed this far (a script can make them circular).
inline constexpr int kMaxPrototypeChain = 32;

[[noreturn]] inline void Malformed()
{
    throw ScriptAbort{"an action runs past the end of its block"};
}

// Reads the payload of one action; running past it ends the script.
class Payload {
public:
    Payload(const char* data, int length) : m_data(data), m_length(length) {}
    bool AtEnd() const { return m_pos >= m_length; }
    int Position() const { return m_pos; }
    std::uint8_t U8()
    {
        Need(1);
        return static_cast<std::uint8_t>(m_data[m_pos++]);
    }
    int U16()
    {
        Need(2);
        const int value = static_cast<std::uint8_t>(m_data[m_pos]) | (static_cast<std::uint8_t>(m_data[m_pos + 1]) << 8);
        m_pos += 2;
        return value;
    }
    int S16() { return static_cast<std::int16_t>(U16()); }
    std::uint32_t U32()
    {
        const std::uint32_t low = U16();
        return low | (static_cast<std::uint32_t>(U16()) << 16);
    }
    std::string String()
    {
        const void* end = std::memchr(m_data + m_pos, 0, static_cast<size_t>(m_length - m_pos));
        if (!end)
            Malformed();
        std::string text(m_data + m_pos, static_cast<const char*>(end));
        m_pos += static_cast<int>(text.size()) + 1;
        return text;
    }

private:
    void Need(int count)
    {
        if (m_pos + count > m_length)
            Malformed();
    }
    const char* m_data;
    int m_length;
    int m_pos = 0;
};

struct Interpreter::Frame {
    const char* code = nullptr;
    int length = 0;
    int pc = 0;
    std::vector<Value> stack;
    std::vector<Value> registers = std::vector<Value>(4);
    std::vector<Object*> scope;  // searched innermost (last) first, before the target clip
    std::vector<int> scopeEnds;  // where each scope entry's With block ends, INT_MAX for none
    std::vector<std::pair<int, int>> trySkips;  // at the end of a try block, where its catch ends
    Value self;
    std::shared_ptr<TimelineState> target;
    std::shared_ptr<TimelineState> original;
    std::shared_ptr<const std::vector<StringRef>> pool;
    Value result;
};

}  // namespace swf::avm1
