/*
 * Converts script values to numbers, strings, booleans and type names, and implements strict
 * equality, loose equality and less-than. Many rules depend on the file version. From version 7,
 * undefined and null become NaN and "undefined", a blank string becomes NaN, and any non-empty
 * string is true. Before that they give 0, "" and a number-based truth. Objects turn into text
 * through ObjectToString, which joins arrays recursively and asks a caller-supplied function for
 * clip paths. Strings are capped at kMaxScriptStringBytes, and going over throws ScriptAbort.
 */
#include "platform/flash/Avm1Convert.h"

#include "platform/flash/SwfLimits.h"

#include <QDateTime>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace swf::avm1 {
namespace {

// Arrays nested deeper than this print as an empty string, so an array that contains itself still
// ends.
constexpr int kMaxJoinNesting = 8;

std::string Join(const Object& array, int version, std::string (*clipPath)(const Object&), int nesting);

std::string ObjectToString(const Object& object, int version, std::string (*clipPath)(const Object&), int nesting)
{
    switch (object.kind) {
    case Object::Kind::Array:
        return nesting < kMaxJoinNesting ? Join(object, version, clipPath, nesting + 1) : std::string();
    case Object::Kind::Function:
    case Object::Kind::Native:
        return "[type Function]";
    case Object::Kind::Clip:
        return clipPath ? clipPath(object) : std::string();
    // The time is taken as milliseconds since the epoch and formatted in local time.
    case Object::Kind::Date:
        return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(object.time))
            .toString(QStringLiteral("ddd MMM d HH:mm:ss yyyy"))
            .toStdString();
    case Object::Kind::Plain:
        break;
    }
    return "[object Object]";
}

// Carries the nesting count through objects, while primitives go to ToString.
std::string ToStringAt(const Value& value, int version, std::string (*clipPath)(const Object&), int nesting)
{
    if (const Object* object = value.AsObject())
        return ObjectToString(*object, version, clipPath, nesting);
    return ToString(value, version, clipPath);
}

// Elements are comma-separated, and undefined or null print as nothing, so [1, undefined, "a"]
// gives "1,,a". The length is checked after each element.
std::string Join(const Object& array, int version, std::string (*clipPath)(const Object&), int nesting)
{
    std::string text;
    for (size_t i = 0; i < array.elements.size(); ++i) {
        if (i > 0)
            text += ',';
        const Value& element = array.elements[i];
        if (!element.IsUndefined() && !element.IsNull())
            text += ToStringAt(element, version, clipPath, nesting);
        if (static_cast<std::int64_t>(text.size()) > kMaxScriptStringBytes)
            throw ScriptAbort{"a string grew beyond the cap"};
    }
    return text;
}

}  // namespace

// Produces a shared immutable string and refuses text over the cap.
StringRef MakeString(std::string text)
{
    if (static_cast<std::int64_t>(text.size()) > kMaxScriptStringBytes)
        throw ScriptAbort{"a string grew beyond the cap"};
    return std::make_shared<const std::string>(std::move(text));
}

std::string NumberToString(double number)
{
    if (std::isnan(number))
        return "NaN";
    if (std::isinf(number))
        return number > 0 ? "Infinity" : "-Infinity";
    // Also catches -0, which compares equal to 0.
    if (number == 0)
        return "0";
    // Whole numbers below 1e15 print without a decimal point. Everything else uses 15 significant
    // digits, so 0.1 gives "0.1" and 1e20 gives "1e+20".
    if (std::abs(number) < 1e15 && number == std::trunc(number))
        return std::to_string(static_cast<std::int64_t>(number));
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.15g", number);
    std::string text = buffer;
    // "1e-07" is written "1e-7" by the language.
    const size_t exponent = text.find('e');
    if (exponent != std::string::npos) {
        // Starts after the exponent sign and removes leading zeros while at least one digit
        // remains.
        size_t digits = exponent + 2;
        while (digits + 1 < text.size() && text[digits] == '0')
            text.erase(digits, 1);
    }
    return text;
}

double StringToNumber(const std::string& text, int version)
{
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    if (begin == end)
        return version >= 7 ? NAN : 0;
    const std::string trimmed = text.substr(begin, end - begin);
    // A "0x" prefix is read as hexadecimal, and anything left after the digits gives NaN: "0x1A"
    // is 26. A bare "0x" fails the character check below and gives NaN.
    if (trimmed.size() > 2 && trimmed[0] == '0' && (trimmed[1] == 'x' || trimmed[1] == 'X')) {
        char* stop = nullptr;
        const long long value = std::strtoll(trimmed.c_str() + 2, &stop, 16);
        return *stop == '\0' ? static_cast<double>(value) : NAN;
    }
    if (trimmed == "Infinity" || trimmed == "+Infinity")
        return INFINITY;
    if (trimmed == "-Infinity")
        return -INFINITY;
    // strtod also reads "inf", "nan" and hexadecimal floats, which the language does not.
    for (char c : trimmed)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != 'e' && c != 'E' && c != '+' && c != '-')
            return NAN;
    char* stop = nullptr;
    const double value = std::strtod(trimmed.c_str(), &stop);
    // strtod must consume the whole text, so "1.2.3" or "1e" gives NaN.
    return *stop == '\0' ? value : NAN;
}

