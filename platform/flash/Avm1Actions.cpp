// The actions of the script bytecode, one by one, and the functions they define.
#include "platform/flash/Avm1Convert.h"
#include "platform/flash/Avm1Frame.h"
#include "platform/flash/SwfLimits.h"
#include "platform/flash/SwfPlayer.h"

#include <QString>
#include <algorithm>
#include <cmath>

namespace swf::avm1 {
namespace {

// Action codes the Step switch tells apart. In this switch only codes from 0x80 up read anything
// from a payload.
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
    // The reads below take the action's fields in the order they are stored, each read moving past
    // its field.
    Payload payload(payloadData, length);
    // The top of the stack is the right-hand operand: pushing 7 then 2 and subtracting gives 5.
    auto binaryNumber = [&](auto operation) {
        const double b = ToNumber(Pop(frame));
        const double a = ToNumber(Pop(frame));
        Push(frame, operation(a, b));
    };
    // Both operands go through ToInt32 and the result is pushed as a double: 5 and 3 with kBitAnd
    // push 1.0.
    auto binaryInteger = [&](auto operation) {
        const std::int32_t b = ToInt32(ToNumber(Pop(frame)));
        const std::int32_t a = ToInt32(ToNumber(Pop(frame)));
        Push(frame, static_cast<double>(operation(a, b)));
    };
    // From version 5 on, comparisons push a boolean; older movies get the number 1 or 0.
    auto boolean = [&](bool value) { Push(frame, m_version >= 5 ? Value(value) : Value(value ? 1 : 0)); };
    // The offset counts from frame.pc, which already points past this action. A target equal to
    // frame.length is allowed and lands just past the last action.
    auto jump = [&](int offset) {
        const int target = frame.pc + offset;
        if (target < 0 || target > frame.length)
            throw ScriptAbort{"a jump leaves its action block"};
        frame.pc = target;
    };
    // May be empty; every action below that uses it checks it first.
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
    // Quality, sounds and dragging have no effect in the show, so these actions do nothing.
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
        // fmod keeps the sign of a: -7 modulo 3 gives -1.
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
        // std::string compares byte by byte, so "B" is less than "a".
        boolean(code == kStringEquals ? a == b : code == kStringLess ? a < b : a > b);
        break;
    }
    case kStringLength:
    case kMBStringLength:
        // The length in bytes of the converted string, for both the plain and the multi-byte code.
        Push(frame, static_cast<double>(ToString(Pop(frame)).size()));
        break;
    case kStringExtract:
    case kMBStringExtract: {
        const double count = ToNumber(Pop(frame)), index = ToNumber(Pop(frame));
        const std::string text = ToString(Pop(frame));
        // The index counts from 1: "hello" with index 1 and count 3 gives "hel". An index of 0 or
        // below, or NaN, starts at the first byte. Index 4 with count 10 gives "lo", because
        // substr stops at the end.
        const double from = std::clamp(std::isnan(index) ? 0.0 : std::trunc(index) - 1, 0.0, double(text.size()));
        // A negative or NaN count takes the rest of the string.
        const double size = count < 0 || std::isnan(count) ? double(text.size()) : std::trunc(count);
        Push(frame, NewString(text.substr(static_cast<size_t>(from), static_cast<size_t>(std::min(size, double(text.size()))))));
        break;
    }
    case kPop:
        Pop(frame);
        break;
    case kToInteger: {
        const double number = ToNumber(Pop(frame));
        // NaN becomes 0, and trunc goes toward zero, so -2.7 becomes -2.
        Push(frame, std::isnan(number) ? 0.0 : std::trunc(number));
        break;
    }
    case kGetVariable: {
        const std::string name = ToString(Pop(frame));
        Push(frame, GetVariable(frame, name));
        break;
    }
    case kSetVariable: {
        // The value is on top, the name below it.
        Value value = Pop(frame);
        SetVariable(frame, ToString(Pop(frame)), value);
        break;
    }
    case kSetTarget:
    case kSetTarget2: {
        // SetTarget reads the name from its payload, SetTarget2 from the stack. An empty name goes
        // back to frame.original, and other names are resolved from frame.original, not from the
        // current target.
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
        // Stack order is target, property index, then for kSetProperty the value on top. An empty
        // target string means the current target.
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
        // A non-finite depth clones nothing. The depth is offset by kScriptDepthBase.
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
        // All operands are dropped. When the third one is true, four bound values come off as
        // well.
        Pop(frame);
        Pop(frame);
        if (ToBoolean(Pop(frame)))
            for (int i = 0; i < 4; ++i)
                Pop(frame);
        break;
    }
    case kThrow:
        // Ends the whole script; kTry never enters a catch block for it.
        throw ScriptAbort{"the script threw an exception"};
    case kCastOp: {
        // The object passes through unchanged; the constructor operand below it is dropped.
        Value object = Pop(frame);
        Pop(frame);
        Push(frame, object);
        break;
    }
    case kImplementsOp: {
        Pop(frame);
        // Drops the constructor and the interface list that PopArguments reads.
        PopArguments(frame);
        break;
    }
    case kRandomNumber: {
        const double max = ToNumber(Pop(frame));
        // max is floored first, so 10.7 behaves as 10. Zero, negative and NaN values push 0.
        Push(frame, max > 0 ? std::floor(Random() * std::floor(max)) : 0.0);
        break;
    }
    case kCharToAscii:
    case kMBCharToAscii: {
        const std::string text = ToString(Pop(frame));
        // The unsigned value of the first byte; an empty string gives 0.
        Push(frame, text.empty() ? 0.0 : static_cast<double>(static_cast<std::uint8_t>(text[0])));
        break;
    }
    case kAsciiToChar:
    case kMBAsciiToChar: {
        // The mask keeps one UTF-16 unit: both 65 and 0x10041 push "A", stored as UTF-8.
        const int character = ClampToInt(ToNumber(Pop(frame))) & 0xffff;
        Push(frame, NewString(QString(QChar(character)).toStdString()));
        break;
    }
    case kGetTime:
        Push(frame, static_cast<double>(Milliseconds()));
        break;
    case kDelete: {
        // The name is on top, the object below it. True is pushed only when a member was actually
        // erased.
        const std::string name = Key(ToString(Pop(frame)));
        Object* object = Pop(frame).AsObject();
        boolean(object && object->members.erase(name) > 0);
        break;
    }
    case kDelete2: {
        const std::string name = Key(ToString(Pop(frame)));
        bool deleted = false;
        // Scopes are searched from the innermost outward and the search stops at the first erase.
        // The target clip's own object comes only after them.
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
        // A scope whose end is INT_MAX has no end inside the block, unlike the scopes kWith
        // pushes. The innermost such scope receives the local; without one it goes on the target
        // clip's object or the global object.
        for (size_t i = frame.scope.size(); i-- > 0;)
            if (frame.scopeEnds[i] == INT_MAX) {
                locals = frame.scope[i];
                break;
            }
        if (!locals)
            locals = frame.target ? ClipObject(frame.target) : m_global;
        // DefineLocal2 only declares, so an existing member keeps its value: "var x" after x = 3
        // leaves 3.
        if (code == kDefineLocal || !locals->members.contains(name))
            SetMember(locals, name, value);
        break;
    }
    case kCallFunction: {
        const std::string name = ToString(Pop(frame));
        std::vector<Value> args = PopArguments(frame);
        const Value function = GetVariable(frame, name);
        // The function is looked up as a variable. Its this is the target clip's object, or
        // undefined when there is no target.
        Push(frame, Call(function, frame.target ? Value(ClipObject(frame.target)) : Value(), args));
        break;
    }
    case kCallMethod:
    case kNewMethod: {
        const Value nameValue = Pop(frame);
        const Value object = Pop(frame);
        std::vector<Value> args = PopArguments(frame);
        // An undefined or empty method name means the object itself is the function.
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
        // The value is kept for the caller, and false makes the caller stop running this frame.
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
        // Each pair has the value above its name. A NaN count runs no iteration, and an empty
        // stack ends the loop early.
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
        // Only a clip object whose clip still exists has a path; anything else pushes undefined.
        const auto clip = object && object->kind == Object::Kind::Clip ? object->clip.lock() : nullptr;
        Push(frame, clip ? Value(NewString(TargetPath(*clip))) : Value());
        break;
    }
    case kEnumerate:
    case kEnumerate2: {
        const Value source = code == kEnumerate ? GetVariable(frame, ToString(Pop(frame))) : Pop(frame);
        // The null marks where the names end. The names follow in this order: array indices,
        // members, then named child sprites.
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
        // a > b is evaluated as b < a with the same LessThan.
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
        // On an empty stack, undefined is duplicated.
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
        // The operand is converted first, so "x" becomes NaN and stays NaN.
        Push(frame, ToNumber(Pop(frame)) + (code == kIncrement ? 1 : -1));
        break;
    case kInstanceOf: {
        const Value constructor = Pop(frame);
        const Object* object = Pop(frame).AsObject();
        const Object* prototype = GetMember(constructor, "prototype").AsObject();
        bool found = false;
        int chain = 0;
        // The walk starts at the object's own prototype and follows at most kMaxPrototypeChain
        // links, so even a looped chain ends.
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
            // The count is masked to 5 bits, so 1 << 33 gives 2. The shift is done unsigned, so 1
            // << 31 gives -2147483648 without signed overflow.
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) << (b & 31));
        });
        break;
    case kBitRShift:
        binaryInteger([](std::int32_t a, std::int32_t b) { return a >> (b & 31); });
        break;
    case kBitURShift: {
        const std::int32_t b = ToInt32(ToNumber(Pop(frame)));
        const std::int32_t a = ToInt32(ToNumber(Pop(frame)));
        // The result stays unsigned: -1 >>> 0 pushes 4294967295.
        Push(frame, static_cast<double>(static_cast<std::uint32_t>(a) >> (b & 31)));
        break;
    }
    case kExtends: {
        // The superclass is on top, the subclass below it. The subclass gets a fresh prototype
        // that inherits from the superclass's prototype, with constructor set to the superclass.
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
        // The top is copied without being popped; an index beyond the frame's registers is
        // ignored.
        if (index < static_cast<int>(frame.registers.size()))
            frame.registers[static_cast<size_t>(index)] = frame.stack.empty() ? Value() : frame.stack.back();
        break;
    }
    case kConstantPool: {
        const int count = payload.U16();
        // Functions defined earlier keep the pool they captured, because each holds its own
        // pointer.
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
            // An unknown label leaves the clip where it is.
            const auto found = clip->timeline->labels.find(QByteArray::fromStdString(payload.String()));
            if (found != clip->timeline->labels.end())
                Goto(clip, found->second, false);
        }
        break;
    case kGotoFrame2: {
        const int flags = payload.U8();
        // Bit 0x02 says a bias field follows the flags; bit 0x01 is passed on to GotoFrameOrLabel.
        const int bias = (flags & 0x02) ? payload.U16() : 0;
        const Value frameOrLabel = Pop(frame);
        GotoFrameOrLabel(frame.target, frameOrLabel, flags & 0x01, bias);
        break;
    }
    case kDefineFunction:
    case kDefineFunction2: {
        int codeSize = 0;
        // The function's body directly follows this action in the same block, so pc moves past it.
        // The function keeps a pointer into the block rather than its own copy.
        Object* function = DefineFunction(frame, payloadData, length, code == kDefineFunction2, codeSize);
        if (frame.pc + codeSize > frame.length)
            Malformed();
        frame.pc += codeSize;
        // The name is read again from the payload's start. An anonymous function is pushed; a
        // named one is stored as a variable.
        const std::string name = Payload(payloadData, length).String();
        if (name.empty())
            Push(frame, function);
        else
            SetVariable(frame, name, function);
        break;
    }
    case kTry: {
        // Flag 0x04 means the catch variable is a register number, otherwise a name string. Both
        // are read only to keep the reads in field order.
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
        // A with body that would run past the block's end gets no scope; its actions then run
        // without the object.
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
                // The bits are an IEEE single, widened to double, so 0.1f pushes
                // 0.10000000149011612.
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
                // Read as signed, so 0xFFFFFFFF pushes -1.
                Push(frame, static_cast<double>(static_cast<std::int32_t>(payload.U32())));
                break;
            case 8:
            case 9: {
                const size_t index = type == 8 ? payload.U8() : static_cast<size_t>(payload.U16());
                // Type 8 has a one-byte index, type 9 a two-byte one. An index beyond the pool
                // pushes undefined.
                Push(frame, index < frame.pool->size() ? Value((*frame.pool)[index]) : Value());
                break;
            }
            default:
                // An unknown type has no known size, so the rest of the payload cannot be read and
                // the script ends.
                throw ScriptAbort{"a push of an unknown type"};
            }
        }
        break;
    case kJump:
        jump(payload.S16());
        break;
    case kIf: {
        // The offset is read from the payload whether or not the jump is taken.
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
            // A string that names no label is taken as a frame number: "3" gives index 2. A number
            // counts from 1, so 1 is the first frame.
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

// Reads the function header in field order, returns the body size through codeSize, and wraps the
// result in a function object.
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
        // In DefineFunction2 each parameter names its register; plain functions store 0.
        const int reg = second ? payload.U8() : 0;
        function->params.emplace_back(reg, Key(payload.String()));
    }
    codeSize = payload.U16();
    function->code = frame.code + frame.pc;
    // The stored length is capped to what is left of the block. codeSize keeps the declared size
    // so that Step can check it against the block's end.
    function->length = std::min(codeSize, frame.length - frame.pc);
    function->version = m_version;
    // The scope chain, target and constant pool at definition time are captured and used when the
    // function runs later.
    function->scope = frame.scope;
    function->target = frame.target;
    function->pool = frame.pool;
    Object* object = NewObject(Object::Kind::Function);
    object->function = std::move(function);
    Object* prototype = NewObject();
    // Each function gets a fresh prototype whose constructor points back to it, which Construct
    // and kInstanceOf can then follow.
    SetMember(prototype, "constructor", object);
    SetMember(object, "prototype", prototype);
    return object;
}

}  // namespace swf::avm1
