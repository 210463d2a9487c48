#pragma once
// The playing state of a movie: the display list of the main timeline and of every
// placed sprite and button, the current frame of each, and the scripts (frame actions,
// clip events, button actions) with their interpreter. Advancing is driven from outside
// (Tick), once per frame period; the pointer reaches buttons through the Pointer calls.
#include "platform/flash/Avm1Interpreter.h"
#include "platform/flash/SwfMovie.h"

#include <QString>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace swf {

struct TimelineState;
namespace avm1 {
class Interpreter;
struct Object;
}  // namespace avm1

// One object on a display list.
struct DisplayObject {
    CharacterKey characterId = 0;
    const Character* character = nullptr;  // owned by the movie
    QTransform matrix;
    ColorTransform colorTransform;
    int ratio = 0;
    int clipDepth = 0;  // > 0: a mask for the depths above it up to this one
    QByteArray name;
    std::vector<Filter> filters;  // drawn in list order
    BlendMode blendMode = BlendMode::Normal;
    bool cacheAsBitmap = false;
    // Shown: PlaceObject3 or a script may hide an object.
    bool visible = true;
    std::optional<QColor> opaqueBackground;  // fills the object's bounds beneath it
    std::shared_ptr<TimelineState> sprite;  // the sprite's own timeline, for sprites and buttons
    std::shared_ptr<const ClipActions> clipActions;
    // A script has set the transform or colour: the timeline no longer moves the object.
    bool scripted = false;
    // Made by a script (duplicated or attached): kept when the timeline goes back.
    bool dynamic = false;
};

struct TimelineState {
    TimelineState() = default;
    TimelineState(const TimelineState&) = delete;
    TimelineState& operator=(const TimelineState&) = delete;
    ~TimelineState()
    {
        if (liveCount)
            --*liveCount;
    }

    std::shared_ptr<int> liveCount;  // the player's count of sprite timelines alive
    const Timeline* timeline = nullptr;
    int frame = -1;  // -1 before the first frame has been entered
    bool playing = true;
    std::map<int, DisplayObject> displayList;  // by depth
    // Where the clip is placed: its parent's timeline and the depth there (none for the
    // main timeline).
    std::weak_ptr<TimelineState> parent;
    int depth = 0;
    avm1::Object* scriptObject = nullptr;  // the clip's variables, made when a script needs them
    // Buttons: the definition and the state shown; the display list holds that state's
    // characters.
    const Button* button = nullptr;
    ButtonState buttonState = ButtonState::Up;
};

// Hears the sound commands of the frames that timelines enter. Like actions, only the frame
// a step lands on counts: frames passed over by a go-to start no sound.
class SoundListener {
public:
    virtual ~SoundListener() = default;
    virtual void StartSound(const StartSoundCommand& command) = 0;
    // A stream block of `timeline` (the main timeline or a sprite's) in its frame `frame`.
    virtual void StreamBlock(const std::shared_ptr<TimelineState>& timeline, int frame,
                             const StreamBlockCommand& block) = 0;
};

// How many timelines `state` sits below the main timeline.
int NestingOf(const TimelineState& state);

class Player : private avm1::ScriptHost {
public:
    // `sound`, when given, must outlive the player; it hears the first frame too.
    explicit Player(std::shared_ptr<const Movie> movie, SoundListener* sound = nullptr);
    ~Player() override;

    const Movie& GetMovie() const { return *m_movie; }
    const std::shared_ptr<const Movie>& MoviePointer() const { return m_movie; }
    const TimelineState& Root() const { return *m_root; }

    // 0-based frame of the main timeline.
    int CurrentFrame() const { return m_root->frame; }
    bool IsPlaying() const { return m_root->playing; }
    void SetPlaying(bool playing) { m_root->playing = playing; }
    // Moves the main timeline to `frame` (clamped to the movie) and runs its actions.
    void GotoFrame(int frame);
    // One frame period: every playing timeline moves one frame on (the main timeline and
    // sprites loop to their first frame after the last), then the actions run. False when
    // no timeline moved, so the picture is unchanged.
    bool Tick();

