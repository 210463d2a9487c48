// Window queries and the watcher against windows of another client on a private X server.
#include "TestWait.h"
#include "TestXWindow.h"
#include "XvfbSession.h"
#include "platform/system/ForeignWindow.h"

#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Fixture whose tests share one Xvfb, started in SetUpTestSuite and reset in TearDownTestSuite,
// while each test keeps its own windows.
class ForeignWindowTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { server = std::make_unique<testprocess::XvfbSession>(); }
    static void TearDownTestSuite() { server.reset(); }

    // A server that failed to start fails each test here with its error, instead of running the
    // queries against nothing.
    void SetUp() override { ASSERT_TRUE(server->IsRunning()) << server->Error().toStdString(); }

    static QByteArray Display() { return server->Display().toLocal8Bit(); }

    // A window of another client, kept until the test ends.
    TestXWindow& Window(const QRect& geometry, std::uint32_t parent = 0)
    {
        // unique_ptr keeps each window at a fixed address while the vector grows, so references
        // returned earlier stay valid.
        windows.push_back(std::make_unique<TestXWindow>(server->Display(), geometry, 0x336699, parent));
        return *windows.back();
    }

protected:
    static std::unique_ptr<testprocess::XvfbSession> server;
    std::vector<std::unique_ptr<TestXWindow>> windows;
};

// Out-of-class definition of the static member; it is null until SetUpTestSuite runs.
std::unique_ptr<testprocess::XvfbSession> ForeignWindowTest::server;

// One query case: make builds the windows on the fixture and returns the id asked about, followed
// by the four expected answers.
struct QueryCase {
    const char* name;
    // Builds the windows and returns the one asked about.
    std::function<std::uint32_t(ForeignWindowTest&)> make;
    bool exists;
    bool viewable;
    std::optional<QRect> screenRect;  // also gives the expected size
};
void PrintTo(const QueryCase& c, std::ostream* out) { *out << c.name; }

class ForeignWindowQuery : public ForeignWindowTest, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(ForeignWindowQuery, AnswersAsTheServerSeesTheWindow)
{
    const QueryCase& c = GetParam();
    // Windows that make creates belong to this fixture, so they live until the test ends.
    const std::uint32_t window = c.make(*this);
    ForeignWindowQueries queries(Display());
    ASSERT_TRUE(queries.IsConnected());
    EXPECT_EQ(queries.Exists(window), c.exists);
    EXPECT_EQ(queries.IsViewable(window), c.viewable);
    EXPECT_EQ(queries.ScreenRect(window), c.screenRect);
    // A size is expected only where a screen rect is, e.g. QRect(100, 80, 320, 240) gives
    // QSize(320, 240); otherwise nullopt.
    EXPECT_EQ(queries.Size(window), c.screenRect ? std::optional(c.screenRect->size()) : std::nullopt);
}

const QueryCase kQueryCases[] = {
    {"MappedTopLevel", [](ForeignWindowTest& t) { return t.Window({100, 80, 320, 240}).Id(); },
     true, true, QRect(100, 80, 320, 240)},
    {"UnmappedTopLevel",
     [](ForeignWindowTest& t) {
         TestXWindow& w = t.Window({5, 6, 70, 80});
         w.Unmap();
         return w.Id();
     },
     true, false, QRect(5, 6, 70, 80)},
    {"ChildOfMappedParentIsPlacedOnScreen",
     [](ForeignWindowTest& t) {
         const std::uint32_t parent = t.Window({100, 50, 300, 200}).Id();
         // A child's screen rect is the parent's origin plus its own offset: (100 + 10, 50 + 20) =
         // (110, 70), with its size unchanged.
         return t.Window({10, 20, 152, 112}, parent).Id();
     },
     true, true, QRect(110, 70, 152, 112)},
    {"MappedChildOfUnmappedParent",
     [](ForeignWindowTest& t) {
         TestXWindow& parent = t.Window({0, 0, 300, 200});
         const std::uint32_t child = t.Window({1, 2, 30, 40}, parent.Id()).Id();
         // The child stays mapped, but an unmapped parent makes it not viewable; with the parent
         // at (0, 0) its screen rect equals its own geometry.
         parent.Unmap();
         return child;
     },
     true, false, QRect(1, 2, 30, 40)},
    {"MovedWindowIsAskedAnew",
     [](ForeignWindowTest& t) {
         TestXWindow& w = t.Window({0, 0, 64, 48});
         // After the move the rect must come from the server, not from the geometry given at
         // creation.
         w.Move(400, 300);
         return w.Id();
     },
     true, true, QRect(400, 300, 64, 48)},
    {"DestroyedWindow",
     [](ForeignWindowTest& t) {
         TestXWindow& w = t.Window({0, 0, 10, 10});
         // The id is taken before it stops naming a window, so the queries must answer no for it.
         w.Destroy();
         return w.Id();
     },
     false, false, std::nullopt},
    {"IdOfNoWindow", [](ForeignWindowTest&) { return kUnusedWindowId; }, false, false, std::nullopt},
    {"IdZero", [](ForeignWindowTest&) { return std::uint32_t(0); }, false, false, std::nullopt},
};

