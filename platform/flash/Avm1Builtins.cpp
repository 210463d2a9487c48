// The functions and objects the player gives scripts: the global functions, Math, the
// methods of arrays, strings and movie clips. getURL-like functions are absent on purpose.
#include "platform/flash/Avm1Convert.h"
#include "platform/flash/Avm1Frame.h"
#include "platform/flash/Avm1Interpreter.h"
#include "platform/flash/SwfLimits.h"
#include "platform/flash/SwfPlayer.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace swf::avm1 {

// Declared here so that InstallBuiltins can add the Date global after Math and before MovieClip.
void InstallDate(Interpreter& vm, Object* global);

namespace {

using Args = std::vector<Value>;

// An index past the end gives a default Value instead of reading outside the vector, so each
// native can read any position whatever number of arguments the script passed.
Value Arg(const Args& args, size_t index)
{
    return index < args.size() ? args[index] : Value();
}

// What an absent argument converts to is whatever ToNumber gives for a default Value.
double NumberArg(Interpreter& vm, const Args& args, size_t index)
{
    return vm.ToNumber(Arg(args, index));
}

// An index argument as the string and array methods take it: negative counts from the end
// where `fromEnd`, clamped to 0..size.
std::int64_t IndexArg(Interpreter& vm, const Args& args, size_t index, std::int64_t size, std::int64_t fallback,
                      bool fromEnd)
{
    // An absent or undefined argument returns `fallback` as it is, without the NaN, negative or
    // clamping steps below.
    if (index >= args.size() || args[index].IsUndefined())
        return fallback;
    double value = vm.ToNumber(args[index]);
    // NaN counts as 0, so for example slice("x") starts at index 0.
    if (std::isnan(value))
        value = 0;
    value = std::trunc(value);
    // With size 5: -2 becomes 3 and -7 becomes -2, which the clamp then raises to 0. Without
    // `fromEnd`, -2 clamps straight to 0.
    if (value < 0 && fromEnd)
        value += static_cast<double>(size);
    // Clamping while still a double keeps huge values and infinities inside the int64 range before
    // the cast. For example, 9 with size 5 gives 5.
    return static_cast<std::int64_t>(std::clamp(value, 0.0, static_cast<double>(size)));
}

// Gives null for non-objects and for non-array objects. Every array method then returns undefined
// (or self) without acting.
Object* ArrayOf(const Value& self)
{
    Object* object = self.AsObject();
    return object && object->kind == Object::Kind::Array ? object : nullptr;
}

std::string StringOf(Interpreter& vm, const Value& self)
{
    return vm.ToString(self);
}

// Wraps the native in a function object from the interpreter and stores it as a named member of
// `owner`.
void Define(Interpreter& vm, Object* owner, const char* name, NativeFunction function)
{
    vm.SetMember(owner, name, vm.NewNative(function));
}

// The function pointer is a template argument, so each Math function gets its own native with the
// one-argument signature.
template <double (*F)(double)>
Value MathUnary(Interpreter& vm, const Value&, Args& args)
{
    return F(NumberArg(vm, args, 0));
}

// Global functions.

Value GetTimer(Interpreter& vm, const Value&, Args&)
{
    // Converted to double because script numbers are doubles.
    return static_cast<double>(vm.Milliseconds());
}

Value NumberFunction(Interpreter& vm, const Value&, Args& args)
{
    // With no arguments Number() gives 0, rather than whatever ToNumber makes of undefined.
    return args.empty() ? 0.0 : vm.ToNumber(args[0]);
}

Value StringFunction(Interpreter& vm, const Value&, Args& args)
{
    // With no arguments String() gives the empty string.
    return vm.NewString(args.empty() ? std::string() : vm.ToString(args[0]));
}

Value BooleanFunction(Interpreter& vm, const Value&, Args& args)
{
    // With no arguments Boolean() gives false.
    return !args.empty() && vm.ToBoolean(args[0]);
}

Value ParseInt(Interpreter& vm, const Value&, Args& args)
{
    std::string text = vm.ToString(Arg(args, 0));
    const double radixArg = NumberArg(vm, args, 1);
    // The radix counts only when a second argument exists. An explicit 0, 1 or anything above 36
    // gives NaN below.
    int radix = args.size() > 1 ? ClampToInt(radixArg) : 10;
    size_t at = text.find_first_not_of(" \t\r\n");
    if (at == std::string::npos)
        return NAN;
    bool negative = false;
    if (text[at] == '-' || text[at] == '+')
        negative = text[at++] == '-';
    // Only a lowercase "0x" prefix switches to base 16, and only with no radix or radix 16.
    // parseInt("0x1F") reads "1F" as 31, while parseInt("0x1F", 10) stops at the 'x' and gives 0.
    if ((args.size() < 2 || radix == 16) && text.compare(at, 2, "0x") == 0) {
        radix = 16;
        at += 2;
    }
    if (radix < 2 || radix > 36)
        return NAN;
    double value = 0;
    bool any = false;
    for (; at < text.size(); ++at) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[at])));
        // Characters that are neither digits nor letters map to 99, which is never below a radix
        // of at most 36, so they end the scan.
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'z' ? c - 'a' + 10 : 99;
        if (digit >= radix)
            break;
        // Accumulates in a double, so a long digit string loses precision instead of overflowing.
        value = value * radix + digit;
        any = true;
    }
    // NaN when no digit was read, as in "-" or "zz" in base 10. Trailing garbage after digits is
    // ignored: "12px" gives 12.
    return any ? (negative ? -value : value) : NAN;
}

