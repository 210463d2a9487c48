/*
 * Builds script bytecode for test movies in a growing byte buffer, where each call appends one
 * action or a short run of them and returns the assembler so calls can chain. Jumps and branches
 * are written with a zero offset, and their position is noted against a label name. Bytes() fills
 * in those offsets on a copy, so labels may come before or after the jumps that use them. Function
 * bodies are separate assemblers whose resolved bytes are placed straight after the defining
 * action.
 */
#include "Avm1Assembler.h"

#include "SwfBuilder.h"

#include <cstring>
#include <stdexcept>

namespace swfbuilder {
namespace {

QByteArray Zero()
{
    return QByteArray(1, '\0');
}

QByteArray Double(double value)
{
    // Two 32-bit halves, high word first.
    std::uint64_t bits;
    // memcpy copies the double's bit pattern into an integer without breaking aliasing rules, so
    // U32 can split it.
    std::memcpy(&bits, &value, sizeof bits);
    return U32(static_cast<std::uint32_t>(bits >> 32)) + U32(static_cast<std::uint32_t>(bits));
}

}  // namespace

Asm& Asm::Op(int code)
{
    // Only the code byte is written, with no length field.
    m_code += char(code);
    return *this;
}

Asm& Asm::Op(int code, const QByteArray& payload)
{
    // The 16-bit length covers only the payload, not the code byte or the length field itself.
    m_code += char(code) + U16(static_cast<int>(payload.size())) + payload;
    return *this;
}

// Each value becomes a type byte followed by its data, in list order, so the last value listed
// ends up on top of the stack.
Asm& Asm::Push(std::initializer_list<PushValue> values)
{
    QByteArray payload;
    for (const PushValue& value : values) {
        // The strings, number and so on are tagged by which variant alternative is held.
        // UndefinedValue is the only alternative left for the final else.
        if (const auto* number = std::get_if<double>(&value))
            payload += char(6) + Double(*number);
        else if (const auto* text = std::get_if<QByteArray>(&value))
            payload += char(0) + *text + Zero();
        else if (const auto* literal = std::get_if<const char*>(&value))
            payload += char(0) + QByteArray(*literal) + Zero();
        else if (const auto* flag = std::get_if<bool>(&value))
            payload += char(5) + QByteArray(1, char(*flag ? 1 : 0));
        else if (const auto* reg = std::get_if<Register>(&value))
            payload += char(4) + QByteArray(1, char(reg->index));
        else if (const auto* constant = std::get_if<Constant>(&value))
            payload += char(8) + QByteArray(1, char(constant->index));
        else if (std::holds_alternative<NullValue>(value))
            payload += char(2);
        else
            payload += char(3);
    }
    return Op(op::kPush, payload);
}

Asm& Asm::ConstantPool(const std::vector<QByteArray>& names)
{
    // The payload is a 16-bit name count followed by each name, NUL-terminated.
    QByteArray payload = U16(static_cast<int>(names.size()));
    for (const QByteArray& name : names)
        payload += name + Zero();
    return Op(0x88, payload);
}

Asm& Asm::Label(const QByteArray& name)
{
    // This records the current byte offset, which is where the next action will start. Reusing a
    // name overwrites the earlier offset.
    m_labels[name] = static_cast<int>(m_code.size());
    return *this;
}

Asm& Asm::Jump(const QByteArray& label)
{
    Op(op::kJump, U16(0));
    // The offset is the last two bytes of the action just written, so its position is the new size
    // minus 2.
    m_fixups.push_back({static_cast<int>(m_code.size()) - 2, label});
    return *this;
}

Asm& Asm::If(const QByteArray& label)
{
    Op(op::kIf, U16(0));
    m_fixups.push_back({static_cast<int>(m_code.size()) - 2, label});
    return *this;
}

Asm& Asm::Get(const QByteArray& name)
{
    // GetVariable pops the pushed name and pushes the variable's value.
    return Push({name}).Op(op::kGetVariable);
}

Asm& Asm::Set(const QByteArray& name, PushValue value)
{
    // The name is pushed before the value, so SetVariable finds the value on top.
    return Push({name, value}).Op(op::kSetVariable);
}

Asm& Asm::SetMember(const QByteArray& object, const QByteArray& member, PushValue value)
{
    return Get(object).Push({member, value}).Op(op::kSetMember);
}

Asm& Asm::Call(const QByteArray& function, int argCount)
{
    // The count goes below the function name, which is on top. The arguments must already be on
    // the stack beneath them.
    return Push({double(argCount), function}).Op(op::kCallFunction);
}

Asm& Asm::CallMethod(const QByteArray& objectVariable, const QByteArray& method, int argCount)
{
    // The stack ends up holding the arguments, the count, the object, and the method name on top.
    return Push({double(argCount)}).Get(objectVariable).Push({method}).Op(op::kCallMethod);
}

Asm& Asm::Function(const QByteArray& name, const std::vector<QByteArray>& params, const Asm& body)
{
    // The body's labels are resolved on their own and are invisible to this assembler's jumps.
    const QByteArray code = body.Bytes();
    QByteArray payload = name + Zero() + U16(static_cast<int>(params.size()));
    for (const QByteArray& param : params)
        payload += param + Zero();
    payload += U16(static_cast<int>(code.size()));
    Op(op::kDefineFunction, payload);
    // The body follows the action rather than sitting inside its payload, so adding it does not
    // change any label already recorded here.
    m_code += code;
    return *this;
}

Asm& Asm::Function2(const QByteArray& name, int registerCount, int flags,
                    const std::vector<std::pair<int, QByteArray>>& params, const Asm& body)
{
    const QByteArray code = body.Bytes();
    // The register count is a single byte and the flags are 16 bits. Each parameter then adds its
    // register byte ahead of its name.
    QByteArray payload = name + Zero() + U16(static_cast<int>(params.size())) + QByteArray(1, char(registerCount)) +
                         U16(flags);
    for (const auto& [reg, param] : params)
        payload += QByteArray(1, char(reg)) + param + Zero();
    payload += U16(static_cast<int>(code.size()));
    Op(op::kDefineFunction2, payload);
    m_code += code;
    return *this;
}

QByteArray Asm::Bytes() const
{
    // The patching is done on a copy, so Bytes() can be called again and m_code stays with zero
    // placeholders.
    QByteArray code = m_code;
    for (const Fixup& fixup : m_fixups) {
        const auto found = m_labels.find(fixup.label);
        if (found == m_labels.end())
            throw std::logic_error("unknown label " + fixup.label.toStdString());
        // Offsets count from the end of the jump action. For example, a Jump written first makes
        // m_code 5 bytes long, so at is 3 and the offset counts from 5; a label recorded at 12
        // gives 7.
        const QByteArray offset = U16(found->second - (fixup.at + 2));
        code[fixup.at] = offset[0];
        code[fixup.at + 1] = offset[1];
    }
    return code;
}

}  // namespace swfbuilder