// Each instance is named after its case, e.g.
// Windows/ForeignWindowQuery.AnswersAsTheServerSeesTheWindow/MovedWindowIsAskedAnew.
INSTANTIATE_TEST_SUITE_P(Windows, ForeignWindowQuery, ::testing::ValuesIn(kQueryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Against a display with no server, connecting fails and every query answers no instead of
// failing.
TEST(ForeignWindowQueries, WithoutAServerEveryAnswerIsNo)
{
    ForeignWindowQueries queries(":4999");  // no server listens there
    EXPECT_FALSE(queries.IsConnected());
    EXPECT_FALSE(queries.Exists(1));
    EXPECT_FALSE(queries.IsViewable(1));
    EXPECT_EQ(queries.Size(1), std::nullopt);
    EXPECT_EQ(queries.ScreenRect(1), std::nullopt);
}

// Ways in which a watched window leaves the screen. The watched window is a child of a
// mapped parent, as a preview area is.
struct GoneCase {
    const char* name;
    std::function<void(TestXWindow& parent, TestXWindow& window)> leave;
};
void PrintTo(const GoneCase& c, std::ostream* out) { *out << c.name; }

class ForeignWindowGone : public ForeignWindowTest, public ::testing::WithParamInterface<GoneCase> {};

// The watched window is a child of a mapped parent; each way of leaving must give exactly one
// WindowGone, after which the watcher stops watching.
TEST_P(ForeignWindowGone, WatcherReportsOnce)
{
    TestXWindow& parent = Window({50, 50, 400, 300});
    TestXWindow& window = Window({10, 10, 200, 150}, parent.Id());
    ForeignWindowWatcher watcher(window.Id(), nullptr, Display());
    QSignalSpy gone(&watcher, &ForeignWindowWatcher::WindowGone);
    // Let it start watching before the window goes.
    QCoreApplication::processEvents();
    ASSERT_EQ(gone.count(), 0);
    ASSERT_TRUE(watcher.IsWatching());

    GetParam().leave(parent, window);
    // Up to three seconds for the report to come through the event loop.
    EXPECT_TRUE(testfiles::WaitUntil([&] { return gone.count() > 0; }, 3000));
    EXPECT_FALSE(watcher.IsWatching());
    // Further changes are not reported again.
    parent.Map();
    window.Map();
    QCoreApplication::processEvents();
    // Mapping both again would be a change on screen, but the count stays at one.
    EXPECT_EQ(gone.count(), 1);
}

const GoneCase kGoneCases[] = {
    {"WindowUnmapped", [](TestXWindow&, TestXWindow& w) { w.Unmap(); }},
    {"WindowDestroyed", [](TestXWindow&, TestXWindow& w) { w.Destroy(); }},
    {"ParentUnmapped", [](TestXWindow& p, TestXWindow&) { p.Unmap(); }},
    {"ParentDestroyed", [](TestXWindow& p, TestXWindow&) { p.Destroy(); }},
};

INSTANTIATE_TEST_SUITE_P(Ways, ForeignWindowGone, ::testing::ValuesIn(kGoneCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Moves of the window or its parent, and a sibling or child of the window unmapped and destroyed,
// must not count as the watched window leaving.
TEST_F(ForeignWindowTest, WatcherIgnoresMovesAndOtherWindows)
{
    TestXWindow& parent = Window({50, 50, 400, 300});
    TestXWindow& window = Window({10, 10, 200, 150}, parent.Id());
    TestXWindow& sibling = Window({220, 10, 50, 50}, parent.Id());
    TestXWindow& child = Window({5, 5, 20, 20}, window.Id());
    // A separate top-level window on the same display, watched only to learn when the earlier
    // events have been handled.
    TestXWindow& sentinel = Window({600, 400, 10, 10});
    ForeignWindowWatcher watcher(window.Id(), nullptr, Display());
    ForeignWindowWatcher sentinelWatcher(sentinel.Id(), nullptr, Display());
    QSignalSpy gone(&watcher, &ForeignWindowWatcher::WindowGone);
    QSignalSpy sentinelGone(&sentinelWatcher, &ForeignWindowWatcher::WindowGone);
    // Lets both watchers start watching before anything changes.
    QCoreApplication::processEvents();

    window.Move(30, 40);
    parent.Move(0, 0);
    sibling.Unmap();
    sibling.Destroy();
    child.Unmap();
    child.Destroy();
    // The sentinel goes last: once its report is in, every earlier event has been read.
    sentinel.Unmap();
    ASSERT_TRUE(testfiles::WaitUntil([&] { return sentinelGone.count() > 0; }, 3000));
    // One more pass delivers anything still queued behind the sentinel's report before the count
    // is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(gone.count(), 0);
    EXPECT_TRUE(watcher.IsWatching());
}

// A window that is already unavailable when watching starts; reachableDisplay false points the
// watcher at ":4999".
struct StartCase {
    const char* name;
    std::function<std::uint32_t(ForeignWindowTest&)> make;
    bool reachableDisplay;
};
void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

class ForeignWindowNotThere : public ForeignWindowTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(ForeignWindowNotThere, WatcherReportsFromTheEventLoop)
{
    const StartCase& c = GetParam();
    const std::uint32_t window = c.make(*this);
    ForeignWindowWatcher watcher(window, nullptr, c.reachableDisplay ? Display() : QByteArray(":4999"));
    QSignalSpy gone(&watcher, &ForeignWindowWatcher::WindowGone);
    // The constructor must not emit even when it finds at once that the window is unavailable,
    // since no slot could be connected to it yet.
    EXPECT_EQ(gone.count(), 0) << "never from inside the constructor";
    EXPECT_TRUE(testfiles::WaitUntil([&] { return gone.count() > 0; }, 3000));
    // After the first report, one more event pass must not bring a second.
    QCoreApplication::processEvents();
    EXPECT_EQ(gone.count(), 1);
}

const StartCase kStartCases[] = {
    {"UnmappedAlready",
     [](ForeignWindowTest& t) {
         TestXWindow& w = t.Window({0, 0, 10, 10});
         w.Unmap();
         return w.Id();
     },
     true},
    {"NoSuchWindow", [](ForeignWindowTest&) { return kUnusedWindowId; }, true},
    {"NoServer", [](ForeignWindowTest& t) { return t.Window({0, 0, 10, 10}).Id(); }, false},
};

INSTANTIATE_TEST_SUITE_P(Starts, ForeignWindowNotThere, ::testing::ValuesIn(kStartCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Uses its own server rather than the shared one, so stopping it leaves the other tests' server
// running.
TEST(ForeignWindowWatcher, ReportsWhenTheServerEnds)
{
    testprocess::XvfbSession own;
    ASSERT_TRUE(own.IsRunning()) << own.Error().toStdString();
    TestXWindow window(own.Display(), {0, 0, 100, 100}, 0xffffff);
    ForeignWindowWatcher watcher(window.Id(), nullptr, own.Display().toLocal8Bit());
    QSignalSpy gone(&watcher, &ForeignWindowWatcher::WindowGone);
    QCoreApplication::processEvents();
    ASSERT_EQ(gone.count(), 0);
    // The server ends while the window still exists, so only the loss of the connection can
    // trigger the report.
    own.Stop();
    // Allows five seconds, longer than the window cases, for the watcher to notice the connection
    // has gone.
    EXPECT_TRUE(testfiles::WaitUntil([&] { return gone.count() > 0; }, 5000));
}

}  // namespace