Value ParseFloat(Interpreter& vm, const Value&, Args& args)
{
    const std::string text = vm.ToString(Arg(args, 0));
    const size_t at = text.find_first_not_of(" \t\r\n");
    // Empty or all-whitespace text gives NaN.
    if (at == std::string::npos)
        return NAN;
    // The longest prefix that reads as a decimal number.
    size_t end = at;
    // The scan accepts a leading sign, then digits, dots, e/E, and a sign only directly after e/E.
    // That is a superset of valid numbers, such as "1.2.3" or "12e".
    if (end < text.size() && (text[end] == '+' || text[end] == '-'))
        ++end;
    while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.' ||
                                 text[end] == 'e' || text[end] == 'E' ||
                                 ((text[end] == '-' || text[end] == '+') && (text[end - 1] == 'e' || text[end - 1] == 'E'))))
        ++end;
    // Tries the scanned prefix, then shorter ones one character at a time, and returns the first
    // one StringToNumber does not give NaN for. With " 3.5e+2px" the scan stops at 'p' and the
    // first try is "3.5e+2".
    for (size_t length = end - at; length > 0; --length) {
        const double value = StringToNumber(text.substr(at, length), 7);
        if (!std::isnan(value))
            return value;
    }
    return NAN;
}

Value IsNaN(Interpreter& vm, const Value&, Args& args)
{
    return std::isnan(NumberArg(vm, args, 0));
}

Value IsFinite(Interpreter& vm, const Value&, Args& args)
{
    return std::isfinite(NumberArg(vm, args, 0));
}

// Serves trace, getURL, loadMovie and loadVariables, so scripts that call them carry on and get
// undefined.
Value Ignore(Interpreter&, const Value&, Args&)
{
    return Value();
}

Value SetInterval(Interpreter& vm, const Value&, Args& args)
{
    // setInterval(function, ms, args...) or setInterval(object, "method", ms, args...).
    const Object* first = Arg(args, 0).AsObject();
    // A function value (script or native) selects the setInterval(function, ms, ...) form.
    // Anything else is read as setInterval(object, "method", ms, ...).
    const bool isFunction = first && (first->kind == Object::Kind::Function || first->kind == Object::Kind::Native);
    const size_t periodAt = isFunction ? 1 : 2;
    const Value self = isFunction ? Value() : Arg(args, 0);
    // In the object form, the method is looked up by name once, here. That value and the object as
    // `this` are what the timer receives.
    const Value function = isFunction ? Arg(args, 0) : vm.GetMember(self, vm.ToString(Arg(args, 1)));
    // The extra arguments after the period. setInterval(f, 100, a, b) passes [a, b].
    // setInterval(obj, "tick", 50, x) passes [x]. The min keeps the start iterator in range when
    // fewer arguments were given.
    const Args rest(args.begin() + static_cast<std::ptrdiff_t>(std::min(args.size(), periodAt + 1)), args.end());
    const int id = vm.SetInterval(function, self, rest, NumberArg(vm, args, periodAt));
    // An id of 0 or below from the interpreter is reported to the script as undefined.
    return id > 0 ? Value(static_cast<double>(id)) : Value();
}

Value ClearInterval(Interpreter& vm, const Value&, Args& args)
{
    vm.ClearInterval(ClampToInt(NumberArg(vm, args, 0)));
    return Value();
}

// Ignores its arguments. It also serves as the MovieClip constructor below.
Value ObjectConstructor(Interpreter& vm, const Value&, Args&)
{
    return vm.NewObject();
}

Value ArrayConstructor(Interpreter& vm, const Value&, Args& args)
{
    // Only a single numeric argument sets a length. new Array("3") is a one-element array holding
    // "3", and new Array(3, 4) holds 3 and 4.
    if (args.size() == 1 && args[0].IsNumber()) {
        Object* array = vm.NewArray();
        const double length = args[0].AsNumber();
        // Negative lengths become 0.
        vm.Resize(*array, std::max(0, ClampToInt(length)));
        return array;
    }
    return vm.NewArray(args);
}

