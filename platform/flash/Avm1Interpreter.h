#pragma once
// The interpreter of the movie script bytecode (the one of DoAction, buttons and clip
// events): a stack machine with a constant pool, registers, variables on the timelines,
// scope chains, functions, objects and arrays. Scripts drive the player through a
// ScriptHost. Every resource a script can grow is capped (SwfLimits.h); a script that
// breaks a cap, jumps out of its block or underflows its stack is stopped and reported,
// and the movie plays on.
#include "platform/flash/Avm1Value.h"
#include "platform/flash/SwfButton.h"

#include <QByteArray>
#include <QPointF>
#include <QString>
#include <functional>
#include <random>

namespace swf {
struct DisplayObject;
}

namespace swf::avm1 {

// What scripts ask of the player.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    virtual std::shared_ptr<TimelineState> RootClip() = 0;
    // Moves `clip` to 0-based `frame` (clamped to its timeline) and plays or stops there.
    // False when the player refuses more go-to steps in this tick: the script then ends.
    virtual bool GotoFrame(const std::shared_ptr<TimelineState>& clip, int frame, bool play) = 0;
    // A copy of `clip` (a sprite) next to it, or a library sprite exported as `exportName`
    // attached to `parent`; null when it cannot be made.
    virtual std::shared_ptr<TimelineState> DuplicateClip(const std::shared_ptr<TimelineState>& clip,
                                                         const QByteArray& name, int depth) = 0;
    virtual std::shared_ptr<TimelineState> AttachClip(const std::shared_ptr<TimelineState>& parent,
                                                      const QByteArray& exportName, const QByteArray& name,
                                                      int depth) = 0;
    virtual void RemoveClip(const std::shared_ptr<TimelineState>& clip) = 0;
    // The pointer on the stage, in twips.
    virtual QPointF PointerTwips() const = 0;
    virtual void ScriptStopped(const QString& reason) = 0;
};

struct Function {
    const char* code = nullptr;  // into the movie's bytes, which outlive the interpreter
    int length = 0;
    int version = 0;
    bool isFunction2 = false;
    int registerCount = 0;
    int flags = 0;  // register preloading of DefineFunction2
    std::vector<std::pair<int, std::string>> params;  // register (0: none) and name
    std::vector<Object*> scope;                       // the scope chain where it was defined
    std::weak_ptr<TimelineState> target;              // the clip it was defined on
    std::shared_ptr<const std::vector<StringRef>> pool;
};

class Interpreter {
public:
    Interpreter(ScriptHost& host, int version);
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    // Runs `actions` with `clip` as their target and `this`.
    void Run(const ActionList& actions, const std::shared_ptr<TimelineState>& clip);
    // Calls the functions of setInterval that are due, between scripts; true when any ran.
    bool RunIntervals();
    // A new tick: the per-tick instruction budget starts again.
    void StartTick() { m_tickSteps = 0; }
    // Frees the objects no live clip, global or function can reach. Only between scripts.
    void Collect(const TimelineState& root);
    std::int64_t StepsRun() const { return m_totalSteps; }

