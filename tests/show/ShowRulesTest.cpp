// The show's own arithmetic: the next item, the display time, picture positions, and the
// input table with its movement boundary.

#include "saver/show/ShowRules.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

// Each row gives a play order, the current index (-1 before any item) and the item count; with
// Repeat, -1 becomes 0 and the last index wraps to 0, while orders 2 and 7 hand the current index
// back unchanged, so -1 stays -1; an empty list yields -1 even under Repeat.
TEST(ShowRules, NextItemIndex)
{
    QRandomGenerator random(7);
    const struct {
        const char* name;
        std::uint8_t order;
        int current, count, expected;
    } cases[] = {
        {"repeat starts with the first item", PlayOrderRepeat, -1, 3, 0},
        {"repeat steps on", PlayOrderRepeat, 0, 3, 1},
        {"repeat wraps after the last", PlayOrderRepeat, 2, 3, 0},
        {"repeat with one item shows it again", PlayOrderRepeat, 0, 1, 0},
        {"another order keeps the index", 2, 1, 3, 1},
        {"another order at the start picks nothing", 7, -1, 3, -1},
        {"an empty list picks nothing", PlayOrderRepeat, -1, 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NextItemIndex(c.order, c.current, c.count, random), c.expected) << c.name;
}

// Starting from -1, 400 draws over five items with a fixed seed, so the run is repeatable: every
// index in 0..4 must turn up, and at least one draw must equal the one before it.
TEST(ShowRules, RandomOrderDrawsEveryIndexAndMayRepeat)
{
    QRandomGenerator random(12345);
    std::set<int> seen;
    bool repeated = false;
    int current = -1;
    for (int i = 0; i < 400; ++i) {
        const int next = NextItemIndex(PlayOrderRandom, current, 5, random);
        ASSERT_GE(next, 0);
        ASSERT_LT(next, 5);
        // Compared before `current` is updated; on the first draw `current` is -1, which no draw
        // can equal, so only later repeats count.
        repeated = repeated || next == current;
        seen.insert(next);
        current = next;
    }
    EXPECT_EQ(seen.size(), 5u) << "the first item is random too, and every item comes";
    EXPECT_TRUE(repeated) << "the same item may come twice in a row";
}

// The expected values are the interval in milliseconds minus the time already spent, with a floor
// of 100: 5 s and 1200 ms give 5000 - 1200 = 3800; 4899 ms leaves 101; 4950 ms would leave 50 and
// is raised to 100.
TEST(ShowRules, DisplayTimeLeft)
{
    const struct {
        std::int32_t intervalSeconds;
        std::uint32_t elapsedMs;
        std::int32_t expected;
    } cases[] = {
        {5, 1200, 3800},   // preparation time is subtracted
        {5, 0, 5000},
        {15, 250, 14750},
        {5, 4899, 101},
        {5, 4950, 100},    // never under 100 ms
        {5, 5000, 100},
        {5, 60000, 100},   // longer than the interval
        {0, 0, 100},
        {60, 4000000000u, 100},  // a clock difference near the 32-bit limit
    };
    // In the last row, 60000 - 4000000000 would wrap to a large positive number in 32-bit unsigned
    // arithmetic; the expected 100 requires the floor instead.
    for (const auto& c : cases)
        EXPECT_EQ(DisplayTimeLeft(c.intervalSeconds, c.elapsedMs), c.expected)
            << c.intervalSeconds << " s, " << c.elapsedMs << " ms";
}

// The coordinate range on each axis is the screen size minus the picture size, exclusive: 1024 -
// 1000 = 24 gives x in 0..23 and 768 - 760 = 8 gives y in 0..7. 3000 draws are enough to reach all
// 24 x values.
TEST(ShowRules, RandomPositionKeepsThePictureOnTheScreen)
{
    QRandomGenerator random(99);
    const QSize screen(1024, 768);
    // A 1000-pixel-wide picture leaves x in 0..23; every value is reachable, 24 never.
    std::set<int> xs, ys;
    for (int i = 0; i < 3000; ++i) {
        const QPoint p = RandomPosition(QSize(1000, 760), screen, random);
        xs.insert(p.x());
        ys.insert(p.y());
    }
    EXPECT_EQ(*xs.begin(), 0);
    EXPECT_EQ(*xs.rbegin(), 23);
    EXPECT_EQ(xs.size(), 24u);
    EXPECT_EQ(*ys.rbegin(), 7);
    // As wide as or wider than the screen: placed at 0 on that axis.
    for (const QSize size : {QSize(1024, 100), QSize(3000, 100)}) {
        const QPoint p = RandomPosition(size, screen, random);
        EXPECT_EQ(p.x(), 0) << size.width();
        // A height of 100 leaves y in 0..667, since 768 - 100 = 668.
        EXPECT_LT(p.y(), 668);
    }
}

// Without random placement the position is half the difference between screen and picture on each
// axis. For example, (1024 - 100) / 2 = 462 and (768 - 50) / 2 = 359; (1024 - 2000) / 2 = -488;
// (1024 - 1030) / 2 = -3 and (768 - 800) / 2 = -16.
TEST(ShowRules, PicturePosition)
{
    QRandomGenerator random(1);
    const QSize screen(1024, 768);
    const struct {
        const char* name;
        QSize picture;
        bool random;
        QPoint expected;
    } cases[] = {
        {"a fitted 100x50 picture (1024x512) is centred at y 128", {1024, 512}, false, {0, 128}},
        {"a small picture is centred", {100, 50}, false, {462, 359}},
        {"a picture wider than the screen is cut equally", {2000, 768}, false, {-488, 0}},
        {"taller and wider is cut on all sides", {1030, 800}, false, {-3, -16}},
        {"with random position a wider picture sits at x 0", {2000, 768}, true, {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PicturePosition(c.picture, screen, c.random, random), c.expected) << c.name;
}

namespace {

// Builds only key presses; the one release case constructs its QKeyEvent directly.
std::unique_ptr<QEvent> Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return std::make_unique<QKeyEvent>(QEvent::KeyPress, key, modifiers);
}

std::unique_ptr<QEvent> Mouse(QEvent::Type type, Qt::MouseButton button = Qt::LeftButton)
{
    // Local and global positions are both (1, 1). The held-buttons state is the button itself for
    // a press or move, and NoButton for a release, because a released button is no longer down.
    return std::make_unique<QMouseEvent>(type, QPointF(1, 1), QPointF(1, 1), button,
                                         type == QEvent::MouseButtonRelease ? Qt::NoButton : button,
                                         Qt::NoModifier);
}

// The event's own position is always (1, 1); the movement tests pass the pointer position to
// EndsShow as a separate argument.
std::unique_ptr<QEvent> Move()
{
    return Mouse(QEvent::MouseMove, Qt::NoButton);
}

}  // namespace

TEST(ShowRules, InputTable)
{
    // The three settings are positional booleans: plain takes every default, and each other row
    // switches on exactly one flag.
    const TInputSettings plain{};
    const TInputSettings noKeys{false, true, false};
    const TInputSettings noMouse{true, false, false};
    const TInputSettings flashMouse{false, false, true};
    const struct {
        const char* name;
        TInputSettings settings;
        bool flashShown;
        // A factory rather than an event, because a unique_ptr cannot be copied out of the table;
        // each case gets its own freshly built event.
        std::function<std::unique_ptr<QEvent>()> event;
        bool ends;
    } cases[] = {
        {"any key", plain, false, [] { return Key(Qt::Key_A); }, true},
        {"space", plain, false, [] { return Key(Qt::Key_Space); }, true},
        {"key with keys disabled", noKeys, false, [] { return Key(Qt::Key_A); }, false},
        {"Escape with keys disabled", noKeys, false, [] { return Key(Qt::Key_Escape); }, true},
        {"Alt alone is a system key", plain, false, [] { return Key(Qt::Key_Alt, Qt::AltModifier); }, false},
        {"Alt+F4 is a system key", plain, false, [] { return Key(Qt::Key_F4, Qt::AltModifier); }, false},
        {"F10 is a system key", plain, false, [] { return Key(Qt::Key_F10); }, false},
        {"key release", plain, false, [] { return std::make_unique<QKeyEvent>(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier); }, false},
        {"left click", plain, false, [] { return Mouse(QEvent::MouseButtonPress); }, true},
        {"right click", plain, false, [] { return Mouse(QEvent::MouseButtonPress, Qt::RightButton); }, true},
        {"middle click", plain, false, [] { return Mouse(QEvent::MouseButtonPress, Qt::MiddleButton); }, true},
        {"button release", plain, false, [] { return Mouse(QEvent::MouseButtonRelease); }, false},
        {"click with mouse disabled", noMouse, false, [] { return Mouse(QEvent::MouseButtonPress); }, false},
        {"click on a Flash item that takes the mouse", flashMouse, true, [] { return Mouse(QEvent::MouseButtonPress); }, false},
        {"click on a picture while Flash may take the mouse", flashMouse, false, [] { return Mouse(QEvent::MouseButtonPress); }, true},
        {"key on a Flash item that takes the mouse", flashMouse, true, [] { return Key(Qt::Key_A); }, true},
        {"wheel", plain, false,
         [] {
             // One wheel notch upward (angle delta 120), with no buttons held; it is expected not
             // to end the show.
             return std::make_unique<QWheelEvent>(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, 120), Qt::NoButton,
                                                  Qt::NoModifier, Qt::NoScrollPhase, false);
         },
         false},
    };
    for (const auto& c : cases) {
        // A new TInputRules for every case, so no recorded pointer position carries over from one
        // case to the next.
        TInputRules rules(c.settings);
        const auto event = c.event();
        EXPECT_EQ(rules.EndsShow(*event, QPoint(300, 300), c.flashShown), c.ends) << c.name;
    }
}

// The first movement only records the pointer; 5 pixels away on an axis keeps the show
// running, 6 pixels ends it. Axes are measured independently against their first position.
TEST(ShowRules, MovementBoundary)
{
    const struct {
        const char* name;
        TInputSettings settings;
        bool flashShown;
        // Each position is fed to the same TInputRules in turn, and `ends` holds the expected
        // result for each step. In the zero-axis case, 10 - 0 would already exceed the limit, so
        // the expected false there shows that 0 counts as not yet recorded: 10 becomes the first
        // x, and 16 - 10 = 6 ends.
        std::vector<QPoint> positions;  // one movement each
        std::vector<bool> ends;
    } cases[] = {
        {"first movement only records", {}, false, {{500, 400}}, {false}},
        {"five pixels right stays", {}, false, {{500, 400}, {505, 400}}, {false, false}},
        {"six pixels right ends", {}, false, {{500, 400}, {506, 400}}, {false, true}},
        {"five pixels left stays, six up ends", {}, false, {{500, 400}, {495, 400}, {495, 394}}, {false, false, true}},
        {"small steps add up against the first position", {}, false,
         {{500, 400}, {503, 400}, {505, 403}, {506, 403}}, {false, false, false, true}},
        {"a zero axis is stored again at the next movement", {}, false,
         {{0, 400}, {10, 400}, {16, 400}}, {false, false, true}},
        {"mouse disabled", {true, false, false}, false, {{500, 400}, {900, 900}}, {false, false}},
        {"Flash item that takes the mouse records nothing", {false, false, true}, true,
         {{500, 400}, {900, 900}}, {false, false}},
    };
    for (const auto& c : cases) {
        TInputRules rules(c.settings);
        for (std::size_t i = 0; i < c.positions.size(); ++i) {
            const auto event = Move();
            EXPECT_EQ(rules.EndsShow(*event, c.positions[i], c.flashShown), c.ends[i]) << c.name << ", movement " << i;
        }
    }
    // Movement ignored during a Flash item is not recorded: the first position seen later counts.
    TInputRules rules({false, false, true});
    const auto event = Move();
    rules.EndsShow(*event, {100, 100}, true);
    // FirstMouseX still holds 0, the value that means nothing has been recorded, so the next
    // movement seen outside Flash becomes the first position.
    EXPECT_EQ(rules.FirstMouseX, 0);
    // The same move event is reused, since only the position argument changes: (900, 900) is
    // recorded, and (906, 900) is 6 pixels away on x, which ends the show.
    EXPECT_FALSE(rules.EndsShow(*event, {900, 900}, false));
    EXPECT_TRUE(rules.EndsShow(*event, {906, 900}, false));
}
