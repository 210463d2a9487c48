#pragma once
// Values and objects of the movie script language: undefined, null, booleans, numbers,
// shared immutable strings and references to objects owned by the script heap. The
// conversions follow the language's rules, which differ before and after version 7 of
// the file format (undefined reads as "" and 0 before, as "undefined" and NaN after).
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace swf {
struct TimelineState;
}

namespace swf::avm1 {

class Interpreter;
struct Object;

struct Undefined {
    bool operator==(const Undefined&) const = default;
};
struct Null {
    bool operator==(const Null&) const = default;
};
using StringRef = std::shared_ptr<const std::string>;

class Value {
public:
    Value() = default;
    Value(Null) : m_value(Null{}) {}
    Value(bool value) : m_value(value) {}
    Value(double value) : m_value(value) {}
    Value(int value) : m_value(static_cast<double>(value)) {}
    Value(StringRef value) : m_value(std::move(value)) {}
    // A null object pointer is undefined.
    Value(Object* object) : m_value(object ? Variant(object) : Variant()) {}

    bool IsUndefined() const { return std::holds_alternative<Undefined>(m_value); }
    bool IsNull() const { return std::holds_alternative<Null>(m_value); }
    bool IsBoolean() const { return std::holds_alternative<bool>(m_value); }
    bool IsNumber() const { return std::holds_alternative<double>(m_value); }
    bool IsString() const { return std::holds_alternative<StringRef>(m_value); }
    Object* AsObject() const
    {
        const auto* object = std::get_if<Object*>(&m_value);
        return object ? *object : nullptr;
    }
    bool AsBoolean() const { return std::get<bool>(m_value); }
    double AsNumber() const { return std::get<double>(m_value); }
    const std::string& AsString() const { return *std::get<StringRef>(m_value); }
    const StringRef& AsStringRef() const { return std::get<StringRef>(m_value); }

private:
    using Variant = std::variant<Undefined, Null, bool, double, StringRef, Object*>;
    Variant m_value;
};

// Thrown when a script breaks a cap or a rule it cannot go on from: the script that runs
// ends there, the movie plays on.
struct ScriptAbort {
    std::string reason;
};

struct Function;
using NativeFunction = Value (*)(Interpreter& vm, const Value& self, std::vector<Value>& args);

struct Object {
    enum class Kind : std::uint8_t { Plain, Array, Function, Native, Clip, Date };
    Kind kind = Kind::Plain;
    Object* prototype = nullptr;
    std::unordered_map<std::string, Value> members;  // keys as Interpreter::Key makes them
    std::vector<Value> elements;                     // arrays
    std::shared_ptr<Function> function;              // script functions
    NativeFunction native = nullptr;                 // functions of the player
    std::weak_ptr<TimelineState> clip;               // movie clips
    double time = 0;                                 // dates: milliseconds since 1970 UTC, their number
    bool marked = false;
};

}  // namespace swf::avm1
