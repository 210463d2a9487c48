#include "platform/flash/Avm1Interpreter.h"

#include "platform/flash/Avm1Convert.h"
#include "platform/flash/SwfLimits.h"
#include "platform/flash/SwfPlayer.h"

#include <QElapsedTimer>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace swf::avm1 {

void InstallBuiltins(Interpreter& vm, Object* global, Object* objectPrototype, Object* arrayPrototype,
                     Object* stringPrototype, Object* clipPrototype);

namespace {

// Bytes an object, a member and an element are counted as in the heap's estimate.
constexpr std::int64_t kObjectBytes = 128;
constexpr std::int64_t kMemberBytes = 64;
constexpr std::int64_t kElementBytes = 32;
constexpr int kMaxPrototypeChain = 32;
// Depths given by scripts sit above the timeline's own.
constexpr int kScriptDepthBase = 16384;

QElapsedTimer& Clock()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return clock;
}

[[noreturn]] void Malformed()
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

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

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

Interpreter::Interpreter(ScriptHost& host, int version) : m_host(host), m_version(version)
{
    Clock();
    InstallGlobals();
}

Interpreter::~Interpreter() = default;

std::int64_t Interpreter::Milliseconds() const
{
    return Clock().elapsed();
}

std::string Interpreter::Key(std::string name) const
{
    // Names are case-insensitive before version 7.
    return m_version >= 7 ? name : Lower(std::move(name));
}

void Interpreter::Charge(std::int64_t bytes)
{
    m_heapBytes += bytes;
    if (m_heapBytes > kMaxScriptHeapBytes)
        throw ScriptAbort{"the script heap grew beyond its cap"};
}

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
    return avm1::ToString(value, m_version, [](const Object& clip) {
        const auto state = clip.clip.lock();
        return state ? TargetPath(*state) : std::string();
    });
}

std::shared_ptr<TimelineState> Interpreter::CurrentTarget() const
{
    return m_frames.empty() ? nullptr : m_frames.back()->target;
}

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
        frame.self = ClipObject(clip);
        Execute(frame);
    } catch (const ScriptAbort& abort) {
        m_frames.clear();
        m_host.ScriptStopped(QStringLiteral("SWF: a script was stopped: %1").arg(QString::fromStdString(abort.reason)));
    }
}

