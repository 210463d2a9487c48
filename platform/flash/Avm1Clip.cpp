// Movie clips as scripts see them: target paths, clip objects, and the properties (_x,
// _alpha, _currentframe...) that read and change the player's display objects.
#include "platform/flash/Avm1Convert.h"
#include "platform/flash/Avm1Frame.h"
#include "platform/flash/Avm1Interpreter.h"
#include "platform/flash/SwfLimits.h"
#include "platform/flash/SwfPlayer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <cmath>
#include <numbers>

namespace swf::avm1 {
namespace {

constexpr double kTwips = 20;
// Positions and scales a script can set: the range of the file's own twips coordinates,
// and scales that keep a twip-sized shape within it.
constexpr double kMaxPosition = 107374182;
constexpr double kMaxScale = 1e6;

// The order of these values must match kPropertyNames, because ClipPropertyIndex returns a
// position in that array and callers pass it back as a Property.
enum Property {
    kX, kY, kXScale, kYScale, kCurrentFrame, kTotalFrames, kAlpha, kVisible, kWidth, kHeight, kRotation,
    kTarget, kFramesLoaded, kName, kDropTarget, kUrl, kHighQuality, kFocusRect, kSoundBufferTime, kQuality,
    kXMouse, kYMouse,
};
// The size 22 equals the number of Property values, so every property has exactly one name at the
// same index.
constexpr std::array<const char*, 22> kPropertyNames = {
    "_x", "_y", "_xscale", "_yscale", "_currentframe", "_totalframes", "_alpha", "_visible", "_width", "_height",
    "_rotation", "_target", "_framesloaded", "_name", "_droptarget", "_url", "_highquality", "_focusrect",
    "_soundbuftime", "_quality", "_xmouse", "_ymouse",
};

// Finds the entry that places this clip in its parent, looked up by the clip's depth. It returns
// null when the parent is gone, as for the main timeline, or when that depth now holds a different
// sprite, for example after the clip was replaced.
DisplayObject* DisplayOf(const TimelineState& clip)
{
    const auto parent = clip.parent.lock();
    if (!parent)
        return nullptr;
    const auto found = parent->displayList.find(clip.depth);
    return found != parent->displayList.end() && found->second.sprite.get() == &clip ? &found->second : nullptr;
}

// Declared ahead because ContentBounds and BoundsOf call each other for nested sprites.
QRectF BoundsOf(const DisplayObject& object, int nesting);

// The area the clip's display list covers, in its own coordinates (twips).
QRectF ContentBounds(const TimelineState& clip, int nesting)
{
    QRectF bounds;
    // Past the nesting cap the subtree counts as empty, which bounds the recursion.
    if (nesting > kMaxSpriteNesting)
        return bounds;
    // Children with a nonzero clipDepth are left out. Each other child's own bounds are mapped
    // through its matrix into this clip's space and united.
    for (const auto& [depth, child] : clip.displayList)
        if (child.clipDepth == 0)
            bounds |= child.matrix.mapRect(BoundsOf(child, nesting + 1));
    return bounds;
}

// Bounds in the object's own space, before its matrix: a sprite measures its children, shapes and
// edit text use their stored bounds, and any other character counts as empty.
QRectF BoundsOf(const DisplayObject& object, int nesting)
{
    if (object.sprite)
        return ContentBounds(*object.sprite, nesting);
    if (const auto* shape = object.character ? std::get_if<BuiltShape>(object.character) : nullptr)
        return shape->bounds;
    if (const auto* text = object.character ? std::get_if<EditText>(object.character) : nullptr)
        return text->bounds;
    return {};
}

struct Decomposed {
    double xScale, yScale, rotation;  // scales as factors, rotation in radians
};

// Each scale is the length of one matrix row and the rotation is the angle of the x row. Example:
// m11=0, m12=2, m21=-3, m22=0 gives xScale 2, yScale 3 and rotation pi/2.
Decomposed Decompose(const QTransform& m)
{
    return {std::hypot(m.m11(), m.m12()), std::hypot(m.m21(), m.m22()), std::atan2(m.m12(), m.m11())};
}

// Rebuilds the matrix from scales and rotation and keeps only the old translation, so the result
// never has skew.
QTransform Compose(const Decomposed& d, const QTransform& old)
{
    const double c = std::cos(d.rotation), s = std::sin(d.rotation);
    return QTransform(d.xScale * c, d.xScale * s, -d.yScale * s, d.yScale * c, old.dx(), old.dy());
}

}  // namespace

// Only the input is lowered before comparing, since the table is already lowercase. "_X" and
// "_Alpha" therefore match, and anything not starting with '_' is rejected at once.
int Interpreter::ClipPropertyIndex(const std::string& name)
{
    if (name.size() < 2 || name[0] != '_')
        return -1;
    for (size_t i = 0; i < kPropertyNames.size(); ++i)
        if (name.size() == std::strlen(kPropertyNames[i]) &&
            std::equal(name.begin(), name.end(), kPropertyNames[i],
                       [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; }))
            return static_cast<int>(i);
    return -1;
}

// Walks up from the clip, collecting instance names until it reaches a timeline with no placing
// object, then joins them from the top down. A clip "b" inside "a" gives "/a/b", and the main
// timeline gives "/".
std::string Interpreter::TargetPath(const TimelineState& clip)
{
    std::vector<std::string> names;
    const TimelineState* at = &clip;
    // The guard caps the walk at kMaxSpriteNesting * 4 + 1 steps, however the parent links are
    // arranged.
    for (int guard = 0; at && guard <= kMaxSpriteNesting * 4; ++guard) {
        const DisplayObject* object = DisplayOf(*at);
        if (!object)
            break;
        names.push_back(object->name.toStdString());
        at = at->parent.lock().get();
    }
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        path += "/" + *it;
    return path.empty() ? "/" : path;
}

// Creates the script object on first use and caches it on the clip. Later calls return the same
// Object, so comparing two references to one clip by identity holds.
Object* Interpreter::ClipObject(const std::shared_ptr<TimelineState>& clip)
{
    if (!clip)
        return nullptr;
    if (!clip->scriptObject) {
        Object* object = NewObject(Object::Kind::Clip);
        object->clip = clip;
        clip->scriptObject = object;
    }
    return clip->scriptObject;
}

// A clip object resolves to its clip while that clip is alive. A string is read as a path from
// base, and any other value gives null. Slash and dot both separate segments, and a leading '/'
// starts at the root. Example: with child "a" holding "b", both "a.b" and "/a/../a/b" reach b.
std::shared_ptr<TimelineState> Interpreter::ClipOf(const Value& value, const std::shared_ptr<TimelineState>& base)
{
    if (const Object* object = value.AsObject())
        return object->kind == Object::Kind::Clip ? object->clip.lock() : nullptr;
    if (!value.IsString())
        return nullptr;
    const std::string& path = value.AsString();
    std::shared_ptr<TimelineState> at = base;
    size_t pos = 0;
    if (!path.empty() && path[0] == '/') {
        at = m_host.RootClip();
        pos = 1;
    }
    while (at && pos < path.size()) {
        const size_t end = path.find_first_of("/.", pos);
        const std::string part = Key(path.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        pos = end == std::string::npos ? path.size() : end + 1;
        // Empty segments, such as from "a//b" or a trailing separator, and "this" leave the
        // position unchanged.
        if (part.empty() || part == "this")
            continue;
        if (part == ".." || part == "_parent") {
            at = at->parent.lock();
        } else if (part == "_root" || part == "_level0") {
            at = m_host.RootClip();
        } else {
            std::shared_ptr<TimelineState> child;
            // When several non-button children match, the last one in the display list's iteration
            // order wins.
            for (const auto& [depth, object] : at->displayList)
                if (object.sprite && !object.sprite->button && Key(object.name.toStdString()) == part)
                    child = object.sprite;
            if (!child && at->scriptObject) {
                // A variable of the clip holding a clip reference.
                const auto member = at->scriptObject->members.find(part);
                const Object* object = member != at->scriptObject->members.end() ? member->second.AsObject() : nullptr;
                if (object && object->kind == Object::Kind::Clip)
                    child = object->clip.lock();
            }
            // An unresolved segment makes at null, which ends the loop, so the whole path gives
            // null.
            at = child;
        }
    }
    return at;
}

// Values are read from the placing object. The main timeline reads as an identity matrix, alpha
// 100 and visible true. Positions come in pixels, scales in percent and rotation in degrees. A
// matrix scaled by 2 and turned 90 degrees reads as _xscale 200 and _rotation 90.
Value Interpreter::GetClipProperty(const std::shared_ptr<TimelineState>& clip, int index)
{
    const DisplayObject* object = DisplayOf(*clip);
    const QTransform matrix = object ? object->matrix : QTransform();
    switch (index) {
    case kX:
        return matrix.dx() / kTwips;
    case kY:
        return matrix.dy() / kTwips;
    case kXScale:
        return Decompose(matrix).xScale * 100;
    case kYScale:
        return Decompose(matrix).yScale * 100;
    case kRotation:
        return Decompose(matrix).rotation * 180 / std::numbers::pi;
    case kCurrentFrame:
        // frame is stored zero-based, while scripts count frames from 1.
        return clip->frame + 1;
    case kTotalFrames:
    case kFramesLoaded:
        // Both report the full frame count, as if every frame were already loaded.
        return static_cast<int>(clip->timeline->frames.size());
    case kAlpha:
        return object ? object->colorTransform.alphaMultiply * 100 : 100.0;
    case kVisible:
        return object ? object->visible : true;
    case kWidth:
    case kHeight: {
        // The local bounds go through the clip's own matrix, so scale and rotation count. A
        // 100-twip-wide shape at xScale 2 reads as 200 twips, which is _width 10.
        const QRectF bounds = object ? matrix.mapRect(BoundsOf(*object, 0)) : ContentBounds(*clip, 0);
        return (index == kWidth ? bounds.width() : bounds.height()) / kTwips;
    }
    case kTarget:
        return NewString(TargetPath(*clip));
    case kName:
        return NewString(object ? object->name.toStdString() : std::string());
    // These properties are not tracked, so they return fixed values.
    case kDropTarget:
    case kUrl:
        return NewString({});
    case kHighQuality:
    case kFocusRect:
        return 1;
    case kSoundBufferTime:
        return 5;
    case kQuality:
        return NewString("HIGH");
    case kXMouse:
    case kYMouse: {
        // The pointer in the clip's own coordinates.
        QTransform toStage;
        // Multiplies the placement matrices from the clip outward to build the clip-to-stage
        // transform. Its inverse maps the pointer's stage twips into the clip's space.
        for (const TimelineState* at = clip.get(); at;) {
            const DisplayObject* placed = DisplayOf(*at);
            if (!placed)
                break;
            toStage = toStage * placed->matrix;
            at = at->parent.lock().get();
        }
        const QPointF local = toStage.inverted().map(m_host.PointerTwips());
        return (index == kXMouse ? local.x() : local.y()) / kTwips;
    }
    default:
        return Value();
    }
}

// Only a clip with a placing object can change. _name and _visible accept any value. Every other
// property takes a number, and NaN or infinity is ignored.
void Interpreter::SetClipProperty(const std::shared_ptr<TimelineState>& clip, int index, const Value& value)
{
    DisplayObject* object = DisplayOf(*clip);
    if (!object)
        return;  // the main timeline keeps its place
    if (index == kName) {
        object->name = QByteArray::fromStdString(ToString(value));
        return;
    }
    if (index == kVisible) {
        object->visible = ToBoolean(value);
        return;
    }
    const double raw = ToNumber(value);
    if (!std::isfinite(raw))
        return;
    const bool isScale = index == kXScale || index == kYScale || index == kWidth || index == kHeight;
    // Scales and sizes are clamped to plus or minus 1e6, and all other numbers to the position
    // range. For example, _x = 2e8 becomes 107374182, which is dx 2147483640 twips.
    const double number = std::clamp(raw, isScale ? -kMaxScale : -kMaxPosition, isScale ? kMaxScale : kMaxPosition);
    QTransform& matrix = object->matrix;
    Decomposed parts = Decompose(matrix);
    switch (index) {
    case kX:
        matrix = QTransform(matrix.m11(), matrix.m12(), matrix.m21(), matrix.m22(), number * kTwips, matrix.dy());
        break;
    case kY:
        matrix = QTransform(matrix.m11(), matrix.m12(), matrix.m21(), matrix.m22(), matrix.dx(), number * kTwips);
        break;
    case kXScale:
        // Compose keeps the other axis's scale and the rotation while this one changes.
        parts.xScale = number / 100;
        matrix = Compose(parts, matrix);
        break;
    case kYScale:
        parts.yScale = number / 100;
        matrix = Compose(parts, matrix);
        break;
    case kRotation:
        parts.rotation = number * std::numbers::pi / 180;
        matrix = Compose(parts, matrix);
        break;
    case kAlpha:
        object->colorTransform.alphaMultiply = number / 100;
        break;
    case kWidth:
    case kHeight: {
        // The current size is measured after the matrix, in twips. The matching axis scale is
        // multiplied by target over current. At 10 pixels wide (200 twips), setting _width 20
        // gives a factor of 400/200 = 2.
        const QRectF bounds = matrix.mapRect(BoundsOf(*object, 0));
        const double size = index == kWidth ? bounds.width() : bounds.height();
        // Content with no extent cannot be resized by scaling, so the request is ignored.
        if (size <= 0)
            return;
        (index == kWidth ? parts.xScale : parts.yScale) *= number * kTwips / size;
        matrix = Compose(parts, matrix);
        break;
    }
    default:
        return;  // read-only
    }
    // Only reached after a numeric change has been applied. Read-only indices and ignored values
    // return before it.
    object->scripted = true;
}

// Names are looked up in this order: _parent, _root/_level0, the built-in properties, the object's
// own members, named child clips, then the prototype chain. An own member hides a child clip with
// the same name, but nothing can hide "_x". The main timeline's _parent is undefined.
Value Interpreter::GetClipMember(const std::shared_ptr<TimelineState>& clip, Object& object, const std::string& name)
{
    if (name == "_parent") {
        const auto parent = clip->parent.lock();
        return parent ? Value(ClipObject(parent)) : Value();
    }
    if (name == "_root" || name == "_level0")
        return ClipObject(m_host.RootClip());
    if (const int index = ClipPropertyIndex(name); index >= 0)
        return GetClipProperty(clip, index);
    if (const auto found = object.members.find(name); found != object.members.end())
        return found->second;
    for (const auto& [depth, child] : clip->displayList)
        if (child.sprite && !child.sprite->button && Key(child.name.toStdString()) == name)
            return ClipObject(child.sprite);
    int chain = 0;
    for (const Object* p = object.prototype; p && chain < kMaxPrototypeChain; p = p->prototype, ++chain)
        if (const auto found = p->members.find(name); found != p->members.end())
            return found->second;
    return Value();
}

// True means the name was a built-in property, even when the write was ignored. False tells the
// caller to store it as an ordinary member.
bool Interpreter::SetClipMember(const std::shared_ptr<TimelineState>& clip, const std::string& name, const Value& value)
{
    const int index = ClipPropertyIndex(name);
    if (index < 0)
        return false;
    SetClipProperty(clip, index, value);
    return true;
}

}  // namespace swf::avm1
