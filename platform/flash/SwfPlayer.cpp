#include "platform/flash/SwfPlayer.h"

#include "platform/flash/SwfLimits.h"

#include <algorithm>

namespace swf {

Player::Player(std::shared_ptr<const Movie> movie, SoundListener* sound)
    : m_movie(std::move(movie)), m_sound(sound), m_root(std::make_shared<TimelineState>()), m_background(m_movie->background)
{
    m_root->timeline = &m_movie->timeline;
    EnterFrame(*m_root, m_root, 0, 0);
    RunActions();
}

void Player::GotoFrame(int frame)
{
    m_actionsRun = m_jumps = 0;
    Jump(m_root, frame, 0);
    RunActions();
}

bool Player::Tick()
{
    m_actionsRun = m_jumps = 0;
    m_moved = false;
    Advance(m_root, 0);
    RunActions();
    return m_moved;
}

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
    const int next = state->frame + 1 >= count ? 0 : state->frame + 1;
    EnterFrame(*state, state, next, nesting);
}

void Player::Jump(const std::shared_ptr<TimelineState>& state, int frame, int nesting)
{
    const int count = static_cast<int>(state->timeline->frames.size());
    EnterFrame(*state, state, std::clamp(frame, 0, std::max(0, count - 1)), nesting);
}

// Frames are rebuilt from the first when going back; going forward applies the display
// commands of the frames in between, but runs the actions of the target frame only.
void Player::EnterFrame(TimelineState& state, const std::shared_ptr<TimelineState>& owner, int frame, int nesting)
{
    const auto& frames = state.timeline->frames;
    if (frame < 0 || frame >= static_cast<int>(frames.size()) || frame == state.frame)
        return;
    m_moved = true;
    if (frame < state.frame) {
        state.displayList.clear();
        state.frame = -1;
        if (&state == m_root.get())
            m_background = m_movie->background;
    }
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
        Place(state, *place, nesting);
    } else if (const auto* remove = std::get_if<RemoveCommand>(&command)) {
        state.displayList.erase(remove->depth);
    } else if (const auto* background = std::get_if<BackgroundCommand>(&command)) {
        if (&state == m_root.get())
            m_background = background->color;
    } else if (const auto* actions = std::get_if<ActionList>(&command)) {
        if (runActions)
            m_pending.push_back({owner, actions, nesting});
    }
}

void Player::Place(TimelineState& state, const PlaceCommand& place, int nesting)
{
    auto existing = state.displayList.find(place.depth);
    const bool modify = place.move && existing != state.displayList.end();
    if (!modify && !place.characterId)
        return;
    DisplayObject object = modify ? std::move(existing->second) : DisplayObject{};
    if (place.characterId && (!modify || object.characterId != *place.characterId)) {
        object.characterId = *place.characterId;
        object.character = m_movie->Find(object.characterId);
        object.sprite.reset();
        if (const auto* sprite = object.character ? std::get_if<Sprite>(object.character) : nullptr) {
            // Sprites that place themselves would multiply without end: nesting and
            // the number of live sprites are capped, and a sprite past a cap stays empty.
            if (nesting + 1 <= kMaxSpriteNesting && *m_liveSprites < kMaxLiveSprites) {
                object.sprite = std::make_shared<TimelineState>();
                object.sprite->timeline = &sprite->timeline;
                object.sprite->liveCount = m_liveSprites;
                ++*m_liveSprites;
            }
        }
    }
    if (place.matrix)
        object.matrix = *place.matrix;
    if (place.colorTransform)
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
    auto sprite = object.sprite;
    const bool fresh = sprite && sprite->frame < 0;
    state.displayList[place.depth] = std::move(object);
    if (fresh)
        EnterFrame(*sprite, sprite, 0, nesting + 1);
}

void Player::RunActions()
{
    while (!m_pending.empty()) {
        const PendingActions pending = m_pending.front();
        m_pending.pop_front();
        const auto state = pending.timeline.lock();
        if (!state)
            continue;
        const int nesting = pending.nesting;
        const int count = static_cast<int>(state->timeline->frames.size());
        for (const Action& action : pending.actions->actions) {
            if (++m_actionsRun > kMaxActionsPerTick || m_jumps > kMaxGotoChain) {
                m_error = QStringLiteral("SWF: frame actions ran more than %1 go-to steps in one frame; playback stopped")
                              .arg(kMaxGotoChain);
                m_root->playing = false;
                m_pending.clear();
                return;
            }
            switch (action.kind) {
            case Action::Kind::Play:
                state->playing = true;
                break;
            case Action::Kind::Stop:
                state->playing = false;
                break;
            case Action::Kind::NextFrame:
            case Action::Kind::PreviousFrame:
                ++m_jumps;
                state->playing = false;
                Jump(state, state->frame + (action.kind == Action::Kind::NextFrame ? 1 : -1), nesting);
                break;
            case Action::Kind::GotoFrame:
                ++m_jumps;
                state->playing = action.play;
                Jump(state, std::min(action.frame, count - 1), nesting);
                break;
            case Action::Kind::GotoLabel: {
                const auto found = state->timeline->labels.find(action.label);
                if (found == state->timeline->labels.end())
                    break;
                ++m_jumps;
                state->playing = action.play;
                Jump(state, found->second, nesting);
                break;
            }
            }
        }
    }
}

}  // namespace swf