// Math.

Value MathRandom(Interpreter& vm, const Value&, Args&)
{
    return vm.Random();
}

Value MathRound(Interpreter& vm, const Value&, Args& args)
{
    // Adds 0.5 and floors, so halves round upward: 2.5 gives 3 and -2.5 gives -2.
    return std::floor(NumberArg(vm, args, 0) + 0.5);
}

// Math.min and Math.max: the extreme of the arguments, NaN when any is not a number.
template <typename Pick>
Value Extreme(Interpreter& vm, Args& args, double start, Pick pick)
{
    // The start value is the identity of `pick`. So Math.min() with no arguments gives Infinity
    // and Math.max() gives -Infinity.
    double result = start;
    for (const Value& arg : args) {
        const double value = vm.ToNumber(arg);
        // Returns at the first NaN, without converting the remaining arguments.
        if (std::isnan(value))
            return NAN;
        result = pick(result, value);
    }
    return result;
}

Value MathMin(Interpreter& vm, const Value&, Args& args)
{
    return Extreme(vm, args, INFINITY, [](double a, double b) { return std::min(a, b); });
}

Value MathMax(Interpreter& vm, const Value&, Args& args)
{
    return Extreme(vm, args, -INFINITY, [](double a, double b) { return std::max(a, b); });
}

Value MathAtan2(Interpreter& vm, const Value&, Args& args)
{
    return std::atan2(NumberArg(vm, args, 0), NumberArg(vm, args, 1));
}

Value MathPow(Interpreter& vm, const Value&, Args& args)
{
    return std::pow(NumberArg(vm, args, 0), NumberArg(vm, args, 1));
}

// Plain wrappers are needed because the std math functions are overloaded and their addresses
// cannot be passed as the template's double(double) pointer.
double Abs(double x) { return std::abs(x); }
double Floor(double x) { return std::floor(x); }
double Ceil(double x) { return std::ceil(x); }
double Sin(double x) { return std::sin(x); }
double Cos(double x) { return std::cos(x); }
double Tan(double x) { return std::tan(x); }
double Asin(double x) { return std::asin(x); }
double Acos(double x) { return std::acos(x); }
double Atan(double x) { return std::atan(x); }
double Sqrt(double x) { return std::sqrt(x); }
double Exp(double x) { return std::exp(x); }
double Log(double x) { return std::log(x); }

// Arrays.

Value ArrayPush(Interpreter& vm, const Value& self, Args& args)
{
    Object* array = ArrayOf(self);
    if (!array)
        return Value();
    const size_t at = array->elements.size();
    // Grows through vm.Resize first, then overwrites the new tail slots with the arguments in
    // order. It returns the new length.
    vm.Resize(*array, static_cast<std::int64_t>(at + args.size()));
    std::copy(args.begin(), args.end(), array->elements.begin() + static_cast<std::ptrdiff_t>(at));
    return static_cast<double>(array->elements.size());
}

Value ArrayPop(Interpreter&, const Value& self, Args&)
{
    Object* array = ArrayOf(self);
    // An empty array gives undefined and stays unchanged. The same holds for shift.
    if (!array || array->elements.empty())
        return Value();
    Value last = array->elements.back();
    array->elements.pop_back();
    return last;
}

Value ArrayShift(Interpreter&, const Value& self, Args&)
{
    Object* array = ArrayOf(self);
    if (!array || array->elements.empty())
        return Value();
    Value first = array->elements.front();
    // Erasing the front moves every remaining element down one place.
    array->elements.erase(array->elements.begin());
    return first;
}

Value ArrayUnshift(Interpreter& vm, const Value& self, Args& args)
{
    Object* array = ArrayOf(self);
    if (!array)
        return Value();
    vm.Resize(*array, static_cast<std::int64_t>(array->elements.size() + args.size()));
    // Rotating right through reverse iterators moves the slots Resize added at the end to the
    // front. [a,b,c].unshift(x,y) goes [a,b,c,_,_] to [_,_,a,b,c], and the copy then makes
    // [x,y,a,b,c]. The return is 5.
    std::rotate(array->elements.rbegin(), array->elements.rbegin() + static_cast<std::ptrdiff_t>(args.size()),
                array->elements.rend());
    std::copy(args.begin(), args.end(), array->elements.begin());
    return static_cast<double>(array->elements.size());
}