void Interpreter::Execute(Frame& frame)
{
    if (static_cast<int>(m_frames.size()) >= kMaxScriptCallDepth)
        throw ScriptAbort{"script calls nested deeper than the cap"};
    m_frames.push_back(&frame);
    while (frame.pc < frame.length) {
        ++m_totalSteps;
        if (++m_steps > kMaxScriptSteps || ++m_tickSteps > kMaxScriptStepsPerTick)
            throw ScriptAbort{"the script ran more instructions than the cap"};
        while (!frame.scopeEnds.empty() && frame.pc >= frame.scopeEnds.back()) {
            frame.scope.pop_back();
            frame.scopeEnds.pop_back();
        }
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
        frame.pc = next;
        if (!Step(frame, code, payload, length))
            break;
    }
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

namespace {

enum Op {
    kNextFrame = 0x04, kPreviousFrame = 0x05, kPlay = 0x06, kStop = 0x07, kToggleQuality = 0x08,
    kStopSounds = 0x09, kAdd = 0x0a, kSubtract = 0x0b, kMultiply = 0x0c, kDivide = 0x0d, kEquals = 0x0e,
    kLess = 0x0f, kAnd = 0x10, kOr = 0x11, kNot = 0x12, kStringEquals = 0x13, kStringLength = 0x14,
    kStringExtract = 0x15, kPop = 0x17, kToInteger = 0x18, kGetVariable = 0x1c, kSetVariable = 0x1d,
    kSetTarget2 = 0x20, kStringAdd = 0x21, kGetProperty = 0x22, kSetProperty = 0x23, kCloneSprite = 0x24,
    kRemoveSprite = 0x25, kTrace = 0x26, kStartDrag = 0x27, kEndDrag = 0x28, kStringLess = 0x29,
    kThrow = 0x2a, kCastOp = 0x2b, kImplementsOp = 0x2c, kRandomNumber = 0x30, kMBStringLength = 0x31,
    kCharToAscii = 0x32, kAsciiToChar = 0x33, kGetTime = 0x34, kMBStringExtract = 0x35,
    kMBCharToAscii = 0x36, kMBAsciiToChar = 0x37, kDelete = 0x3a, kDelete2 = 0x3b, kDefineLocal = 0x3c,
    kCallFunction = 0x3d, kReturn = 0x3e, kModulo = 0x3f, kNewObject = 0x40, kDefineLocal2 = 0x41,
    kInitArray = 0x42, kInitObject = 0x43, kTypeOf = 0x44, kTargetPath = 0x45, kEnumerate = 0x46,
    kAdd2 = 0x47, kLess2 = 0x48, kEquals2 = 0x49, kToNumber = 0x4a, kToString = 0x4b, kPushDuplicate = 0x4c,
    kStackSwap = 0x4d, kGetMember = 0x4e, kSetMember = 0x4f, kIncrement = 0x50, kDecrement = 0x51,
    kCallMethod = 0x52, kNewMethod = 0x53, kInstanceOf = 0x54, kEnumerate2 = 0x55, kBitAnd = 0x60,
    kBitOr = 0x61, kBitXor = 0x62, kBitLShift = 0x63, kBitRShift = 0x64, kBitURShift = 0x65,
    kStrictEquals = 0x66, kGreater = 0x67, kStringGreater = 0x68, kExtends = 0x69,
    kGotoFrame = 0x81, kGetUrl = 0x83, kStoreRegister = 0x87, kConstantPool = 0x88, kWaitForFrame = 0x8a,
    kSetTarget = 0x8b, kGotoLabel = 0x8c, kWaitForFrame2 = 0x8d, kDefineFunction2 = 0x8e, kTry = 0x8f,
    kWith = 0x94, kPush = 0x96, kJump = 0x99, kGetUrl2 = 0x9a, kDefineFunction = 0x9b, kIf = 0x9d,
    kCall = 0x9e, kGotoFrame2 = 0x9f,
};

}  // namespace

// One action. False after Return.
bool Interpreter::Step(Frame& frame, int code, const char* payloadData, int length)
{
    Payload payload(payloadData, length);
    auto binaryNumber = [&](auto operation) {
        const double b = ToNumber(Pop(frame));
        const double a = ToNumber(Pop(frame));
        Push(frame, operation(a, b));
    };
    auto binaryInteger = [&](auto operation) {
        const std::int32_t b = ToInt32(ToNumber(Pop(frame)));
        const std::int32_t a = ToInt32(ToNumber(Pop(frame)));
        Push(frame, static_cast<double>(operation(a, b)));
    };
    auto boolean = [&](bool value) { Push(frame, m_version >= 5 ? Value(value) : Value(value ? 1 : 0)); };
    auto jump = [&](int offset) {
        const int target = frame.pc + offset;
        if (target < 0 || target > frame.length)
            throw ScriptAbort{"a jump leaves its action block"};
        frame.pc = target;
    };
    auto targetClip = [&]() -> std::shared_ptr<TimelineState> { return frame.target; };

    switch (code) {
    case kNextFrame:
    case kPreviousFrame:
        if (auto clip = targetClip())
            Goto(clip, clip->frame + (code == kNextFrame ? 1 : -1), false);
        break;
    case kPlay:
    case kStop:
        if (auto clip = targetClip())
            clip->playing = code == kPlay;
        break;
    case kToggleQuality:
    case kStopSounds:
    case kEndDrag:
        break;
    case kAdd:
        binaryNumber([](double a, double b) { return a + b; });
        break;
    case kSubtract:
        binaryNumber([](double a, double b) { return a - b; });
        break;
    case kMultiply:
        binaryNumber([](double a, double b) { return a * b; });
        break;
    case kDivide:
        binaryNumber([](double a, double b) { return a / b; });
        break;
    case kModulo:
        binaryNumber([](double a, double b) { return std::fmod(a, b); });
        break;
    case kEquals: {
        const double b = ToNumber(Pop(frame)), a = ToNumber(Pop(frame));
        boolean(a == b);
        break;
    }
    case kLess: {
        const double b = ToNumber(Pop(frame)), a = ToNumber(Pop(frame));
        boolean(a < b);
        break;
    }
    case kAnd:
    case kOr: {
        const bool b = ToBoolean(Pop(frame)), a = ToBoolean(Pop(frame));
        boolean(code == kAnd ? a && b : a || b);
        break;
    }
    case kNot:
        boolean(!ToBoolean(Pop(frame)));
        break;
    case kStringEquals:
    case kStringLess:
    case kStringGreater: {
        const std::string b = ToString(Pop(frame)), a = ToString(Pop(frame));
        boolean(code == kStringEquals ? a == b : code == kStringLess ? a < b : a > b);
        break;
    }
    case kStringLength:
    case kMBStringLength:
        Push(frame, static_cast<double>(ToString(Pop(frame)).size()));
        break;
    case kStringExtract:
    case kMBStringExtract: {
        const double count = ToNumber(Pop(frame)), index = ToNumber(Pop(frame));
        const std::string text = ToString(Pop(frame));
        const double from = std::clamp(std::isnan(index) ? 0.0 : std::trunc(index) - 1, 0.0, double(text.size()));
        const double size = count < 0 || std::isnan(count) ? double(text.size()) : std::trunc(count);
        Push(frame, NewString(text.substr(static_cast<size_t>(from), static_cast<size_t>(std::min(size, double(text.size()))))));
        break;
    }
    case kPop:
        Pop(frame);
        break;
    case kToInteger: {
        const double number = ToNumber(Pop(frame));
        Push(frame, std::isnan(number) ? 0.0 : std::trunc(number));
        break;
    }
    case kGetVariable: {
        const std::string name = ToString(Pop(frame));
        Push(frame, GetVariable(frame, name));
        break;
    }
    case kSetVariable: {
        Value value = Pop(frame);
        SetVariable(frame, ToString(Pop(frame)), value);
        break;
    }
    case kSetTarget:
    case kSetTarget2: {
        const Value target = code == kSetTarget ? Value(NewString(payload.String())) : Pop(frame);
        const bool empty = target.IsString() && target.AsString().empty();
        frame.target = empty ? frame.original : ClipOf(target, frame.original);
        break;
    }
    case kStringAdd: {
        const std::string b = ToString(Pop(frame));
        Push(frame, NewString(ToString(Pop(frame)) + b));
        break;
    }
    case kGetProperty: {
        const int index = ClampToInt(ToNumber(Pop(frame)));
        const Value target = Pop(frame);
        const bool empty = target.IsString() && target.AsString().empty();
        const auto clip = empty ? frame.target : ClipOf(target, frame.target);
        Push(frame, clip ? GetClipProperty(clip, index) : Value());
        break;
    }
    case kSetProperty: {
        const Value value = Pop(frame);
        const int index = ClampToInt(ToNumber(Pop(frame)));
        const Value target = Pop(frame);
        const bool empty = target.IsString() && target.AsString().empty();
        if (const auto clip = empty ? frame.target : ClipOf(target, frame.target))
            SetClipProperty(clip, index, value);
        break;
    }
    case kCloneSprite: {
        const double depth = ToNumber(Pop(frame));
        const std::string name = ToString(Pop(frame));
        if (const auto source = ClipOf(Pop(frame), frame.target); source && std::isfinite(depth))
            m_host.DuplicateClip(source, QByteArray::fromStdString(name), ClampToInt(depth) + kScriptDepthBase);
        break;
    }
    case kRemoveSprite:
        if (const auto clip = ClipOf(Pop(frame), frame.target))
            m_host.RemoveClip(clip);
        break;
    case kTrace:
        Pop(frame);  // traces have nowhere to go in a show
        break;
    case kStartDrag: {
        Pop(frame);
        Pop(frame);
        if (ToBoolean(Pop(frame)))
            for (int i = 0; i < 4; ++i)
                Pop(frame);
        break;
    }
    case kThrow:
        throw ScriptAbort{"the script threw an exception"};
    case kCastOp: {
        Value object = Pop(frame);
        Pop(frame);
        Push(frame, object);
        break;
    }
    case kImplementsOp: {
        Pop(frame);
        PopArguments(frame);
        break;
    }
    case kRandomNumber: {
        const double max = ToNumber(Pop(frame));
        Push(frame, max > 0 ? std::floor(Random() * std::floor(max)) : 0.0);
        break;
    }
    case kCharToAscii:
    case kMBCharToAscii: {
        const std::string text = ToString(Pop(frame));
        Push(frame, text.empty() ? 0.0 : static_cast<double>(static_cast<std::uint8_t>(text[0])));
        break;
    }
    case kAsciiToChar:
    case kMBAsciiToChar: {
        const int character = ClampToInt(ToNumber(Pop(frame))) & 0xffff;
        Push(frame, NewString(QString(QChar(character)).toStdString()));
        break;
    }
    case kGetTime:
        Push(frame, static_cast<double>(Milliseconds()));
        break;
    case kDelete: {
        const std::string name = Key(ToString(Pop(frame)));
        Object* object = Pop(frame).AsObject();
        boolean(object && object->members.erase(name) > 0);
        break;
    }
    case kDelete2: {
        const std::string name = Key(ToString(Pop(frame)));
        bool deleted = false;
        for (auto it = frame.scope.rbegin(); it != frame.scope.rend() && !deleted; ++it)
            deleted = (*it)->members.erase(name) > 0;
        if (!deleted && frame.target)
            if (Object* clip = ClipObject(frame.target))
                deleted = clip->members.erase(name) > 0;
        boolean(deleted);
        break;
    }
    case kDefineLocal:
    case kDefineLocal2: {
        const Value value = code == kDefineLocal ? Pop(frame) : Value();
        const std::string name = Key(ToString(Pop(frame)));
        Object* locals = nullptr;
        for (size_t i = frame.scope.size(); i-- > 0;)
            if (frame.scopeEnds[i] == INT_MAX) {
                locals = frame.scope[i];
                break;
            }
        if (!locals)
            locals = frame.target ? ClipObject(frame.target) : m_global;
        if (code == kDefineLocal || !locals->members.contains(name))
            SetMember(locals, name, value);
        break;
    }
    case kCallFunction: {
        const std::string name = ToString(Pop(frame));
        std::vector<Value> args = PopArguments(frame);
        const Value function = GetVariable(frame, name);
        Push(frame, Call(function, frame.target ? Value(ClipObject(frame.target)) : Value(), args));
        break;
    }
    case kCallMethod:
    case kNewMethod: {
        const Value nameValue = Pop(frame);
        const Value object = Pop(frame);
        std::vector<Value> args = PopArguments(frame);
        const std::string name = nameValue.IsUndefined() ? std::string() : ToString(nameValue);
        const Value function = name.empty() ? object : GetMember(object, name);
        Push(frame, code == kNewMethod ? Construct(function, args) : Call(function, object, args));
        break;
    }
    case kNewObject: {
        const std::string name = ToString(Pop(frame));
        std::vector<Value> args = PopArguments(frame);
        Push(frame, Construct(GetVariable(frame, name), args));
        break;
    }
    case kReturn:
        frame.result = Pop(frame);
        return false;
    case kInitArray: {
        std::vector<Value> elements = PopArguments(frame);
        Push(frame, NewArray(std::move(elements)));
        break;
    }
    case kInitObject: {
        const double count = ToNumber(Pop(frame));
        Object* object = NewObject();
        for (int i = 0; i < count && !frame.stack.empty(); ++i) {
            const Value value = Pop(frame);
            SetMember(object, ToString(Pop(frame)), value);
        }
        Push(frame, object);
        break;
    }
    case kTypeOf:
        Push(frame, NewString(TypeOf(Pop(frame))));
        break;
    case kTargetPath: {
        const Object* object = Pop(frame).AsObject();
        const auto clip = object && object->kind == Object::Kind::Clip ? object->clip.lock() : nullptr;
        Push(frame, clip ? Value(NewString(TargetPath(*clip))) : Value());
        break;
    }
    case kEnumerate:
    case kEnumerate2: {
        const Value source = code == kEnumerate ? GetVariable(frame, ToString(Pop(frame))) : Pop(frame);
        Push(frame, Null{});
        Object* object = source.AsObject();
        if (!object)
            break;
        for (size_t i = 0; i < object->elements.size(); ++i)
            Push(frame, NewString(std::to_string(i)));
        for (const auto& [name, value] : object->members)
            Push(frame, NewString(name));
        if (const auto clip = object->kind == Object::Kind::Clip ? object->clip.lock() : nullptr)
            for (const auto& [depth, child] : clip->displayList)
                if (child.sprite && !child.name.isEmpty())
                    Push(frame, NewString(child.name.toStdString()));
        break;
    }
    case kAdd2: {
        const Value b = Pop(frame), a = Pop(frame);
        // Objects turn into their string form, so they concatenate too.
        if (a.IsString() || b.IsString() || a.AsObject() || b.AsObject())
            Push(frame, NewString(ToString(a) + ToString(b)));
        else
            Push(frame, ToNumber(a) + ToNumber(b));
        break;
    }
    case kLess2: {
        const Value b = Pop(frame), a = Pop(frame);
        Push(frame, LessThan(a, b, m_version));
        break;
    }
    case kGreater: {
        const Value b = Pop(frame), a = Pop(frame);
        Push(frame, LessThan(b, a, m_version));
        break;
    }
    case kEquals2: {
        const Value b = Pop(frame), a = Pop(frame);
        Push(frame, LooseEquals(a, b, m_version));
        break;
    }
    case kStrictEquals: {
        const Value b = Pop(frame), a = Pop(frame);
        Push(frame, StrictEquals(a, b));
        break;
    }
    case kToNumber:
        Push(frame, ToNumber(Pop(frame)));
        break;
    case kToString:
        Push(frame, NewString(ToString(Pop(frame))));
        break;
    case kPushDuplicate: {
        Value top = frame.stack.empty() ? Value() : frame.stack.back();
        Push(frame, std::move(top));
        break;
    }
    case kStackSwap: {
        Value b = Pop(frame), a = Pop(frame);
        Push(frame, std::move(b));
        Push(frame, std::move(a));
        break;
    }
    case kGetMember: {
        const std::string name = ToString(Pop(frame));
        const Value object = Pop(frame);
        Push(frame, GetMember(object, name));
        break;
    }
    case kSetMember: {
        const Value value = Pop(frame);
        const std::string name = ToString(Pop(frame));
        SetMember(Pop(frame), name, value);
        break;
    }
    case kIncrement:
    case kDecrement:
        Push(frame, ToNumber(Pop(frame)) + (code == kIncrement ? 1 : -1));
        break;
    case kInstanceOf: {
        const Value constructor = Pop(frame);
        const Object* object = Pop(frame).AsObject();
        const Object* prototype = GetMember(constructor, "prototype").AsObject();
        bool found = false;
        int chain = 0;
        for (const Object* p = object ? object->prototype : nullptr; p && !found && chain < kMaxPrototypeChain;
             p = p->prototype, ++chain)
            found = p == prototype;
        Push(frame, found);
        break;
    }
    case kBitAnd:
        binaryInteger([](std::int32_t a, std::int32_t b) { return a & b; });
        break;
    case kBitOr:
        binaryInteger([](std::int32_t a, std::int32_t b) { return a | b; });
        break;
    case kBitXor:
        binaryInteger([](std::int32_t a, std::int32_t b) { return a ^ b; });
        break;
    case kBitLShift:
        binaryInteger([](std::int32_t a, std::int32_t b) {
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) << (b & 31));
        });
        break;
    case kBitRShift:
        binaryInteger([](std::int32_t a, std::int32_t b) { return a >> (b & 31); });
        break;
    case kBitURShift: {
        const std::int32_t b = ToInt32(ToNumber(Pop(frame)));
        const std::int32_t a = ToInt32(ToNumber(Pop(frame)));
        Push(frame, static_cast<double>(static_cast<std::uint32_t>(a) >> (b & 31)));
        break;
    }
    case kExtends: {
        Object* super = Pop(frame).AsObject();
        Object* sub = Pop(frame).AsObject();
        if (!super || !sub)
            break;
        Object* prototype = NewObject();
        prototype->prototype = GetMember(super, "prototype").AsObject();
        SetMember(prototype, "constructor", super);
        SetMember(sub, "prototype", prototype);
        break;
    }
    case kGotoFrame:
        if (auto clip = targetClip())
            Goto(clip, payload.U16(), false);
        break;
    case kGetUrl:
    case kGetUrl2:
        // getURL, loadMovie and loadVariables: a screen saver opens no address and loads
        // nothing; the operands are dropped.
        if (code == kGetUrl2) {
            Pop(frame);
            Pop(frame);
        }
        break;
    case kStoreRegister: {
        const int index = payload.U8();
        if (index < static_cast<int>(frame.registers.size()))
            frame.registers[static_cast<size_t>(index)] = frame.stack.empty() ? Value() : frame.stack.back();
        break;
    }
    case kConstantPool: {
        const int count = payload.U16();
        auto pool = std::make_shared<std::vector<StringRef>>();
        for (int i = 0; i < count; ++i)
            pool->push_back(NewString(payload.String()));
        frame.pool = std::move(pool);
        break;
    }
    case kWaitForFrame:
    case kWaitForFrame2:
        // Every frame is loaded before the movie starts: the wait is always over.
        if (code == kWaitForFrame2)
            Pop(frame);
        break;
    case kGotoLabel:
        if (auto clip = targetClip()) {
            const auto found = clip->timeline->labels.find(QByteArray::fromStdString(payload.String()));
            if (found != clip->timeline->labels.end())
                Goto(clip, found->second, false);
        }
        break;
    case kGotoFrame2: {
        const int flags = payload.U8();
        const int bias = (flags & 0x02) ? payload.U16() : 0;
        const Value frameOrLabel = Pop(frame);
        GotoFrameOrLabel(frame.target, frameOrLabel, flags & 0x01, bias);
        break;
    }
    case kDefineFunction:
    case kDefineFunction2: {
        int codeSize = 0;
        Object* function = DefineFunction(frame, payloadData, length, code == kDefineFunction2, codeSize);
        if (frame.pc + codeSize > frame.length)
            Malformed();
        frame.pc += codeSize;
        const std::string name = Payload(payloadData, length).String();
        if (name.empty())
            Push(frame, function);
        else
            SetVariable(frame, name, function);
        break;
    }
    case kTry: {
        const int flags = payload.U8();
        const int trySize = payload.U16();
        const int catchSize = payload.U16();
        payload.U16();  // finally: runs after the try block as ordinary code
        (flags & 0x04) ? payload.U8() : (payload.String(), 0);
        // A thrown value ends the script, so the catch block is never entered: it is
        // skipped when the try block ends.
        if (catchSize > 0 && frame.pc + trySize + catchSize <= frame.length)
            frame.trySkips.emplace_back(frame.pc + trySize, frame.pc + trySize + catchSize);
        break;
    }
    case kWith: {
        const int size = payload.U16();
        Object* object = Pop(frame).AsObject();
        if (object && frame.pc + size <= frame.length) {
            frame.scope.push_back(object);
            frame.scopeEnds.push_back(frame.pc + size);
        }
        break;
    }
    case kPush:
        while (!payload.AtEnd()) {
            switch (const int type = payload.U8()) {
            case 0:
                Push(frame, NewString(payload.String()));
                break;
            case 1: {
                const std::uint32_t bits = payload.U32();
                float value;
                std::memcpy(&value, &bits, sizeof value);
                Push(frame, static_cast<double>(value));
                break;
            }
            case 2:
                Push(frame, Null{});
                break;
            case 3:
                Push(frame, Value());
                break;
            case 4: {
                const size_t index = payload.U8();
                Push(frame, index < frame.registers.size() ? frame.registers[index] : Value());
                break;
            }
            case 5:
                Push(frame, payload.U8() != 0);
                break;
            case 6: {
                // Two 32-bit halves, high word first.
                const std::uint64_t high = payload.U32();
                const std::uint64_t bits = (high << 32) | payload.U32();
                double value;
                std::memcpy(&value, &bits, sizeof value);
                Push(frame, value);
                break;
            }
            case 7:
                Push(frame, static_cast<double>(static_cast<std::int32_t>(payload.U32())));
                break;
            case 8:
            case 9: {
                const size_t index = type == 8 ? payload.U8() : static_cast<size_t>(payload.U16());
                Push(frame, index < frame.pool->size() ? Value((*frame.pool)[index]) : Value());
                break;
            }
            default:
                throw ScriptAbort{"a push of an unknown type"};
            }
        }
        break;
    case kJump:
        jump(payload.S16());
        break;
    case kIf: {
        const int offset = payload.S16();
        if (ToBoolean(Pop(frame)))
            jump(offset);
        break;
    }
    case kCall: {
        // Runs the actions of another frame of the target, here and now.
        const Value frameOrLabel = Pop(frame);
        const auto clip = frame.target;
        if (!clip)
            break;
        int index = -1;
        if (frameOrLabel.IsString()) {
            const auto found = clip->timeline->labels.find(QByteArray::fromStdString(frameOrLabel.AsString()));
            index = found != clip->timeline->labels.end() ? found->second : ClampToInt(ToNumber(frameOrLabel)) - 1;
        } else {
            const double number = ToNumber(frameOrLabel);
            index = ClampToInt(number) - 1;
        }
        if (index < 0 || index >= static_cast<int>(clip->timeline->frames.size()))
            break;
        for (const FrameCommand& command : clip->timeline->frames[static_cast<size_t>(index)])
            if (const auto* actions = std::get_if<ActionList>(&command); actions && !actions->init) {
                Frame called;
                called.code = actions->code.constData();
                called.length = static_cast<int>(actions->code.size());
                called.target = called.original = clip;
                called.self = ClipObject(clip);
                called.pool = frame.pool;
                Execute(called);
            }
        break;
    }
    default:
        break;  // actions of later players, and unknown codes, are skipped by their length
    }
    return true;
}