    // For the functions of the player (Avm1Builtins.cpp, Avm1Clip.cpp).
    ScriptHost& Host() { return m_host; }
    std::string Key(std::string name) const;
    Object* NewObject(Object::Kind kind = Object::Kind::Plain);
    Object* NewArray(std::vector<Value> elements = {});
    Object* NewNative(NativeFunction native);
    StringRef NewString(std::string text);
    Value Call(const Value& function, const Value& self, std::vector<Value>& args);
    Value Construct(const Value& constructor, std::vector<Value>& args);
    Value GetMember(const Value& object, const std::string& name);
    void SetMember(const Value& object, const std::string& name, const Value& value);
    double ToNumber(const Value& value) const;
    std::string ToString(const Value& value) const;
    bool ToBoolean(const Value& value) const;
    // Grows an array to `length` elements, within the cap.
    void Resize(Object& array, std::int64_t length);
    Object* Global() { return m_global; }
    // The clip a value refers to: a clip object, or a target path string.
    std::shared_ptr<TimelineState> ClipOf(const Value& value, const std::shared_ptr<TimelineState>& base);
    Object* ClipObject(const std::shared_ptr<TimelineState>& clip);
    double Random() { return std::uniform_real_distribution<double>(0, 1)(m_random); }
    std::int64_t Milliseconds() const;
    // Moves `clip` to a 1-based frame number or a label ("clip:label" names another clip).
    void GotoFrameOrLabel(const std::shared_ptr<TimelineState>& clip, const Value& frameOrLabel, bool play, int bias = 0);
    // The current frame's target clip (null outside a script).
    std::shared_ptr<TimelineState> CurrentTarget() const;
    // setInterval and clearInterval: `function` is called with `self` and `args` every
    // `periodMs` (at least kMinScriptIntervalMs); 0 when the cap of intervals is reached.
    int SetInterval(const Value& function, const Value& self, std::vector<Value> args, double periodMs);
    void ClearInterval(int id);
    // Properties of a clip by their index in GetProperty and SetProperty.
    Value GetClipProperty(const std::shared_ptr<TimelineState>& clip, int index);
    void SetClipProperty(const std::shared_ptr<TimelineState>& clip, int index, const Value& value);
    // The index of a clip property name such as "_x", or -1.
    static int ClipPropertyIndex(const std::string& name);
    static std::string TargetPath(const TimelineState& clip);

private:
    struct Frame;
    void Execute(Frame& frame);
    bool Step(Frame& frame, int code, const char* payload, int length);
    Value Invoke(const Function& function, const Value& self, std::vector<Value>& args, Object* callee);
    void Charge(std::int64_t bytes);
    Value Pop(Frame& frame);
    void Push(Frame& frame, Value value);
    std::vector<Value> PopArguments(Frame& frame);
    Value GetVariable(Frame& frame, const std::string& name);
    void SetVariable(Frame& frame, const std::string& name, const Value& value);
    Value ResolvePath(Frame& frame, const std::string& path);
    Object* DefineFunction(Frame& frame, const char* payload, int length, bool second, int& codeSize);
    bool Goto(const std::shared_ptr<TimelineState>& clip, int frame, bool play);
    Value GetClipMember(const std::shared_ptr<TimelineState>& clip, Object& object, const std::string& name);
    // A member of `object` or of its prototypes, by a key Key() made.
    Value FindMember(const Object* object, const std::string& key) const;
    bool SetClipMember(const std::shared_ptr<TimelineState>& clip, const std::string& name, const Value& value);
    void InstallGlobals();
    void Mark(Object* object);
    void MarkValue(const Value& value);

    struct Interval {
        int id = 0;
        Value function;
        Value self;
        std::vector<Value> args;
        std::int64_t period = 0;
        std::int64_t next = 0;  // Milliseconds() when it is due
    };

    ScriptHost& m_host;
    int m_version;
    std::vector<Interval> m_intervals;
    int m_nextIntervalId = 1;
    std::vector<std::unique_ptr<Object>> m_objects;
    std::int64_t m_heapBytes = 0;
    Object* m_global = nullptr;
    Object* m_objectPrototype = nullptr;
    Object* m_arrayPrototype = nullptr;
    Object* m_stringPrototype = nullptr;
    Object* m_clipPrototype = nullptr;
    std::vector<Frame*> m_frames;  // running, innermost last
    std::int64_t m_steps = 0;      // of the script that runs
    std::int64_t m_tickSteps = 0;
    std::int64_t m_totalSteps = 0;
    std::mt19937 m_random{std::random_device{}()};

    friend void InstallBuiltins(Interpreter& vm, Object* global, Object* objectPrototype, Object* arrayPrototype,
                                Object* stringPrototype, Object* clipPrototype);
};

}  // namespace swf::avm1
