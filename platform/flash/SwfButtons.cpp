// Buttons of the player: the pointer's hit test against the buttons' hit areas, their
// state changes with the condition actions and sounds those ask for, and the mouse
// events of clips.
#include "platform/flash/SwfLimits.h"
#include "platform/flash/SwfPlayer.h"

namespace swf {
namespace {

// The sound slot of DefineButtonSound for a transition, or -1.
int SoundSlot(int condition)
{
    // The slots follow the order in which DefineButtonSound stores them; other transitions have no
    // sound.
    switch (condition) {
    case ButtonCondition::kOverUpToIdle:
        return 0;
    case ButtonCondition::kIdleToOverUp:
        return 1;
    case ButtonCondition::kOverUpToOverDown:
        return 2;
    case ButtonCondition::kOverDownToOverUp:
        return 3;
    default:
        return -1;
    }
}

bool HitsButton(const Button& button, const Movie& movie, const QTransform& world, const QPointF& point)
{
    for (const ButtonRecord& record : button.records) {
        if (!(record.states & static_cast<int>(ButtonState::Hit)))
            continue;
        const Character* character = movie.Find(record.characterId);
        const auto* shape = character ? std::get_if<BuiltShape>(character) : nullptr;
        if (!shape)
            continue;
        bool invertible = false;
        // record.matrix * world applies the record's matrix first, so the inverse brings the stage
        // point into the shape's own space. A matrix that cannot be inverted, such as scale 0,
        // makes that record unhittable.
        const QTransform inverse = (record.matrix * world).inverted(&invertible);
        if (invertible && shape->outline.contains(inverse.map(point)))
            return true;
    }
    return false;
}

// The topmost button whose hit area holds `point`, searching `clip` and its sprites.
std::shared_ptr<TimelineState> FindButton(const TimelineState& clip, const Movie& movie, const QTransform& world,
                                          const QPointF& point, int nesting)
{
    if (nesting > kMaxSpriteNesting)
        return nullptr;
    // Walking the display list backwards tests the later entries, which are drawn on top, first.
    // The first hit is therefore the topmost button.
    for (auto it = clip.displayList.rbegin(); it != clip.displayList.rend(); ++it) {
        const DisplayObject& object = it->second;
        // Masks (clipDepth above 0), hidden objects and non-sprite characters are never hit.
        if (!object.sprite || !object.visible || object.clipDepth > 0)
            continue;
        const QTransform transform = object.matrix * world;
        // A button is tested only through its own hit records and is not searched inside. A plain
        // sprite is searched with the combined transform.
        if (object.sprite->button) {
            if (HitsButton(*object.sprite->button, movie, transform, point))
                return object.sprite;
        } else if (auto found = FindButton(*object.sprite, movie, transform, point, nesting + 1)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

std::shared_ptr<TimelineState> Player::ButtonAt(const QPointF& stageTwips) const
{
    return FindButton(*m_root, *m_movie, QTransform(), stageTwips, 0);
}

void Player::ShowButtonState(const std::shared_ptr<TimelineState>& button, ButtonState state)
{
    button->buttonState = state;
    // The children are rebuilt from the records that carry the new state's bit. They are placed at
    // this button's nesting so the sprite cap still applies.
    button->displayList.clear();
    const int nesting = NestingOf(*button);
    for (const ButtonRecord& record : button->button->records) {
        if (!(record.states & static_cast<int>(state)))
            continue;
        PlaceCommand place;
        place.depth = record.depth;
        place.characterId = record.characterId;
        place.matrix = record.matrix;
        place.colorTransform = record.colorTransform;
        Place(button, place, nesting);
    }
    m_moved = true;
}

void Player::ButtonTransition(const std::shared_ptr<TimelineState>& button, int condition, ButtonState state)
{
    // Rebuilding only on a real change keeps alive the children of a state that is already shown.
    if (button->buttonState != state)
        ShowButtonState(button, state);
    // Button actions run on the timeline the button is placed in.
    const auto owner = button->parent.lock();
    // Matching actions are queued in m_pending rather than run here. They are queued only while
    // the owning timeline is still alive.
    for (const ButtonAction& action : button->button->actions)
        if ((action.conditions & condition) && owner)
            m_pending.push_back({owner, &action.actions, nullptr});
    const int slot = SoundSlot(condition);
    if (slot >= 0 && button->button->sounds[static_cast<size_t>(slot)].id != 0 && m_buttonSound)
        m_buttonSound(button->button->sounds[static_cast<size_t>(slot)]);
}

bool Player::PointerMove(const QPointF& stageTwips)
{
    // m_moved starts false, so the return value tells the caller whether this call changed what is
    // shown.
    m_moved = false;
    StartCall();
    m_pointer = stageTwips;
    const auto hit = ButtonAt(stageTwips);
    // While a press is held, only the pressed button reacts. Whether its Down picture shows tells
    // if the pointer was over it, and crossing its edge swaps between Down and Over.
    if (const auto pressed = m_pressed.lock(); m_pointerDown && pressed) {
        const bool wasOver = pressed->buttonState == ButtonState::Down;
        if (wasOver != (hit == pressed))
            ButtonTransition(pressed, wasOver ? ButtonCondition::kOverDownToOutDown : ButtonCondition::kOutDownToOverDown,
                             wasOver ? ButtonState::Over : ButtonState::Down);
    } else if (const auto hovered = m_hovered.lock(); hit != hovered) {
        if (hovered)
            ButtonTransition(hovered, ButtonCondition::kOverUpToIdle, ButtonState::Up);
        if (hit)
            ButtonTransition(hit, ButtonCondition::kIdleToOverUp, ButtonState::Over);
    }
    m_hovered = hit;
    BroadcastClipEvent(ClipEvent::kMouseMove);
    FinishScripts();
    return m_moved;
}

bool Player::PointerPress()
{
    m_moved = false;
    StartCall();
    // A press on empty space still marks the pointer down and leaves m_pressed empty, so later
    // moves fall back to hover handling.
    m_pointerDown = true;
    const auto hit = ButtonAt(m_pointer);
    if (hit)
        ButtonTransition(hit, ButtonCondition::kOverUpToOverDown, ButtonState::Down);
    m_pressed = hit;
    m_hovered = hit;
    BroadcastClipEvent(ClipEvent::kMouseDown);
    FinishScripts();
    return m_moved;
}

bool Player::PointerRelease()
{
    m_moved = false;
    StartCall();
    m_pointerDown = false;
    const auto hit = ButtonAt(m_pointer);
    if (const auto pressed = m_pressed.lock()) {
        // Release over the pressed button is the release condition and shows Over. Release
        // anywhere else is release outside and shows Up.
        if (hit == pressed)
            ButtonTransition(pressed, ButtonCondition::kOverDownToOverUp, ButtonState::Over);
        else
            ButtonTransition(pressed, ButtonCondition::kOutDownToIdle, ButtonState::Up);
    }
    // m_pressed is still set at this point. A different button under the pointer, which got no
    // hover changes during the press, now enters Over.
    if (hit && hit != m_pressed.lock())
        ButtonTransition(hit, ButtonCondition::kIdleToOverUp, ButtonState::Over);
    m_pressed.reset();
    m_hovered = hit;
    BroadcastClipEvent(ClipEvent::kMouseUp);
    FinishScripts();
    return m_moved;
}

}  // namespace swf
