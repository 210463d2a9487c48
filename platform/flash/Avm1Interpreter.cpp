/*
 * Runs the action bytecode of timeline clips and script functions, and owns the heap of script
 * objects and the interval timers. Run and RunIntervals start work: Execute walks a Frame's bytes,
 * decodes each action header and hands it to Step, while Invoke builds the frame for a script
 * function, with a fresh locals object innermost on its scope chain. Objects are made only through
 * NewObject, which enforces the object cap and charges an estimated byte count; Collect marks
 * everything reachable from the globals, the intervals and the clips, frees the rest and recounts
 * the estimate. Before version 7, Key lowers names so that lookups ignore case. Any ScriptAbort
 * unwinds to Run or RunIntervals, which clear the frame stack and report the reason to the host.
 */
#include "platform/flash/Avm1Interpreter.h"

#include "platform/flash/Avm1Convert.h"
#include "platform/flash/Avm1Frame.h"
#include "platform/flash/SwfLimits.h"
#include "platform/flash/SwfPlayer.h"

#include <QElapsedTimer>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace swf::avm1 {

// Fills the global object and the four prototypes with built-in members; called once from
// InstallGlobals.
void InstallBuiltins(Interpreter& vm, Object* global, Object* objectPrototype, Object* arrayPrototype,
                     Object* stringPrototype, Object* clipPrototype);

namespace {

// Bytes an object, a member and an element are counted as in the heap's estimate.
constexpr std::int64_t kObjectBytes = 128;
constexpr std::int64_t kMemberBytes = 64;
constexpr std::int64_t kElementBytes = 32;

// A function-local static timer, started on its first call. The constructor calls it, so
// Milliseconds counts from the first interpreter created.
QElapsedTimer& Clock()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return clock;
}

// Accepts only 1 to 9 decimal digits, so the largest index, 999999999, fits easily. "007" reads as
// 7, while a sign, a point or a tenth digit makes the name an ordinary member.
bool IsIndex(const std::string& name, std::int64_t& index)
{
    if (name.empty() || name.size() > 9)
        return false;
    index = 0;
    for (char c : name) {
        if (c < '0' || c > '9')
            return false;
        index = index * 10 + (c - '0');
    }
    return true;
}

// Lowers ASCII A to Z only; every other byte, including UTF-8 sequences, is left as it is.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace


Interpreter::Interpreter(ScriptHost& host, int version) : m_host(host), m_version(version)
{
    // The shared clock is started before any script could read it, and the globals exist before
    // any script runs.
    Clock();
    InstallGlobals();
}

Interpreter::~Interpreter() = default;

std::int64_t Interpreter::Milliseconds() const
{
    return Clock().elapsed();
}

// Before version 7, "MyVar" and "myvar" give the same key.
std::string Interpreter::Key(std::string name) const
{
    // Names are case-insensitive before version 7.
    return m_version >= 7 ? name : Lower(std::move(name));
}

// The byte count is added before the check, so an exceeded total stays over the cap until Collect
// recounts it.
void Interpreter::Charge(std::int64_t bytes)
{
    m_heapBytes += bytes;
    if (m_heapBytes > kMaxScriptHeapBytes)
        throw ScriptAbort{"the script heap grew beyond its cap"};
}

// The object cap is checked before any bytes are charged. The prototype is chosen by kind, and
// m_objects keeps ownership, so the returned pointer stays valid until a Collect finds it
// unreachable.
Object* Interpreter::NewObject(Object::Kind kind)
{
    if (static_cast<int>(m_objects.size()) >= kMaxScriptObjects)
        throw ScriptAbort{"more script objects than the cap"};
    Charge(kObjectBytes);
    auto object = std::make_unique<Object>();
    object->kind = kind;
    object->prototype = kind == Object::Kind::Array  ? m_arrayPrototype
                        : kind == Object::Kind::Clip ? m_clipPrototype
                                                     : m_objectPrototype;
    m_objects.push_back(std::move(object));
    return m_objects.back().get();
}

Object* Interpreter::NewArray(std::vector<Value> elements)
{
    // The length is checked before anything is allocated or charged; NewObject then charges the
    // object and this method charges each element.
    if (static_cast<std::int64_t>(elements.size()) > kMaxScriptArrayLength)
        throw ScriptAbort{"an array grew beyond the cap"};
    Object* array = NewObject(Object::Kind::Array);
    Charge(static_cast<std::int64_t>(elements.size()) * kElementBytes);
    array->elements = std::move(elements);
    return array;
}