Value ArrayJoin(Interpreter& vm, const Value& self, Args& args)
{
    Object* array = ArrayOf(self);
    if (!array)
        return Value();
    // The separator is "," when absent or undefined.
    const std::string separator = args.empty() || args[0].IsUndefined() ? std::string(",") : vm.ToString(args[0]);
    std::string text;
    for (size_t i = 0; i < array->elements.size(); ++i) {
        if (i > 0)
            text += separator;
        const Value& element = array->elements[i];
        // Undefined and null elements add nothing between their separators: [1,null,3] joins to
        // "1,,3".
        if (!element.IsUndefined() && !element.IsNull())
            text += vm.ToString(element);
        // The cap is checked after each element, so an oversized result aborts the script before
        // more text is appended.
        if (static_cast<std::int64_t>(text.size()) > kMaxScriptStringBytes)
            throw ScriptAbort{"a string grew beyond the cap"};
    }
    return vm.NewString(std::move(text));
}

Value ArrayReverse(Interpreter&, const Value& self, Args&)
{
    Object* array = ArrayOf(self);
    // Reverses in place and returns the same array, not a copy.
    if (array)
        std::reverse(array->elements.begin(), array->elements.end());
    return self;
}

Value ArraySlice(Interpreter& vm, const Value& self, Args& args)
{
    Object* array = ArrayOf(self);
    if (!array)
        return Value();
    const auto size = static_cast<std::int64_t>(array->elements.size());
    const std::int64_t from = IndexArg(vm, args, 0, size, 0, true);
    const std::int64_t to = IndexArg(vm, args, 1, size, size, true);
    std::vector<Value> part;
    // With size 5, slice(-2) copies indices 3 and 4, while slice(3,1) gives an empty array because
    // `to` is not past `from`.
    if (to > from)
        part.assign(array->elements.begin() + from, array->elements.begin() + to);
    return vm.NewArray(std::move(part));
}

Value ArraySplice(Interpreter& vm, const Value& self, Args& args)
{
    Object* array = ArrayOf(self);
    // With no arguments, splice returns undefined rather than an empty array and changes nothing.
    if (!array || args.empty())
        return Value();
    const auto size = static_cast<std::int64_t>(array->elements.size());
    const std::int64_t from = IndexArg(vm, args, 0, size, 0, true);
    // The count does not count from the end, so a negative count removes nothing. An absent count
    // removes everything from `from`. The count is capped at what remains: with size 5,
    // splice(1,10) removes 4.
    const std::int64_t count = std::min(size - from, IndexArg(vm, args, 1, size, size - from, false));
    std::vector<Value> removed(array->elements.begin() + from, array->elements.begin() + from + count);
    array->elements.erase(array->elements.begin() + from, array->elements.begin() + from + count);
    if (args.size() > 2) {
        // Resizes to the final length only so Resize can check the room. It then shrinks back and
        // inserts the new items at `from`. [a,b,c,d].splice(1,2,x,y,z) leaves [a,x,y,z,d] and
        // returns [b,c].
        vm.Resize(*array, static_cast<std::int64_t>(array->elements.size() + args.size() - 2));
        array->elements.resize(array->elements.size() - (args.size() - 2));  // room checked, now insert
        array->elements.insert(array->elements.begin() + from, args.begin() + 2, args.end());
    }
    return vm.NewArray(std::move(removed));
}

Value ArrayConcat(Interpreter& vm, const Value& self, Args& args)
{
    Object* array = ArrayOf(self);
    if (!array)
        return Value();
    // Works on a copy, so the array the method is called on is unchanged.
    std::vector<Value> joined = array->elements;
    for (const Value& arg : args) {
        // Array arguments are flattened one level, and any other value is appended as a single
        // element.
        if (const Object* other = ArrayOf(arg))
            joined.insert(joined.end(), other->elements.begin(), other->elements.end());
        else
            joined.push_back(arg);
        // The cap is checked after each argument, before the next one is added.
        if (static_cast<std::int64_t>(joined.size()) > kMaxScriptArrayLength)
            throw ScriptAbort{"an array grew beyond the cap"};
    }
    return vm.NewArray(std::move(joined));
}

// A stable merge sort that stays inside the array whatever `before` answers: a script's
// compare function may contradict itself from one call to the next.
template <typename Before>
void MergeSort(std::vector<Value>& values, Before before)
{
    // A bottom-up merge. Each pass writes every position of `merged` exactly once from `values`,
    // so the result is always a permutation of the input, whatever the comparisons return.
    std::vector<Value> merged(values.size());
    // Runs of width 1, 2, 4 and so on: 5 elements take 3 passes, and 0 or 1 elements take none.
    for (size_t width = 1; width < values.size(); width *= 2) {
        for (size_t left = 0; left < values.size(); left += 2 * width) {
            const size_t middle = std::min(left + width, values.size());
            const size_t right = std::min(left + 2 * width, values.size());
            size_t i = left, j = middle, out = left;
            while (i < middle && j < right)
                merged[out++] = before(values[j], values[i]) ? values[j++] : values[i++];
            while (i < middle)
                merged[out++] = values[i++];
            while (j < right)
                merged[out++] = values[j++];
        }
        // After the swap, `values` holds this pass's result and `merged` holds stale data, which
        // the next pass fully overwrites.
        values.swap(merged);
    }
}

