/*
 * Plays a movie's timelines: the root TimelineState and every placed sprite or button own a
 * display list keyed by depth, and entering a frame applies that frame's place, remove, background
 * and action commands. Actions never run while a frame is being built; they are queued in
 * m_pending and run afterwards by RunActions, with init actions put at the front. Tick moves
 * children before their parents, queues enterFrame clip events, runs actions, then intervals, then
 * collects. Scripts call back through GotoFrame, DuplicateClip, AttachClip and RemoveClip, and
 * StartCall resets the per-call caps on go-to steps and sprite creation.
 */
#include "platform/flash/SwfPlayer.h"

#include "platform/flash/SwfLimits.h"

#include <algorithm>

namespace swf {
namespace {

// A button's own timeline: one empty frame. Its display list is filled from the records
// of the state it shows.
const Timeline& ButtonTimeline()
{
    // Built once and shared by every button state; with a single frame, Advance returns before
    // moving it, so a button only changes through ShowButtonState.
    static const Timeline timeline = [] {
        Timeline empty;
        empty.frames.resize(1);
        return empty;
    }();
    return timeline;
}

}  // namespace

// Counts ancestors through the weak parent links, giving 0 for the root and 2 for a sprite inside
// a sprite on the root; the loop stops once past kMaxSpriteNesting, so a long chain costs at most
// kMaxSpriteNesting + 1 steps.
int NestingOf(const TimelineState& state)
{
    int nesting = 0;
    for (auto parent = state.parent.lock(); parent && nesting <= kMaxSpriteNesting; parent = parent->parent.lock())
        ++nesting;
    return nesting;
}

Player::Player(std::shared_ptr<const Movie> movie, SoundListener* sound)
    : m_movie(std::move(movie)), m_sound(sound), m_root(std::make_shared<TimelineState>()), m_background(m_movie->background)
{
    // The interpreter must exist before frame 0 is entered, and the timeline must be set before
    // EnterFrame reads it.
    m_script = std::make_unique<avm1::Interpreter>(static_cast<avm1::ScriptHost&>(*this), m_movie->version);
    m_root->timeline = &m_movie->timeline;
    EnterFrame(*m_root, m_root, 0, 0);
    RunActions();
    m_script->Collect(*m_root);
}

Player::~Player() = default;

// Every entry point calls this first, so the go-to and sprite-creation caps count per call rather
// than over the movie's life.
void Player::StartCall()
{
    m_jumps = 0;
    m_spritesMade = 0;
    m_script->StartTick();
}

void Player::GotoFrame(int frame)
{
    StartCall();
    Jump(m_root, frame, 0);
    FinishScripts();
}

// Returns true when a frame was entered, any action ran or an interval fired. The second
// RunActions runs what interval callbacks queued.
bool Player::Tick()
{
    m_moved = false;
    StartCall();
    Advance(m_root, 0);
    BroadcastClipEvent(ClipEvent::kEnterFrame);
    RunActions();
    if (m_script->RunIntervals())
        m_moved = true;
    RunActions();
    m_script->Collect(*m_root);
    return m_moved;
}

void Player::FinishScripts()
{
    RunActions();
    m_script->Collect(*m_root);
}

// The children are copied out before the parent moves because the parent's EnterFrame can place or
// remove entries. Children advance even when their parent is stopped.
void Player::Advance(const std::shared_ptr<TimelineState>& state, int nesting)
{
    // Sprites already on the list move first; sprites placed by this step start at their
    // first frame and move with the next tick.
    std::vector<std::shared_ptr<TimelineState>> children;
    for (auto& [depth, object] : state->displayList)
        if (object.sprite)
            children.push_back(object.sprite);
    if (nesting < kMaxSpriteNesting)
        for (const auto& child : children)
            Advance(child, nesting + 1);

    const int count = static_cast<int>(state->timeline->frames.size());
    if (!state->playing || count <= 1)
        return;
    // Wraps at the end: with 3 frames, frame 2 goes to 0, which EnterFrame handles as going back
    // and rebuilds from the first frame.
    const int next = state->frame + 1 >= count ? 0 : state->frame + 1;
    EnterFrame(*state, state, next, nesting);
}

void Player::Jump(const std::shared_ptr<TimelineState>& state, int frame, int nesting)
{
    const int count = static_cast<int>(state->timeline->frames.size());
    // Out-of-range targets are clamped: with 5 frames, a jump to 9 enters frame 4. An empty
    // timeline clamps to 0, which EnterFrame then rejects.
    EnterFrame(*state, state, std::clamp(frame, 0, std::max(0, count - 1)), nesting);
}

// Frames are rebuilt from the first when going back (clips made by scripts stay); going
// forward applies the display commands of the frames in between, but runs the actions of
// the target frame only.
void Player::EnterFrame(TimelineState& state, const std::shared_ptr<TimelineState>& owner, int frame, int nesting)
{
    const auto& frames = state.timeline->frames;
    // A jump to the current frame is a no-op, so it neither reruns that frame's actions nor
    // rebuilds the list.
    if (frame < 0 || frame >= static_cast<int>(frames.size()) || frame == state.frame)
        return;
    m_moved = true;
    // Timeline objects are dropped and the frame is reset to -1 so the loop below replays from
    // frame 0. Objects marked dynamic are kept, and the root also returns to the movie's
    // background.
    if (frame < state.frame) {
        std::erase_if(state.displayList, [](const auto& entry) { return !entry.second.dynamic; });
        state.frame = -1;
        if (&state == m_root.get())
            m_background = m_movie->background;
    }
    // Only the target frame queues its frame actions; the frames in between still apply their
    // places, removes, backgrounds and init actions.
    for (int f = state.frame + 1; f <= frame; ++f)
        for (const FrameCommand& command : frames[f])
            Apply(state, command, nesting, f == frame, owner);
    state.frame = frame;
    NotifySound(owner, frame);
}

void Player::NotifySound(const std::shared_ptr<TimelineState>& owner, int frame)
{
    if (!m_sound || !owner)
        return;
    for (const FrameCommand& command : owner->timeline->frames[frame]) {
        if (const auto* start = std::get_if<StartSoundCommand>(&command))
            m_sound->StartSound(*start);
        else if (const auto* block = std::get_if<StreamBlockCommand>(&command))
            m_sound->StreamBlock(owner, frame, *block);
    }
}

void Player::Apply(TimelineState& state, const FrameCommand& command, int nesting, bool runActions,
                   const std::shared_ptr<TimelineState>& owner)
{
    if (const auto* place = std::get_if<PlaceCommand>(&command)) {
        Place(owner, *place, nesting);
    } else if (const auto* remove = std::get_if<RemoveCommand>(&command)) {
        Remove(state, remove->depth);
    } else if (const auto* background = std::get_if<BackgroundCommand>(&command)) {
        if (&state == m_root.get())
            m_background = background->color;
    } else if (const auto* actions = std::get_if<ActionList>(&command)) {
        // Init actions run once, before the frame actions, even in a frame jumped over.
        if (actions->init) {
            // The set is keyed by the ActionList's address, so each init block runs once per
            // player, even after a rewind. It runs against the root and goes ahead of any frame
            // actions already queued.
            if (m_initDone.insert(actions).second)
                m_pending.push_front({m_root, actions, nullptr});
        } else if (runActions) {
            m_pending.push_back({owner, actions, nullptr});
        }
    }
}

DisplayObject* Player::Place(const std::shared_ptr<TimelineState>& owner, const PlaceCommand& place, int nesting)
{
    TimelineState& state = *owner;
    auto existing = state.displayList.find(place.depth);
    // A move with nothing at that depth is handled as a new placement, which then needs a
    // character id.
    const bool modify = place.move && existing != state.displayList.end();
    if (!modify && !place.characterId)
        return nullptr;
    DisplayObject object = modify ? std::move(existing->second) : DisplayObject{};
    // A new character at a depth, or a new placement, drops the old sprite state and the scripted
    // mark, so the old clip's state is released.
    if (place.characterId && (!modify || object.characterId != *place.characterId)) {
        object.characterId = *place.characterId;
        object.character = m_movie->Find(object.characterId);
        object.sprite.reset();
        object.scripted = false;
        const auto* sprite = object.character ? std::get_if<Sprite>(object.character) : nullptr;
        const auto* button = object.character ? std::get_if<Button>(object.character) : nullptr;
        // Sprites that place themselves would multiply without end: nesting and the
        // number of live sprites are capped, and a sprite past a cap stays empty.
        if ((sprite || button) && nesting + 1 <= kMaxSpriteNesting && *m_liveSprites < kMaxLiveSprites
            && m_spritesMade < kMaxSpritesMadePerCall) {
            ++m_spritesMade;
            object.sprite = std::make_shared<TimelineState>();
            object.sprite->timeline = sprite ? &sprite->timeline : &ButtonTimeline();
            object.sprite->button = button;
            object.sprite->parent = owner;
            object.sprite->depth = place.depth;
            object.sprite->liveCount = m_liveSprites;
            ++*m_liveSprites;
        }
    }
    // A script that moved or recoloured the object keeps it where it put it.
    if (place.matrix && !object.scripted)
        object.matrix = *place.matrix;
    if (place.colorTransform && !object.scripted)
        object.colorTransform = *place.colorTransform;
    if (place.ratio)
        object.ratio = *place.ratio;
    if (place.clipDepth)
        object.clipDepth = *place.clipDepth;
    if (!place.name.isEmpty())
        object.name = place.name;
    if (place.filters)
        object.filters = *place.filters;
    if (place.blendMode)
        object.blendMode = *place.blendMode;
    if (place.cacheAsBitmap)
        object.cacheAsBitmap = *place.cacheAsBitmap;
    if (place.visible)
        object.visible = *place.visible;
    if (place.opaqueBackground)
        object.opaqueBackground = place.opaqueBackground;
    if (place.clipActions)
        object.clipActions = place.clipActions;
    auto sprite = object.sprite;
    // A sprite whose state has never entered a frame gets frame 0, its Up state if it is a button,
    // and its load event.
    const bool fresh = sprite && sprite->frame < 0;
    // The object is stored in the parent's list before the child's first frame is entered, so the
    // load event reads the stored object.
    DisplayObject& placed = state.displayList[place.depth] = std::move(object);
    if (fresh) {
        EnterFrame(*sprite, sprite, 0, nesting + 1);
        if (sprite->button)
            ShowButtonState(sprite, ButtonState::Up);
        QueueClipEvent(sprite, placed, ClipEvent::kLoad);
    }
    return &state.displayList[place.depth];
}

void Player::Remove(TimelineState& state, int depth)
{
    const auto found = state.displayList.find(depth);
    if (found == state.displayList.end())
        return;
    // Unload handlers get a strong reference to the clip, so the clip state outlives the erase
    // below until its handlers have run.
    if (found->second.sprite)
        QueueClipEvent(found->second.sprite, found->second, ClipEvent::kUnload, true);
    state.displayList.erase(found);
}

void Player::QueueClipEvent(const std::shared_ptr<TimelineState>& clip, const DisplayObject& object,
                            std::uint32_t event, bool keepAlive)
{
    if (!object.clipActions)
        return;
    for (const ClipAction& handler : object.clipActions->handlers)
        if (handler.events & event)
            m_pending.push_back({clip, &handler.actions, keepAlive ? clip : nullptr});
}

void Player::BroadcastClipEvent(std::uint32_t event)
{
    // A depth-first walk with an explicit stack. Every sprite at every depth is visited, and each
    // one's handlers are queued.
    std::vector<const TimelineState*> clips{m_root.get()};
    while (!clips.empty()) {
        const TimelineState* clip = clips.back();
        clips.pop_back();
        for (const auto& [depth, object] : clip->displayList) {
            if (!object.sprite)
                continue;
            QueueClipEvent(object.sprite, object, event);
            clips.push_back(object.sprite.get());
        }
    }
}

void Player::RunActions()
{
    // The front entry is copied and popped before it runs, because Run can queue more actions;
    // those run in this same loop. Clips already released are skipped.
    while (!m_pending.empty()) {
        const PendingActions pending = m_pending.front();
        m_pending.pop_front();
        const auto state = pending.timeline.lock();
        if (!state)
            continue;
        m_moved = true;
        m_script->Run(*pending.actions, state);
    }
}

bool Player::GotoFrame(const std::shared_ptr<TimelineState>& clip, int frame, bool play)
{
    // Counts go-tos since StartCall. Past the cap, the root stops, queued actions are dropped, and
    // the error is kept in m_error.
    if (++m_jumps > kMaxGotoChain) {
        m_error = QStringLiteral("SWF: frame actions ran more than %1 go-to steps in one frame; playback stopped")
                      .arg(kMaxGotoChain);
        m_root->playing = false;
        m_pending.clear();
        return false;
    }
    clip->playing = play;
    Jump(clip, frame, NestingOf(*clip));
    return true;
}

std::shared_ptr<TimelineState> Player::DuplicateClip(const std::shared_ptr<TimelineState>& clip, const QByteArray& name,
                                                     int depth)
{
    const auto parent = clip->parent.lock();
    // The root and buttons cannot be copied. The clip must still be the sprite at its recorded
    // depth in its parent.
    if (!parent || clip->button)
        return nullptr;
    const auto source = parent->displayList.find(clip->depth);
    if (source == parent->displayList.end() || source->second.sprite != clip)
        return nullptr;
    // Visibility is read first and set on the copy after Place, because the place command built
    // here does not carry it.
    const bool visible = source->second.visible;
    PlaceCommand place;
    place.depth = depth;
    place.characterId = source->second.characterId;
    place.matrix = source->second.matrix;
    place.colorTransform = source->second.colorTransform;
    place.name = name;
    place.clipActions = source->second.clipActions;
    DisplayObject* copy = Place(parent, place, NestingOf(*parent));
    if (!copy)
        return nullptr;
    // Dynamic objects survive the rebuild done when their parent's timeline goes back.
    copy->dynamic = true;
    copy->visible = visible;
    return copy->sprite;
}

std::shared_ptr<TimelineState> Player::AttachClip(const std::shared_ptr<TimelineState>& parent,
                                                  const QByteArray& exportName, const QByteArray& name, int depth)
{
    const auto found = m_movie->exports.find(exportName);
    const Character* character = found == m_movie->exports.end() ? nullptr : m_movie->Find(found->second);
    // Only an exported sprite can be attached; an unknown name or another character kind gives
    // null.
    if (!character || !std::holds_alternative<Sprite>(*character))
        return nullptr;
    PlaceCommand place;
    place.depth = depth;
    place.characterId = found->second;
    place.name = name;
    DisplayObject* attached = Place(parent, place, NestingOf(*parent));
    if (!attached)
        return nullptr;
    attached->dynamic = true;
    return attached->sprite;
}

void Player::RemoveClip(const std::shared_ptr<TimelineState>& clip)
{
    const auto parent = clip->parent.lock();
    if (!parent)
        return;
    const auto found = parent->displayList.find(clip->depth);
    // Nothing is removed if another object has since taken the clip's depth.
    if (found != parent->displayList.end() && found->second.sprite == clip)
        Remove(*parent, clip->depth);
}

}  // namespace swf