Object* Interpreter::NewNative(NativeFunction native)
{
    Object* function = NewObject(Object::Kind::Native);
    function->native = native;
    return function;
}

StringRef Interpreter::NewString(std::string text)
{
    Charge(static_cast<std::int64_t>(text.size()));
    return MakeString(std::move(text));
}

// Only growth is charged, for example 32 bytes for each new element. Shrinking refunds nothing
// until Collect recounts.
void Interpreter::Resize(Object& array, std::int64_t length)
{
    if (length < 0 || length > kMaxScriptArrayLength)
        throw ScriptAbort{"an array grew beyond the cap"};
    if (length > static_cast<std::int64_t>(array.elements.size()))
        Charge((length - static_cast<std::int64_t>(array.elements.size())) * kElementBytes);
    array.elements.resize(static_cast<size_t>(length));
}

double Interpreter::ToNumber(const Value& value) const
{
    return avm1::ToNumber(value, m_version);
}

bool Interpreter::ToBoolean(const Value& value) const
{
    return avm1::ToBoolean(value, m_version);
}

std::string Interpreter::ToString(const Value& value) const
{
    // A captureless lambda, so it converts to the plain function pointer ToString takes. A clip
    // whose timeline no longer exists prints an empty path.
    return avm1::ToString(value, m_version, [](const Object& clip) {
        const auto state = clip.clip.lock();
        return state ? TargetPath(*state) : std::string();
    });
}

std::shared_ptr<TimelineState> Interpreter::CurrentTarget() const
{
    return m_frames.empty() ? nullptr : m_frames.back()->target;
}

// Does nothing for a null clip or empty code. Each top-level block starts with an empty constant
// pool and a fresh m_steps budget, while m_tickSteps keeps counting across runs.
void Interpreter::Run(const ActionList& actions, const std::shared_ptr<TimelineState>& clip)
{
    if (!clip || actions.code.isEmpty())
        return;
    Frame frame;
    frame.code = actions.code.constData();
    frame.length = static_cast<int>(actions.code.size());
    frame.target = frame.original = clip;
    frame.pool = std::make_shared<const std::vector<StringRef>>();
    m_steps = 0;
    try {
        // ClipObject is inside the try because it can hit the object or heap caps.
        frame.self = ClipObject(clip);
        Execute(frame);
    } catch (const ScriptAbort& abort) {
        // Execute's pop_back is skipped when a throw unwinds it, so stale frame pointers must be
        // cleared here.
        m_frames.clear();
        m_host.ScriptStopped(QStringLiteral("SWF: a script was stopped: %1").arg(QString::fromStdString(abort.reason)));
    }
}

// Returns 0 when the interval cap is reached or the function is not an object; real ids come from
// m_nextIntervalId. A NaN period clamps to 0 and then rises to kMinScriptIntervalMs. The first
// call falls one period after now.
int Interpreter::SetInterval(const Value& function, const Value& self, std::vector<Value> args, double periodMs)
{
    if (static_cast<int>(m_intervals.size()) >= kMaxScriptIntervals || !function.AsObject())
        return 0;
    Interval interval;
    interval.id = m_nextIntervalId++;
    interval.function = function;
    interval.self = self;
    interval.args = std::move(args);
    interval.period = std::max(kMinScriptIntervalMs, ClampToInt(periodMs));
    interval.next = Milliseconds() + interval.period;
    m_intervals.push_back(std::move(interval));
    return m_intervals.back().id;
}

void Interpreter::ClearInterval(int id)
{
    // An unknown id removes nothing.
    std::erase_if(m_intervals, [id](const Interval& interval) { return interval.id == id; });
}