Value ArraySort(Interpreter& vm, const Value& self, Args& args)
{
    // Sorts by a compare function when one is given (a negative answer puts its first
    // argument first), else by string form, or by number with the NUMERIC option (16);
    // DESCENDING (2) reverses.
    Object* array = ArrayOf(self);
    if (!array)
        return Value();
    // sort(16) takes its single numeric argument as the options. Otherwise the options come from
    // the second argument, as in sort(compare, 2).
    const Value optionsArg = args.size() == 1 && args[0].IsNumber() ? args[0] : Arg(args, 1);
    const int options = optionsArg.IsNumber() ? ClampToInt(optionsArg.AsNumber()) : 0;
    const Object* compare = Arg(args, 0).AsObject();
    if (compare && (compare->kind == Object::Kind::Function || compare->kind == Object::Kind::Native)) {
        // Sorted apart from the array, which the function may change meanwhile; a
        // function stopped by a cap leaves the array as it was.
        std::vector<Value> values = array->elements;
        MergeSort(values, [&](const Value& a, const Value& b) {
            std::vector<Value> pair{a, b};
            return vm.ToNumber(vm.Call(args[0], Value(), pair)) < 0;
        });
        array->elements = std::move(values);
    } else if (options & 16) {
        std::stable_sort(array->elements.begin(), array->elements.end(), [&](const Value& a, const Value& b) {
            const double x = vm.ToNumber(a), y = vm.ToNumber(b);
            // NaN values order after every number. Two NaNs compare as equal, so they keep their
            // relative order.
            return !std::isnan(x) && (std::isnan(y) || x < y);
        });
    } else {
        // Each element's string form is computed once, not once per comparison.
        std::vector<std::pair<std::string, Value>> keyed;
        for (const Value& element : array->elements)
            keyed.emplace_back(vm.ToString(element), element);
        // std::string ordering is byte-wise, so "B" sorts before "a" and "10" before "9".
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < keyed.size(); ++i)
            array->elements[i] = keyed[i].second;
    }
    // DESCENDING applies after any of the three branches, including a compare-function sort. Equal
    // elements also end up in reverse order.
    if (options & 2)
        std::reverse(array->elements.begin(), array->elements.end());
    return self;
}

Value ToStringMethod(Interpreter& vm, const Value& self, Args&)
{
    // Shared by the Object and String prototypes.
    return vm.NewString(vm.ToString(self));
}

Value HasOwnProperty(Interpreter& vm, const Value& self, Args& args)
{
    const Object* object = self.AsObject();
    // Checks only this object's own members map, under the key the interpreter makes from the
    // argument's string form. A non-object `this` gives false.
    return object && object->members.contains(vm.Key(vm.ToString(Arg(args, 0))));
}

// Strings.

Value CharAt(Interpreter& vm, const Value& self, Args& args)
{
    // The string methods index the bytes of the std::string form of `this`.
    const std::string text = StringOf(vm, self);
    const double index = NumberArg(vm, args, 0);
    // Written as a negated range test so that a NaN index also falls outside. A fractional index
    // such as 1.7 truncates to 1 in the cast.
    if (!(index >= 0 && index < static_cast<double>(text.size())))
        return vm.NewString({});
    return vm.NewString(std::string(1, text[static_cast<size_t>(index)]));
}

Value CharCodeAt(Interpreter& vm, const Value& self, Args& args)
{
    const std::string text = StringOf(vm, self);
    const double index = NumberArg(vm, args, 0);
    if (!(index >= 0 && index < static_cast<double>(text.size())))
        return NAN;
    // Gives the byte value, 0 to 255.
    return static_cast<double>(static_cast<std::uint8_t>(text[static_cast<size_t>(index)]));
}

Value Substr(Interpreter& vm, const Value& self, Args& args)
{
    const std::string text = StringOf(vm, self);
    const auto size = static_cast<std::int64_t>(text.size());
    const std::int64_t from = IndexArg(vm, args, 0, size, 0, true);
    // The count is clamped to 0..size, and std::string::substr trims it to what remains.
    // "hello".substr(-3, 2) starts at 2 and gives "ll".
    const std::int64_t count = IndexArg(vm, args, 1, size, size, false);
    return vm.NewString(text.substr(static_cast<size_t>(from), static_cast<size_t>(count)));
}

