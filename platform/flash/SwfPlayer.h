#pragma once
// The playing state of a movie: the display list of the main timeline and of every
// placed sprite, the current frame of each, and the frame-control actions. Advancing is
// driven from outside (Tick), once per frame period.
#include "platform/flash/SwfMovie.h"

#include <QString>
#include <deque>
#include <map>
#include <memory>

namespace swf {

struct TimelineState;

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
    bool visible = true;
    std::optional<QColor> opaqueBackground;  // fills the object's bounds beneath it
    std::shared_ptr<TimelineState> sprite;  // the sprite's own timeline, for sprites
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

class Player {
public:
    // `sound`, when given, must outlive the player; it hears the first frame too.
    explicit Player(std::shared_ptr<const Movie> movie, SoundListener* sound = nullptr);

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
    // Set when the frame actions ran into a cap; playback is then stopped.
    QString Error() const { return m_error; }

private:
    struct PendingActions {
        std::weak_ptr<TimelineState> timeline;
        const ActionList* actions = nullptr;
        int nesting = 0;
    };

    void EnterFrame(TimelineState& state, const std::shared_ptr<TimelineState>& owner, int frame, int nesting);
    void Apply(TimelineState& state, const FrameCommand& command, int nesting, bool runActions,
               const std::shared_ptr<TimelineState>& owner);
    void Place(TimelineState& state, const PlaceCommand& place, int nesting);
    void Advance(const std::shared_ptr<TimelineState>& state, int nesting);
    void RunActions();
    void Jump(const std::shared_ptr<TimelineState>& state, int frame, int nesting);
    void NotifySound(const std::shared_ptr<TimelineState>& owner, int frame);

    std::shared_ptr<const Movie> m_movie;
    SoundListener* m_sound = nullptr;
    std::shared_ptr<TimelineState> m_root;
    QColor m_background;
    std::deque<PendingActions> m_pending;
    std::shared_ptr<int> m_liveSprites = std::make_shared<int>(0);
    int m_actionsRun = 0;
    int m_jumps = 0;
    bool m_moved = false;  // a timeline entered another frame during this step
    QString m_error;
};

}  // namespace swf