Object* Interpreter::DefineFunction(Frame& frame, const char* payloadData, int length, bool second, int& codeSize)
{
    Payload payload(payloadData, length);
    auto function = std::make_shared<Function>();
    payload.String();  // the name, read by the caller
    const int count = payload.U16();
    function->isFunction2 = second;
    if (second) {
        function->registerCount = payload.U8();
        function->flags = payload.U16();
    }
    for (int i = 0; i < count; ++i) {
        const int reg = second ? payload.U8() : 0;
        function->params.emplace_back(reg, Key(payload.String()));
    }
    codeSize = payload.U16();
    function->code = frame.code + frame.pc;
    function->length = std::min(codeSize, frame.length - frame.pc);
    function->version = m_version;
    function->scope = frame.scope;
    function->target = frame.target;
    function->pool = frame.pool;
    Object* object = NewObject(Object::Kind::Function);
    object->function = std::move(function);
    Object* prototype = NewObject();
    SetMember(prototype, "constructor", object);
    SetMember(object, "prototype", prototype);
    return object;
}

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
    auto arguments = [&] {
        Object* array = NewArray(args);
        SetMember(array, "callee", callee);
        return array;
    };
    if (function.isFunction2) {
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
        if (!(flags & (kPreloadThis | kSuppressThis)))
            SetMember(locals, "this", self);
        if (!(flags & (kPreloadArguments | kSuppressArguments)))
            SetMember(locals, "arguments", arguments());
    } else {
        SetMember(locals, "this", self);
        SetMember(locals, "arguments", arguments());
    }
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
    for (size_t i = frame.scope.size(); i-- > 0;)
        if (frame.scope[i]->members.contains(name)) {
            SetMember(frame.scope[i], name, value);
            return;
        }
    if (frame.target)
        SetMember(ClipObject(frame.target), name, value);
}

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