Value Substring(Interpreter& vm, const Value& self, Args& args)
{
    const std::string text = StringOf(vm, self);
    const auto size = static_cast<std::int64_t>(text.size());
    std::int64_t from = IndexArg(vm, args, 0, size, 0, false);
    std::int64_t to = IndexArg(vm, args, 1, size, size, false);
    // Negative indices clamp to 0, and reversed bounds are swapped: "hello".substring(4, 1) gives
    // "ell".
    if (from > to)
        std::swap(from, to);
    return vm.NewString(text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
}

Value Slice(Interpreter& vm, const Value& self, Args& args)
{
    const std::string text = StringOf(vm, self);
    const auto size = static_cast<std::int64_t>(text.size());
    const std::int64_t from = IndexArg(vm, args, 0, size, 0, true);
    const std::int64_t to = IndexArg(vm, args, 1, size, size, true);
    // Negatives count from the end and there is no swap: "hello".slice(-3, -1) gives "ll", while
    // slice(3, 1) gives "".
    return vm.NewString(to > from ? text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)) : std::string());
}

Value IndexOf(Interpreter& vm, const Value& self, Args& args)
{
    const std::string text = StringOf(vm, self);
    // The start position is clamped to 0..size and never counts from the end.
    const size_t from = static_cast<size_t>(IndexArg(vm, args, 1, static_cast<std::int64_t>(text.size()), 0, false));
    const size_t found = text.find(vm.ToString(Arg(args, 0)), from);
    return found == std::string::npos ? -1.0 : static_cast<double>(found);
}

Value LastIndexOf(Interpreter& vm, const Value& self, Args& args)
{
    const std::string text = StringOf(vm, self);
    // Any second argument is ignored. The search always covers the whole string from the end.
    const size_t found = text.rfind(vm.ToString(Arg(args, 0)));
    return found == std::string::npos ? -1.0 : static_cast<double>(found);
}

Value ToUpperCase(Interpreter& vm, const Value& self, Args&)
{
    // Going through QString reads the bytes as UTF-8, so case mapping covers non-ASCII letters.
    // The result can differ in byte length.
    return vm.NewString(QString::fromStdString(StringOf(vm, self)).toUpper().toStdString());
}

Value ToLowerCase(Interpreter& vm, const Value& self, Args&)
{
    return vm.NewString(QString::fromStdString(StringOf(vm, self)).toLower().toStdString());
}

Value Split(Interpreter& vm, const Value& self, Args& args)
{
    const std::string text = StringOf(vm, self);
    std::vector<Value> parts;
    // Without a separator, the result is a one-element array holding the whole string.
    if (args.empty() || args[0].IsUndefined()) {
        parts.push_back(vm.NewString(text));
        return vm.NewArray(std::move(parts));
    }
    const std::string separator = vm.ToString(args[0]);
    auto add = [&](std::string part) {
        // Checked before each push, so the array never exceeds the cap.
        if (static_cast<int>(parts.size()) >= kMaxScriptArrayLength)
            throw ScriptAbort{"an array grew beyond the cap"};
        parts.push_back(vm.NewString(std::move(part)));
    };
    if (separator.empty()) {
        // An empty separator splits into one string per byte.
        for (char c : text)
            add(std::string(1, c));
    } else {
        size_t at = 0;
        for (size_t found; (found = text.find(separator, at)) != std::string::npos; at = found + separator.size())
            add(text.substr(at, found - at));
        // The text after the last separator is always added. So "a,,b" gives ["a","","b"], "a,"
        // ends with "", and an empty string gives [""].
        add(text.substr(at));
    }
    return vm.NewArray(std::move(parts));
}

Value StringConcat(Interpreter& vm, const Value& self, Args& args)
{
    std::string text = StringOf(vm, self);
    for (const Value& arg : args) {
        text += vm.ToString(arg);
        // Checked after each argument, so a long concat aborts as soon as it passes the cap.
        if (static_cast<std::int64_t>(text.size()) > kMaxScriptStringBytes)
            throw ScriptAbort{"a string grew beyond the cap"};
    }
    return vm.NewString(std::move(text));
}

Value FromCharCode(Interpreter& vm, const Value&, Args& args)
{
    QString text;
    for (const Value& arg : args)
        text += QChar(ClampToInt(vm.ToNumber(arg)) & 0xffff);
    // Converting to UTF-8 makes codes above 127 into several bytes, which charCodeAt then reads
    // one byte at a time.
    return vm.NewString(text.toStdString());
}

// Movie clips.

std::shared_ptr<TimelineState> ClipOfSelf(Interpreter& vm, const Value& self)
{
    // When this yields null, each clip method below returns undefined (or does nothing) without
    // acting.
    return vm.ClipOf(self, nullptr);
}

Value ClipPlay(Interpreter& vm, const Value& self, Args&)
{
    // Only sets the playing flag. No frame is changed here.
    if (const auto clip = ClipOfSelf(vm, self))
        clip->playing = true;
    return Value();
}