int ClampToInt(double number)
{
    // NaN becomes 0. Other values are clamped to plus or minus 1e9 and truncated, so infinities
    // give plus or minus 1e9.
    return std::isnan(number) ? 0 : static_cast<int>(std::clamp(number, -1e9, 1e9));
}

std::int32_t ToInt32(double number)
{
    if (!std::isfinite(number))
        return 0;
    // Truncates, then wraps modulo 2^32: 4294967297 gives 1, 2147483648 gives -2147483648, and -1
    // stays -1.
    const double wrapped = std::fmod(std::trunc(number), 4294967296.0);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(wrapped)));
}

double ToNumber(const Value& value, int version)
{
    if (value.IsNumber())
        return value.AsNumber();
    if (value.IsBoolean())
        return value.AsBoolean() ? 1 : 0;
    if (value.IsString())
        return StringToNumber(value.AsString(), version);
    if (value.IsUndefined() || value.IsNull())
        return version >= 7 ? NAN : 0;
    // Every primitive kind has returned above, so this is an object. Only a Date has a numeric
    // value, its time.
    const Object* object = value.AsObject();
    return object->kind == Object::Kind::Date ? object->time : NAN;
}

bool ToBoolean(const Value& value, int version)
{
    if (value.IsBoolean())
        return value.AsBoolean();
    if (value.IsNumber())
        return value.AsNumber() != 0 && !std::isnan(value.AsNumber());
    if (value.IsString()) {
        // Before version 7 a string's truth comes from its number: "abc" and "0" are false, "1" is
        // true.
        if (version >= 7)
            return !value.AsString().empty();
        const double number = StringToNumber(value.AsString(), version);
        return number != 0 && !std::isnan(number);
    }
    return value.AsObject() != nullptr;
}

std::string ToString(const Value& value, int version, std::string (*clipPath)(const Object&))
{
    if (value.IsString())
        return value.AsString();
    if (value.IsNumber())
        return NumberToString(value.AsNumber());
    if (value.IsBoolean())
        return value.AsBoolean() ? "true" : "false";
    if (value.IsNull())
        return "null";
    if (value.IsUndefined())
        return version >= 7 ? "undefined" : "";
    // Starts the nesting count for arrays at zero.
    return ObjectToString(*value.AsObject(), version, clipPath, 0);
}

const char* TypeOf(const Value& value)
{
    if (value.IsNumber())
        return "number";
    if (value.IsBoolean())
        return "boolean";
    if (value.IsString())
        return "string";
    if (value.IsNull())
        return "null";
    if (value.IsUndefined())
        return "undefined";
    // Every primitive kind has returned above. Native functions also report "function".
    switch (value.AsObject()->kind) {
    case Object::Kind::Function:
    case Object::Kind::Native:
        return "function";
    case Object::Kind::Clip:
        return "movieclip";
    default:
        return "object";
    }
}

bool StrictEquals(const Value& a, const Value& b)
{
    // Values of different kinds are never equal. NaN is unequal to itself because the doubles are
    // compared.
    if (a.IsNumber() && b.IsNumber())
        return a.AsNumber() == b.AsNumber();
    if (a.IsString() && b.IsString())
        return a.AsString() == b.AsString();
    if (a.IsBoolean() && b.IsBoolean())
        return a.AsBoolean() == b.AsBoolean();
    if (a.IsUndefined() || a.IsNull())
        return a.IsUndefined() ? b.IsUndefined() : b.IsNull();
    // Objects are equal only when they are the same object.
    return a.AsObject() && a.AsObject() == b.AsObject();
}

bool LooseEquals(const Value& a, const Value& b, int version)
{
    // undefined and null equal each other and nothing else.
    const bool aNothing = a.IsUndefined() || a.IsNull();
    const bool bNothing = b.IsUndefined() || b.IsNull();
    if (aNothing || bNothing)
        return aNothing && bNothing;
    if (a.AsObject() || b.AsObject()) {
        if (a.AsObject() && b.AsObject())
            return a.AsObject() == b.AsObject();
        // An object against a primitive compares by its string form.
        const Value& primitive = a.AsObject() ? b : a;
        const Value& object = a.AsObject() ? a : b;
        if (primitive.IsString())
            return ToString(object, version) == primitive.AsString();
        // An object against a number or boolean is always unequal.
        return false;
    }
    if (a.IsString() && b.IsString())
        return a.AsString() == b.AsString();
    // Remaining mixed primitives compare as numbers, so "1" == true is 1 == 1.
    return ToNumber(a, version) == ToNumber(b, version);
}

Value LessThan(const Value& a, const Value& b, int version)
{
    // Two strings compare by character codes, so "10" < "9" is true.
    if (a.IsString() && b.IsString())
        return a.AsString() < b.AsString();
    const double x = ToNumber(a, version), y = ToNumber(b, version);
    if (std::isnan(x) || std::isnan(y))
        return Value();
    return x < y;
}

}  // namespace swf::avm1
