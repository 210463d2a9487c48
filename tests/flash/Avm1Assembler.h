#pragma once
// A small assembler of script bytecode for tests: actions by code with their payloads,
// typed pushes, labels for jumps and branches, and function definitions.
#include <QByteArray>
#include <map>
#include <utility>
#include <variant>
#include <vector>

namespace swfbuilder {

struct Register {
    int index;
};
struct Constant {
    int index;
};
struct NullValue {};
struct UndefinedValue {};
using PushValue = std::variant<double, QByteArray, const char*, bool, Register, Constant, NullValue, UndefinedValue>;

class Asm {
public:
    // An action without payload, or with the given payload.
    Asm& Op(int code);
    Asm& Op(int code, const QByteArray& payload);
    Asm& Push(std::initializer_list<PushValue> values);
    Asm& ConstantPool(const std::vector<QByteArray>& names);
    // Labels and the jumps to them, resolved by Bytes().
    Asm& Label(const QByteArray& name);
    Asm& Jump(const QByteArray& label);
    Asm& If(const QByteArray& label);
    // Common pairs: push a name, then get or set the variable.
    Asm& Get(const QByteArray& name);
    Asm& Set(const QByteArray& name, PushValue value);
    // `object.member = value` for a variable holding an object (dot paths are allowed).
    Asm& SetMember(const QByteArray& object, const QByteArray& member, PushValue value);
    // Calls with `argCount` arguments pushed before, the last first.
    Asm& Call(const QByteArray& function, int argCount);
    Asm& CallMethod(const QByteArray& objectVariable, const QByteArray& method, int argCount);
    // DefineFunction with parameters by name, and DefineFunction2 with parameters in the
    // registers given (0: by name), `flags` its preloading flags.
    Asm& Function(const QByteArray& name, const std::vector<QByteArray>& params, const Asm& body);
    Asm& Function2(const QByteArray& name, int registerCount, int flags,
                   const std::vector<std::pair<int, QByteArray>>& params, const Asm& body);
    QByteArray Bytes() const;

private:
    struct Fixup {
        int at;  // of the 16-bit offset
        QByteArray label;
    };
    QByteArray m_code;
    std::map<QByteArray, int> m_labels;
    std::vector<Fixup> m_fixups;
};

// Action codes the tests use.
namespace op {
inline constexpr int kNextFrame = 0x04, kPlay = 0x06, kStop = 0x07, kAdd = 0x0a, kSubtract = 0x0b, kMultiply = 0x0c,
                     kPop = 0x17, kToInteger = 0x18, kGetVariable = 0x1c, kSetVariable = 0x1d, kSetTarget2 = 0x20,
                     kGetProperty = 0x22, kSetProperty = 0x23, kCloneSprite = 0x24, kRemoveSprite = 0x25,
                     kCallFunction = 0x3d, kReturn = 0x3e, kNewObject = 0x40, kDefineLocal = 0x3c, kInitArray = 0x42,
                     kInitObject = 0x43, kTypeOf = 0x44, kEnumerate2 = 0x55, kAdd2 = 0x47, kLess2 = 0x48,
                     kEquals2 = 0x49, kToNumber = 0x4a, kToString = 0x4b, kPushDuplicate = 0x4c, kGetMember = 0x4e,
                     kSetMember = 0x4f, kIncrement = 0x50, kCallMethod = 0x52, kNot = 0x12, kStoreRegister = 0x87,
                     kSetTarget = 0x8b, kGotoFrame2 = 0x9f, kGotoFrame = 0x81, kGotoLabel = 0x8c, kPush = 0x96,
                     kJump = 0x99, kIf = 0x9d, kDefineFunction = 0x9b, kDefineFunction2 = 0x8e, kModulo = 0x3f,
                     kStrictEquals = 0x66, kGreater = 0x67, kDelete = 0x3a, kWith = 0x94;
}

}  // namespace swfbuilder