Value ClipStop(Interpreter& vm, const Value& self, Args&)
{
    if (const auto clip = ClipOfSelf(vm, self))
        clip->playing = false;
    return Value();
}

template <bool Play>
Value ClipGoto(Interpreter& vm, const Value& self, Args& args)
{
    // The target (a number or a label) is passed through unconverted. `Play` chooses between
    // gotoAndPlay and gotoAndStop.
    if (const auto clip = ClipOfSelf(vm, self))
        vm.GotoFrameOrLabel(clip, Arg(args, 0), Play);
    return Value();
}

template <int Step>
Value ClipStep(Interpreter& vm, const Value& self, Args&)
{
    if (const auto clip = ClipOfSelf(vm, self))
        vm.GotoFrameOrLabel(clip, clip->frame + 1 + Step, false);
    return Value();
}

Value ClipDuplicate(Interpreter& vm, const Value& self, Args& args)
{
    const auto clip = ClipOfSelf(vm, self);
    const double depth = NumberArg(vm, args, 1);
    // A NaN or infinite depth returns undefined without duplicating.
    if (!clip || !std::isfinite(depth))
        return Value();
    const auto copy = vm.Host().DuplicateClip(clip, QByteArray::fromStdString(vm.ToString(Arg(args, 0))),
                                              ClampToInt(std::clamp(depth, -1e6, 1e6)) + kScriptDepthBase);
    return copy ? Value(vm.ClipObject(copy)) : Value();
}

Value ClipAttach(Interpreter& vm, const Value& self, Args& args)
{
    const auto clip = ClipOfSelf(vm, self);
    const double depth = NumberArg(vm, args, 2);
    if (!clip || !std::isfinite(depth))
        return Value();
    // The first two arguments go to the host as byte strings, in order. The depth is the third
    // argument and is mapped as in duplicateMovieClip.
    const auto attached = vm.Host().AttachClip(clip, QByteArray::fromStdString(vm.ToString(Arg(args, 0))),
                                               QByteArray::fromStdString(vm.ToString(Arg(args, 1))),
                                               ClampToInt(std::clamp(depth, -1e6, 1e6)) + kScriptDepthBase);
    return attached ? Value(vm.ClipObject(attached)) : Value();
}

Value ClipRemove(Interpreter& vm, const Value& self, Args&)
{
    if (const auto clip = ClipOfSelf(vm, self))
        vm.Host().RemoveClip(clip);
    return Value();
}

Value ClipDepth(Interpreter& vm, const Value& self, Args&)
{
    const auto clip = ClipOfSelf(vm, self);
    // Undoes the kScriptDepthBase offset: a clip created at script depth 5 reports 5.
    return clip ? Value(static_cast<double>(clip->depth - kScriptDepthBase)) : Value();
}

Value ClipBytes(Interpreter&, const Value&, Args&)
{
    return 1.0;  // the whole movie is loaded before it plays: loaded and total agree
}

}  // namespace