// Due intervals are copied before any call, so callbacks may add or clear intervals without
// disturbing this loop. A copy still runs in this pass even if an earlier callback cleared it.
// With period 100, next 1000 and now 1350, there is one call and next becomes 1450. Returns
// whether anything ran.
bool Interpreter::RunIntervals()
{
    const std::int64_t now = Milliseconds();
    std::vector<Interval> due;
    for (Interval& interval : m_intervals)
        if (now >= interval.next) {
            interval.next = now + interval.period;  // late calls are not made up
            due.push_back(interval);
        }
    for (Interval& interval : due) {
        // Each callback gets its own step budget and its own abort handling, so one runaway
        // callback does not stop the others.
        m_steps = 0;
        try {
            Call(interval.function, interval.self, interval.args);
        } catch (const ScriptAbort& abort) {
            m_frames.clear();
            m_host.ScriptStopped(QStringLiteral("SWF: a script was stopped: %1").arg(QString::fromStdString(abort.reason)));
        }
    }
    return !due.empty();
}

// Pushes the frame so that CurrentTarget sees it, then runs one action per pass. On each pass it
// counts steps, closes With scopes that have ended, takes pending try skips, and decodes the
// header.
void Interpreter::Execute(Frame& frame)
{
    if (static_cast<int>(m_frames.size()) >= kMaxScriptCallDepth)
        throw ScriptAbort{"script calls nested deeper than the cap"};
    m_frames.push_back(&frame);
    while (frame.pc < frame.length) {
        ++m_totalSteps;
        if (++m_steps > kMaxScriptSteps || ++m_tickSteps > kMaxScriptStepsPerTick)
            throw ScriptAbort{"the script ran more instructions than the cap"};
        // Entries ending at INT_MAX, such as a function's captured scope and its locals, are never
        // popped here.
        while (!frame.scopeEnds.empty() && frame.pc >= frame.scopeEnds.back()) {
            frame.scope.pop_back();
            frame.scopeEnds.pop_back();
        }
        // Reaching the end of a try block normally jumps past its catch block.
        if (!frame.trySkips.empty() && frame.pc == frame.trySkips.back().first) {
            frame.pc = frame.trySkips.back().second;
            frame.trySkips.pop_back();
            continue;
        }
        const int code = static_cast<std::uint8_t>(frame.code[frame.pc]);
        if (code == 0)
            break;
        int length = 0;
        const char* payload = nullptr;
        int next = frame.pc + 1;
        // Codes from 0x80 carry a 16-bit little-endian payload length. For the bytes 96 05 00, the
        // payload is the 5 bytes at pc+3, and next is pc+8.
        if (code >= 0x80) {
            if (frame.pc + 3 > frame.length)
                Malformed();
            length = static_cast<std::uint8_t>(frame.code[frame.pc + 1]) |
                     (static_cast<std::uint8_t>(frame.code[frame.pc + 2]) << 8);
            payload = frame.code + frame.pc + 3;
            next = frame.pc + 3 + length;
            if (next > frame.length)
                Malformed();
        }
        // pc is advanced before Step runs, so a jump made inside Step simply overwrites it.
        frame.pc = next;
        if (!Step(frame, code, payload, length))
            break;
    }
    // Reached only on normal exit; a throw leaves the pointer behind for Run or RunIntervals to
    // clear.
    m_frames.pop_back();
}

Value Interpreter::Pop(Frame& frame)
{
    if (frame.stack.empty())
        return Value();  // an empty stack reads as undefined, as the language has it
    Value value = std::move(frame.stack.back());
    frame.stack.pop_back();
    return value;
}

void Interpreter::Push(Frame& frame, Value value)
{
    if (static_cast<int>(frame.stack.size()) >= kMaxScriptStack)
        throw ScriptAbort{"the script stack grew beyond the cap"};
    frame.stack.push_back(std::move(value));
}

// The count is popped first; NaN, 0 or a negative count gives no arguments. The count is cut to
// the stack size and truncated, so 2.5 with three values on the stack takes two. The first value
// popped becomes the first argument.
std::vector<Value> Interpreter::PopArguments(Frame& frame)
{
    const double count = ToNumber(Pop(frame));
    std::vector<Value> args;
    if (!(count > 0))
        return args;
    const int n = static_cast<int>(std::min<double>(count, static_cast<double>(frame.stack.size())));
    args.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        args.push_back(Pop(frame));
    return args;
}

// Anything that is not a native or a script function with a body returns undefined. Natives
// receive `args` by reference and may change them.
Value Interpreter::Call(const Value& function, const Value& self, std::vector<Value>& args)
{
    Object* object = function.AsObject();
    if (!object)
        return Value();
    if (object->kind == Object::Kind::Native)
        return object->native(*this, self, args);
    if (object->kind == Object::Kind::Function && object->function)
        return Invoke(*object->function, self, args, object);
    return Value();
}