Value Interpreter::GetMember(const Value& target, const std::string& rawName)
{
    const std::string name = Key(rawName);
    if (target.IsString()) {
        if (name == "length")
            return static_cast<double>(target.AsString().size());
        return GetMember(m_stringPrototype, name);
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
    int chain = 0;
    for (const Object* p = object; p && chain < kMaxPrototypeChain; p = p->prototype, ++chain) {
        const auto found = p->members.find(name);
        if (found != p->members.end())
            return found->second;
    }
    return Value();
}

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
            Resize(*object, std::max(0, ClampToInt(length)));
            return;
        }
        if (IsIndex(name, index)) {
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

bool Interpreter::Goto(const std::shared_ptr<TimelineState>& clip, int frame, bool play)
{
    if (!m_host.GotoFrame(clip, frame, play))
        throw ScriptAbort{"too many go-to steps in one frame"};
    return true;
}

void Interpreter::InstallGlobals()
{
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

void Interpreter::Collect(const TimelineState& root)
{
    for (Object* object : {m_global, m_objectPrototype, m_arrayPrototype, m_stringPrototype, m_clipPrototype})
        Mark(object);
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
    m_heapBytes = 0;
    std::erase_if(m_objects, [&](const std::unique_ptr<Object>& object) {
        if (!object->marked) {
            if (const auto clip = object->clip.lock(); clip && clip->scriptObject == object.get())
                clip->scriptObject = nullptr;
            return true;
        }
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