// Fills the given global object and prototypes. Each constructor gets a native function object
// whose "prototype" member is the matching prototype passed in.
void InstallBuiltins(Interpreter& vm, Object* global, Object* objectPrototype, Object* arrayPrototype,
                     Object* stringPrototype, Object* clipPrototype)
{
    Define(vm, global, "getTimer", GetTimer);
    Define(vm, global, "Number", NumberFunction);
    Define(vm, global, "Boolean", BooleanFunction);
    Define(vm, global, "parseInt", ParseInt);
    Define(vm, global, "parseFloat", ParseFloat);
    Define(vm, global, "isNaN", IsNaN);
    Define(vm, global, "isFinite", IsFinite);
    // trace and the URL and loading functions all map to Ignore and return undefined.
    Define(vm, global, "trace", Ignore);
    Define(vm, global, "setInterval", SetInterval);
    Define(vm, global, "clearInterval", ClearInterval);
    Define(vm, global, "getURL", Ignore);
    Define(vm, global, "loadMovie", Ignore);
    Define(vm, global, "loadVariables", Ignore);
    vm.SetMember(global, "NaN", NAN);
    vm.SetMember(global, "Infinity", INFINITY);

    Object* object = vm.NewNative(ObjectConstructor);
    vm.SetMember(object, "prototype", objectPrototype);
    vm.SetMember(global, "Object", object);
    Define(vm, objectPrototype, "toString", ToStringMethod);
    Define(vm, objectPrototype, "hasOwnProperty", HasOwnProperty);

    Object* array = vm.NewNative(ArrayConstructor);
    vm.SetMember(array, "prototype", arrayPrototype);
    // These values are the option bits that ArraySort tests.
    vm.SetMember(array, "NUMERIC", 16);
    vm.SetMember(array, "DESCENDING", 2);
    vm.SetMember(global, "Array", array);
    Define(vm, arrayPrototype, "push", ArrayPush);
    Define(vm, arrayPrototype, "pop", ArrayPop);
    Define(vm, arrayPrototype, "shift", ArrayShift);
    Define(vm, arrayPrototype, "unshift", ArrayUnshift);
    Define(vm, arrayPrototype, "join", ArrayJoin);
    Define(vm, arrayPrototype, "reverse", ArrayReverse);
    Define(vm, arrayPrototype, "slice", ArraySlice);
    Define(vm, arrayPrototype, "splice", ArraySplice);
    Define(vm, arrayPrototype, "concat", ArrayConcat);
    Define(vm, arrayPrototype, "sort", ArraySort);

    // String() itself converts its argument. fromCharCode is a member of the constructor, not of
    // string values.
    Object* string = vm.NewNative(StringFunction);
    vm.SetMember(string, "prototype", stringPrototype);
    Define(vm, string, "fromCharCode", FromCharCode);
    vm.SetMember(global, "String", string);
    Define(vm, stringPrototype, "charAt", CharAt);
    Define(vm, stringPrototype, "charCodeAt", CharCodeAt);
    Define(vm, stringPrototype, "substr", Substr);
    Define(vm, stringPrototype, "substring", Substring);
    Define(vm, stringPrototype, "slice", Slice);
    Define(vm, stringPrototype, "indexOf", IndexOf);
    Define(vm, stringPrototype, "lastIndexOf", LastIndexOf);
    Define(vm, stringPrototype, "toUpperCase", ToUpperCase);
    Define(vm, stringPrototype, "toLowerCase", ToLowerCase);
    Define(vm, stringPrototype, "split", Split);
    Define(vm, stringPrototype, "concat", StringConcat);
    Define(vm, stringPrototype, "toString", ToStringMethod);

    // Math is a plain object, not a callable native.
    Object* math = vm.NewObject();
    vm.SetMember(global, "Math", math);
    Define(vm, math, "abs", MathUnary<Abs>);
    Define(vm, math, "floor", MathUnary<Floor>);
    Define(vm, math, "ceil", MathUnary<Ceil>);
    Define(vm, math, "sin", MathUnary<Sin>);
    Define(vm, math, "cos", MathUnary<Cos>);
    Define(vm, math, "tan", MathUnary<Tan>);
    Define(vm, math, "asin", MathUnary<Asin>);
    Define(vm, math, "acos", MathUnary<Acos>);
    Define(vm, math, "atan", MathUnary<Atan>);
    Define(vm, math, "sqrt", MathUnary<Sqrt>);
    Define(vm, math, "exp", MathUnary<Exp>);
    Define(vm, math, "log", MathUnary<Log>);
    Define(vm, math, "round", MathRound);
    Define(vm, math, "random", MathRandom);
    Define(vm, math, "min", MathMin);
    Define(vm, math, "max", MathMax);
    Define(vm, math, "atan2", MathAtan2);
    Define(vm, math, "pow", MathPow);
    vm.SetMember(math, "PI", std::numbers::pi);
    vm.SetMember(math, "E", std::numbers::e);
    vm.SetMember(math, "SQRT2", std::numbers::sqrt2);
    vm.SetMember(math, "LN2", std::numbers::ln2);
    vm.SetMember(math, "LN10", std::numbers::ln10);

    InstallDate(vm, global);

    // Calling MovieClip returns a new plain object from ObjectConstructor, not a clip.
    Object* clip = vm.NewNative(ObjectConstructor);
    vm.SetMember(clip, "prototype", clipPrototype);
    vm.SetMember(global, "MovieClip", clip);
    Define(vm, clipPrototype, "play", ClipPlay);
    Define(vm, clipPrototype, "stop", ClipStop);
    Define(vm, clipPrototype, "gotoAndPlay", ClipGoto<true>);
    Define(vm, clipPrototype, "gotoAndStop", ClipGoto<false>);
    Define(vm, clipPrototype, "nextFrame", ClipStep<1>);
    Define(vm, clipPrototype, "prevFrame", ClipStep<-1>);
    Define(vm, clipPrototype, "duplicateMovieClip", ClipDuplicate);
    Define(vm, clipPrototype, "attachMovie", ClipAttach);
    Define(vm, clipPrototype, "removeMovieClip", ClipRemove);
    Define(vm, clipPrototype, "getDepth", ClipDepth);
    // Both report 1, so loaded always equals total.
    Define(vm, clipPrototype, "getBytesLoaded", ClipBytes);
    Define(vm, clipPrototype, "getBytesTotal", ClipBytes);
}

}  // namespace swf::avm1