// Native constructors get an undefined `self` and return what they build. For a script
// constructor, the new object takes the function's "prototype" member and a "constructor" member,
// and a returned object replaces it.
Value Interpreter::Construct(const Value& constructor, std::vector<Value>& args)
{
    Object* function = constructor.AsObject();
    if (!function)
        return Value();
    if (function->kind == Object::Kind::Native)
        return function->native(*this, Value(), args);  // natives build their own object
    Object* object = NewObject();
    object->prototype = GetMember(function, "prototype").AsObject();
    SetMember(object, "constructor", function);
    const Value result = Call(function, object, args);
    return result.AsObject() ? result : Value(object);
}

// The target is the function's defining clip while it lives, or else the current frame's target,
// or else the root. The captured scope is copied with INT_MAX ends, so With handling never pops
// it, and a fresh locals object goes innermost.
Value Interpreter::Invoke(const Function& function, const Value& self, std::vector<Value>& args, Object* callee)
{
    Frame frame;
    frame.code = function.code;
    frame.length = function.length;
    frame.self = self;
    frame.target = function.target.lock();
    if (!frame.target)
        frame.target = CurrentTarget() ? CurrentTarget() : m_host.RootClip();
    frame.original = frame.target;
    frame.pool = function.pool;
    frame.scope = function.scope;
    frame.scopeEnds.assign(frame.scope.size(), INT_MAX);
    Object* locals = NewObject();
    frame.scope.push_back(locals);
    frame.scopeEnds.push_back(INT_MAX);

    constexpr int kPreloadThis = 0x01, kSuppressThis = 0x02, kPreloadArguments = 0x04, kSuppressArguments = 0x08,
                  kPreloadSuper = 0x10, kPreloadRoot = 0x40, kPreloadParent = 0x80, kPreloadGlobal = 0x100;
    const int flags = function.flags;
    // The arguments array is built only when it is preloaded or defined, and its "callee" is the
    // function object.
    auto arguments = [&] {
        Object* array = NewArray(args);
        SetMember(array, "callee", callee);
        return array;
    };
    if (function.isFunction2) {
        // Function2 has at least one register, and register 0 is never preloaded. Preloads take
        // registers from 1 in the fixed order this, arguments, super, _root, _parent, _global. A
        // preload past the register count is dropped but still uses its number. With this and
        // _root set and 3 registers, r1 is this and r2 is _root.
        frame.registers.assign(static_cast<size_t>(std::max(1, function.registerCount)), Value());
        size_t next = 1;
        auto preload = [&](Value value) {
            if (next < frame.registers.size())
                frame.registers[next] = std::move(value);
            ++next;
        };
        if (flags & kPreloadThis)
            preload(self);
        if (flags & kPreloadArguments)
            preload(arguments());
        // super is preloaded as undefined.
        if (flags & kPreloadSuper)
            preload(Value());
        if (flags & kPreloadRoot)
            preload(ClipObject(m_host.RootClip()));
        if (flags & kPreloadParent) {
            const auto parent = frame.target ? frame.target->parent.lock() : nullptr;
            preload(parent ? Value(ClipObject(parent)) : Value());
        }
        if (flags & kPreloadGlobal)
            preload(m_global);
        // When "this" or "arguments" is neither preloaded nor suppressed, it becomes a local
        // variable instead.
        if (!(flags & (kPreloadThis | kSuppressThis)))
            SetMember(locals, "this", self);
        if (!(flags & (kPreloadArguments | kSuppressArguments)))
            SetMember(locals, "arguments", arguments());
    } else {
        SetMember(locals, "this", self);
        SetMember(locals, "arguments", arguments());
    }
    // A parameter with a register above 0 and within range goes to that register; otherwise it
    // becomes a named local. Missing arguments are undefined, and extra ones are seen only through
    // arguments.
    for (size_t i = 0; i < function.params.size(); ++i) {
        const Value value = i < args.size() ? args[i] : Value();
        const auto& [reg, name] = function.params[i];
        if (reg > 0 && reg < static_cast<int>(frame.registers.size()))
            frame.registers[static_cast<size_t>(reg)] = value;
        else
            SetMember(locals, name, value);
    }
    Execute(frame);
    return frame.result;
}