    // The stage colour from the movie's SetBackgroundColor tags.
    QColor Background() const { return m_background; }
    // The last script fault: a script that ran into a cap (it was stopped, the movie plays
    // on), or a go-to chain past its cap (playback is then stopped).
    QString Error() const { return m_error; }
    // Instructions the scripts have run since the movie started.
    std::int64_t ScriptSteps() const { return m_script->StepsRun(); }

    // The pointer on the stage, in twips: buttons change state and run their actions,
    // clips get their mouse events. True when the picture may have changed.
    bool PointerMove(const QPointF& stageTwips);
    bool PointerPress();
    bool PointerRelease();
    // True while the pointer is over a button (the pointer can show a hand).
    bool PointerOverButton() const { return !m_hovered.expired(); }
    // Called with the sound a button asks for when its state changes.
    void SetButtonSoundHandler(std::function<void(const ButtonSound&)> handler) { m_buttonSound = std::move(handler); }

private:
    // Every call from outside (a step, a go-to, a pointer event) starts its budgets afresh:
    // go-to chains, sprites made and script instructions.
    void StartCall();
    struct PendingActions {
        std::weak_ptr<TimelineState> timeline;
        const ActionList* actions = nullptr;
        std::shared_ptr<TimelineState> keepAlive;  // unload handlers run on a removed clip
    };

    void EnterFrame(TimelineState& state, const std::shared_ptr<TimelineState>& owner, int frame, int nesting);
    void Apply(TimelineState& state, const FrameCommand& command, int nesting, bool runActions,
               const std::shared_ptr<TimelineState>& owner);
    DisplayObject* Place(const std::shared_ptr<TimelineState>& owner, const PlaceCommand& place, int nesting);
    void Remove(TimelineState& state, int depth);
    void Advance(const std::shared_ptr<TimelineState>& state, int nesting);
    void RunActions();
    void Jump(const std::shared_ptr<TimelineState>& state, int frame, int nesting);
    void NotifySound(const std::shared_ptr<TimelineState>& owner, int frame);
    void QueueClipEvent(const std::shared_ptr<TimelineState>& clip, const DisplayObject& object, std::uint32_t event,
                        bool keepAlive = false);
    void BroadcastClipEvent(std::uint32_t event);
    // After scripts outside a tick (pointer events): runs what they queued and frees garbage.
    void FinishScripts();

    // Buttons (SwfButtons.cpp).
    void ShowButtonState(const std::shared_ptr<TimelineState>& button, ButtonState state);
    void ButtonTransition(const std::shared_ptr<TimelineState>& button, int condition, ButtonState state);
    std::shared_ptr<TimelineState> ButtonAt(const QPointF& stageTwips) const;

    // What scripts ask of the player.
    std::shared_ptr<TimelineState> RootClip() override { return m_root; }
    bool GotoFrame(const std::shared_ptr<TimelineState>& clip, int frame, bool play) override;
    std::shared_ptr<TimelineState> DuplicateClip(const std::shared_ptr<TimelineState>& clip, const QByteArray& name,
                                                 int depth) override;
    std::shared_ptr<TimelineState> AttachClip(const std::shared_ptr<TimelineState>& parent, const QByteArray& exportName,
                                              const QByteArray& name, int depth) override;
    void RemoveClip(const std::shared_ptr<TimelineState>& clip) override;
    QPointF PointerTwips() const override { return m_pointer; }
    void ScriptStopped(const QString& reason) override { m_error = reason; }

    std::shared_ptr<const Movie> m_movie;
    SoundListener* m_sound = nullptr;
    std::shared_ptr<TimelineState> m_root;
    QColor m_background;
    std::deque<PendingActions> m_pending;
    std::set<const ActionList*> m_initDone;
    std::shared_ptr<int> m_liveSprites = std::make_shared<int>(0);
    // Sprite and button timelines made since the last call from outside: objects that
    // replace one another at a depth would otherwise be made again without end.
    int m_spritesMade = 0;
    int m_jumps = 0;
    bool m_moved = false;  // a timeline entered another frame, or a script ran, during this step
    QString m_error;
    std::unique_ptr<avm1::Interpreter> m_script;
    QPointF m_pointer{-1e9, -1e9};
    bool m_pointerDown = false;
    std::weak_ptr<TimelineState> m_hovered;
    std::weak_ptr<TimelineState> m_pressed;
    std::function<void(const ButtonSound&)> m_buttonSound;
};

}  // namespace swf
