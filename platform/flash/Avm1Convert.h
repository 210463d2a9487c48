#pragma once
// Type conversions and comparisons of script values, for a movie of file format `version`.
#include "platform/flash/Avm1Value.h"

namespace swf::avm1 {

StringRef MakeString(std::string text);
// A number as the language prints it: integers without a point, at most 15 significant
// digits, "NaN", "Infinity".
std::string NumberToString(double number);
// Leading and trailing white space allowed; "0x" hexadecimal; NaN for anything else.
double StringToNumber(const std::string& text, int version);
// A number as an int for indexes, depths and codes: NaN gives 0, and the value is clamped
// to +-1e9 first, so that no conversion overflows.
int ClampToInt(double number);
// ToInt32 of the language: modulo 2^32, NaN and infinities give 0.
std::int32_t ToInt32(double number);

double ToNumber(const Value& value, int version);
bool ToBoolean(const Value& value, int version);
// Objects print as "[object Object]", arrays joined by commas, functions as
// "[type Function]"; clips print their target path, given by `clipPath`.
std::string ToString(const Value& value, int version, std::string (*clipPath)(const Object&) = nullptr);
const char* TypeOf(const Value& value);

// ==, ===, and < (undefined when either side is NaN).
bool LooseEquals(const Value& a, const Value& b, int version);
bool StrictEquals(const Value& a, const Value& b);
Value LessThan(const Value& a, const Value& b, int version);

}  // namespace swf::avm1