Value Interpreter::GetVariable(Frame& frame, const std::string& rawName)
{
    // A name with ':', '/' or '.' is a path, which ResolvePath splits into segments without
    // separators.
    if (rawName.find_first_of(":/.") != std::string::npos)
        return ResolvePath(frame, rawName);
    const std::string name = Key(rawName);
    if (name == "this")
        return frame.self;
    if (name == "_root" || name == "_level0")
        return ClipObject(m_host.RootClip());
    if (name == "_global")
        return m_global;
    if (name == "_parent") {
        const auto parent = frame.target ? frame.target->parent.lock() : nullptr;
        return parent ? Value(ClipObject(parent)) : Value();
    }
    // Scopes are searched innermost first. A scope object's own members and its prototype chain
    // win, and a clip scope then offers its clip members. After the scopes come the target clip
    // and then _global.
    for (size_t i = frame.scope.size(); i-- > 0;) {
        int chain = 0;
        for (const Object* p = frame.scope[i]; p && chain < kMaxPrototypeChain; p = p->prototype, ++chain)
            if (p->members.contains(name))
                return GetMember(frame.scope[i], name);
        if (frame.scope[i]->kind == Object::Kind::Clip)
            if (const auto clip = frame.scope[i]->clip.lock()) {
                const Value value = GetClipMember(clip, *frame.scope[i], name);
                if (!value.IsUndefined())
                    return value;
            }
    }
    if (frame.target) {
        Object* clip = ClipObject(frame.target);
        const Value value = GetClipMember(frame.target, *clip, name);
        if (!value.IsUndefined())
            return value;
    }
    return GetMember(m_global, name);
}

// The last ':' wins over any '.'. "/a/b:x" sets "x" on the clip at "/a/b", "a.b.c" sets "c" on
// "a.b", "a:b.c" sets "b.c" on "a", and ":x" sets "x" on the root.
void Interpreter::SetVariable(Frame& frame, const std::string& rawName, const Value& value)
{
    const size_t colon = rawName.rfind(':');
    const size_t dot = rawName.rfind('.');
    if (colon != std::string::npos || dot != std::string::npos) {
        // "/clip:name" or "clip.name": the part before names the object.
        const size_t split = colon != std::string::npos ? colon : dot;
        const Value owner = split == 0 ? Value(ClipObject(m_host.RootClip())) : ResolvePath(frame, rawName.substr(0, split));
        SetMember(owner, rawName.substr(split + 1), value);
        return;
    }
    const std::string name = Key(rawName);
    // Only the scope objects' own members are assigned, not inherited ones. Otherwise the variable
    // lands on the target clip, and with no target the value is dropped.
    for (size_t i = frame.scope.size(); i-- > 0;)
        if (frame.scope[i]->members.contains(name)) {
            SetMember(frame.scope[i], name, value);
            return;
        }
    if (frame.target)
        SetMember(ClipObject(frame.target), name, value);
}

// A leading '/' starts at the root; otherwise the first segment is read with GetVariable. The
// first segment ".." starts at the target with at = 0, so the loop reads ".." again and moves to
// the parent: "../c" gives the parent's "c". Empty segments from "//" are skipped, at most 255
// segments are read, and the walk stops once the value is undefined.
Value Interpreter::ResolvePath(Frame& frame, const std::string& path)
{
    // Slash paths ("/a/b", "../c", "b:var") and dot paths ("_root.a.b", "a.b").
    Value current;
    size_t at = 0;
    if (!path.empty() && path[0] == '/') {
        current = ClipObject(m_host.RootClip());
        at = 1;
    } else {
        const size_t end = path.find_first_of(":/.");
        const std::string first = path.substr(0, end);
        current = first == ".." ? Value(frame.target ? ClipObject(frame.target) : nullptr) : GetVariable(frame, first);
        if (first == "..") {
            at = 0;
        } else {
            at = end == std::string::npos ? path.size() : end + 1;
        }
    }
    int segments = 0;
    while (at < path.size() && ++segments < 256) {
        const size_t end = path.find_first_of(":/.", at);
        const std::string part = path.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? path.size() : end + 1;
        if (part.empty())
            continue;
        if (part == "..") {
            const Object* object = current.AsObject();
            const auto clip = object && object->kind == Object::Kind::Clip ? object->clip.lock() : nullptr;
            const auto parent = clip ? clip->parent.lock() : nullptr;
            current = parent ? Value(ClipObject(parent)) : Value();
        } else {
            current = GetMember(current, part);
        }
        if (current.IsUndefined())
            break;
    }
    return current;
}

// Names are keyed first, so "LENGTH" works on strings before version 7. A clip whose timeline
// still exists is answered wholly by GetClipMember, and a dead one falls through to ordinary
// members. Array indexes past the end read as undefined.
Value Interpreter::GetMember(const Value& target, const std::string& rawName)
{
    const std::string name = Key(rawName);
    if (target.IsString()) {
        if (name == "length")
            return static_cast<double>(target.AsString().size());
        return FindMember(m_stringPrototype, name);
    }
    Object* object = target.AsObject();
    if (!object)
        return Value();
    if (object->kind == Object::Kind::Clip)
        if (const auto clip = object->clip.lock())
            return GetClipMember(clip, *object, name);
    if (object->kind == Object::Kind::Array) {
        std::int64_t index = 0;
        if (name == "length")
            return static_cast<double>(object->elements.size());
        if (IsIndex(name, index))
            return index < static_cast<std::int64_t>(object->elements.size()) ? object->elements[static_cast<size_t>(index)]
                                                                                : Value();
    }
    if (name == "__proto__")
        return object->prototype ? Value(object->prototype) : Value();
    return FindMember(object, name);
}

// The chain is followed at most 32 steps, so a circular chain without the key ends as undefined.
Value Interpreter::FindMember(const Object* object, const std::string& key) const
{
    int chain = 0;
    for (const Object* p = object; p && chain < kMaxPrototypeChain; p = p->prototype, ++chain) {
        const auto found = p->members.find(key);
        if (found != p->members.end())
            return found->second;
    }
    return Value();
}

// Assignments to values that are not objects, strings included, are dropped. For a clip,
// SetClipMember may take the name; if it does not, the name becomes an ordinary member.
void Interpreter::SetMember(const Value& target, const std::string& rawName, const Value& value)
{
    Object* object = target.AsObject();
    if (!object)
        return;
    const std::string name = Key(rawName);
    if (object->kind == Object::Kind::Clip)
        if (const auto clip = object->clip.lock(); clip && SetClipMember(clip, name, value))
            return;
    if (object->kind == Object::Kind::Array) {
        std::int64_t index = 0;
        if (name == "length") {
            const double length = ToNumber(value);
            // A negative or NaN length gives 0; growth is charged and capped by Resize.
            Resize(*object, std::max(0, ClampToInt(length)));
            return;
        }
        if (IsIndex(name, index)) {
            // Writing index 10 to a 3-element array makes its length 11, with default values in
            // between; an index past the cap aborts.
            if (index >= static_cast<std::int64_t>(object->elements.size()))
                Resize(*object, index + 1);
            object->elements[static_cast<size_t>(index)] = value;
            return;
        }
    }
    if (name == "__proto__") {
        object->prototype = value.AsObject();
        return;
    }
    // Overwriting an existing member costs nothing, while a new member is checked against the
    // member cap and charged with its name length.
    auto found = object->members.find(name);
    if (found != object->members.end()) {
        found->second = value;
        return;
    }
    if (static_cast<int>(object->members.size()) >= kMaxScriptObjectMembers)
        throw ScriptAbort{"an object has more members than the cap"};
    Charge(kMemberBytes + static_cast<std::int64_t>(name.size()));
    object->members.emplace(name, value);
}

// A string holding "clip:frame" is split at its last colon, and the clip is resolved relative to
// `clip` before the call recurses. A label, matched case-sensitively, goes to its stored frame
// plus `bias`. Otherwise the value is a 1-based frame number: "3" with bias 0 gives frame 2, and
// non-finite values or values below 1 are ignored.
void Interpreter::GotoFrameOrLabel(const std::shared_ptr<TimelineState>& clip, const Value& frameOrLabel, bool play,
                                   int bias)
{
    if (!clip)
        return;
    std::string text;
    if (frameOrLabel.IsString()) {
        text = frameOrLabel.AsString();
        // "clip:frame" names another clip's frame.
        const size_t colon = text.rfind(':');
        if (colon != std::string::npos) {
            const auto other = ClipOf(Value(NewString(text.substr(0, colon))), clip);
            GotoFrameOrLabel(other, Value(NewString(text.substr(colon + 1))), play, bias);
            return;
        }
        const auto found = clip->timeline->labels.find(QByteArray::fromStdString(text));
        if (found != clip->timeline->labels.end()) {
            Goto(clip, found->second + bias, play);
            return;
        }
    }
    const double number = ToNumber(frameOrLabel);
    if (!std::isfinite(number) || number < 1)
        return;
    Goto(clip, ClampToInt(number) - 1 + bias, play);
}

// The host's refusal becomes an abort, so the result is always true when this returns.
bool Interpreter::Goto(const std::shared_ptr<TimelineState>& clip, int frame, bool play)
{
    if (!m_host.GotoFrame(clip, frame, play))
        throw ScriptAbort{"too many go-to steps in one frame"};
    return true;
}

void Interpreter::InstallGlobals()
{
    // The object prototype comes first and ends its own chain; the later objects inherit from it
    // through NewObject.
    m_objectPrototype = NewObject();
    m_objectPrototype->prototype = nullptr;
    m_global = NewObject();
    m_arrayPrototype = NewObject();
    m_stringPrototype = NewObject();
    m_clipPrototype = NewObject();
    InstallBuiltins(*this, m_global, m_objectPrototype, m_arrayPrototype, m_stringPrototype, m_clipPrototype);
}

void Interpreter::MarkValue(const Value& value)
{
    if (Object* object = value.AsObject())
        Mark(object);
}

// Uses an explicit work list, so deep object graphs do not deepen the C++ stack. The marked flag
// stops cycles. It follows prototypes, members, elements and the scopes a function captured.
void Interpreter::Mark(Object* root)
{
    std::vector<Object*> work{root};
    auto visit = [&](Object* object) {
        if (object && !object->marked)
            work.push_back(object);
    };
    while (!work.empty()) {
        Object* object = work.back();
        work.pop_back();
        if (object->marked)
            continue;
        object->marked = true;
        visit(object->prototype);
        for (const auto& [name, value] : object->members)
            visit(value.AsObject());
        for (const Value& value : object->elements)
            visit(value.AsObject());
        if (object->function)
            for (Object* scope : object->function->scope)
                visit(scope);
    }
}

// The roots are the globals and prototypes, every interval's function, self and arguments, and the
// script object of each clip reached through display lists from `root`.
void Interpreter::Collect(const TimelineState& root)
{
    for (Object* object : {m_global, m_objectPrototype, m_arrayPrototype, m_stringPrototype, m_clipPrototype})
        Mark(object);
    for (const Interval& interval : m_intervals) {
        MarkValue(interval.function);
        MarkValue(interval.self);
        for (const Value& arg : interval.args)
            MarkValue(arg);
    }
    std::vector<const TimelineState*> clips{&root};
    while (!clips.empty()) {
        const TimelineState* clip = clips.back();
        clips.pop_back();
        if (clip->scriptObject)
            Mark(clip->scriptObject);
        for (const auto& [depth, child] : clip->displayList)
            if (child.sprite)
                clips.push_back(child.sprite.get());
    }
    // The heap estimate is rebuilt from the survivors, including the lengths of their string
    // values.
    m_heapBytes = 0;
    std::erase_if(m_objects, [&](const std::unique_ptr<Object>& object) {
        if (!object->marked) {
            // A clip whose script object is freed has its pointer cleared, so that it keeps no
            // dangling reference.
            if (const auto clip = object->clip.lock(); clip && clip->scriptObject == object.get())
                clip->scriptObject = nullptr;
            return true;
        }
        // Flags are reset on the survivors, ready for the next collection.
        object->marked = false;
        m_heapBytes += kObjectBytes + static_cast<std::int64_t>(object->elements.size()) * kElementBytes;
        for (const auto& [name, value] : object->members)
            m_heapBytes += kMemberBytes + static_cast<std::int64_t>(name.size()) +
                           (value.IsString() ? static_cast<std::int64_t>(value.AsString().size()) : 0);
        for (const Value& value : object->elements)
            if (value.IsString())
                m_heapBytes += static_cast<std::int64_t>(value.AsString().size());
        return false;
    });
}

}  // namespace swf::avm1
