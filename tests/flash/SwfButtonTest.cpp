// Buttons: the state pictures the pointer brings up, the condition actions of presses and
// releases, the sounds they ask for, and the same through the Flash control's mouse events.
#include "platform/flash/ShockwaveFlash.h"
#include "platform/flash/SwfMovieReader.h"
#include "platform/flash/SwfPlayer.h"
#include "platform/flash/SwfRenderer.h"

#include "Avm1Assembler.h"
#include "SwfBuilder.h"
#include "TestFiles.h"
#include "TestMovie.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace swfbuilder;

constexpr int kRed = 1, kGreen = 2, kBlue = 3, kYellow = 4, kButton = 10, kAnim = 11;
constexpr double kTwips = 20;

const QByteArray kShapes = RectangleShape(kRed, QRect(0, 0, 20, 20), Qt::red) +
                           RectangleShape(kGreen, QRect(0, 0, 20, 20), Qt::green) +
                           RectangleShape(kBlue, QRect(0, 0, 20, 20), Qt::blue) +
                           RectangleShape(kYellow, QRect(0, 0, 20, 20), Qt::yellow);
// Up red, over green, down blue; the hit area is the square.
const std::vector<ButtonPart> kParts = {{1, kRed, 1}, {2, kGreen, 1}, {4, kBlue, 1}, {8, kRed, 2}};
// "anim" at (60, 60): stopped and empty in its first frame, a yellow square in its second.
const QByteArray kAnimSprite = Sprite(kAnim, 2, StopAction() + ShowFrame() + PlaceObject(1, kYellow) + ShowFrame());

// Press: anim.play() (tellTarget), or `press`. Release: anim.gotoAndStop(1), so the yellow
// square goes again.
QByteArray PressAndReleaseMovie(QByteArray press = {})
{
    if (press.isEmpty())
        press = Asm().Op(op::kSetTarget, "anim" + QByteArray(1, '\0')).Op(op::kPlay).Op(op::kSetTarget, QByteArray(1, '\0')).Bytes();
    const QByteArray release = Asm().Push({1.0}).CallMethod("anim", "gotoAndStop", 1).Bytes();
    return Movie(100, 100, 10,
                 kShapes + kAnimSprite +
                     Button2(kButton, kParts,
                             {{swf::ButtonCondition::kOverUpToOverDown, press},
                              {swf::ButtonCondition::kOverDownToOverUp, release}}) +
                     ButtonSounds(kButton, {11, 12, 13, 14}) + PlaceObject(1, kButton) + PlaceNamed(2, kAnim, "anim", 60, 60) +
                     ShowFrame());
}

QPointF Stage(int x, int y)
{
    return QPointF(x * kTwips, y * kTwips);
}

TEST(FlashButton, PointerDrivesStatesActionsAndSounds)
{
    const auto movie = swftest::LoadMovie(PressAndReleaseMovie());
    ASSERT_TRUE(movie);
    swf::Player player(movie);
    std::vector<swf::CharacterKey> sounds;
    player.SetButtonSoundHandler([&](const swf::ButtonSound& sound) { sounds.push_back(sound.id); });
    auto button = [&] { return swftest::RenderFrame(player).pixelColor(10, 10); };
    auto anim = [&] { return swftest::RenderFrame(player).pixelColor(70, 70); };

    EXPECT_EQ(button(), QColor(Qt::red));
    EXPECT_FALSE(player.PointerMove(Stage(50, 10)));  // beside the button: nothing changes
    EXPECT_FALSE(player.PointerOverButton());

    EXPECT_TRUE(player.PointerMove(Stage(10, 10)));
    EXPECT_TRUE(player.PointerOverButton());
    EXPECT_EQ(button(), QColor(Qt::green));

    EXPECT_TRUE(player.PointerPress());
    EXPECT_EQ(button(), QColor(Qt::blue));
    EXPECT_EQ(anim(), QColor(Qt::white));
    player.Tick();  // the press started anim
    EXPECT_EQ(anim(), QColor(Qt::yellow));

    EXPECT_TRUE(player.PointerRelease());
    EXPECT_EQ(button(), QColor(Qt::green));
    EXPECT_EQ(anim(), QColor(Qt::white));

    EXPECT_TRUE(player.PointerMove(Stage(90, 10)));
    EXPECT_FALSE(player.PointerOverButton());
    EXPECT_EQ(button(), QColor(Qt::red));
    EXPECT_EQ(sounds, (std::vector<swf::CharacterKey>{12, 13, 14, 11}));
    EXPECT_TRUE(player.Error().isEmpty()) << player.Error().toStdString();
}

TEST(FlashButton, ReleaseOutsideRunsNoReleaseAction)
{
    const auto movie = swftest::LoadMovie(PressAndReleaseMovie());
    ASSERT_TRUE(movie);
    swf::Player player(movie);
    player.PointerMove(Stage(10, 10));
    player.PointerPress();
    player.Tick();
    player.PointerMove(Stage(90, 90));
    EXPECT_EQ(swftest::RenderFrame(player).pixelColor(10, 10), QColor(Qt::green));  // dragged out while down
    player.PointerRelease();
    const QImage image = swftest::RenderFrame(player);
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(70, 70), QColor(Qt::yellow));  // anim was not sent back
}

TEST(FlashButton, FirstButtonsActOnReleaseAndTakeAColourTransform)
{
    // DefineButton: its actions run on release; the colour transform turns red into blue.
    const QByteArray release = Asm().Push({"2"}).Op(op::kGotoFrame2, QByteArray(1, 0)).Bytes();
    const auto movie = swftest::LoadMovie(Movie(100, 100, 10,
                                  kShapes + Button1(kButton, {{1 | 2 | 4 | 8, kRed, 1}}, release) +
                                      ButtonColorTransform(kButton, 0, 0, 255) + PlaceObject(1, kButton) + StopAction() +
                                      ShowFrame() + ShowFrame()));
    ASSERT_TRUE(movie);
    swf::Player player(movie);
    EXPECT_EQ(swftest::RenderFrame(player).pixelColor(10, 10), QColor(Qt::blue));
    player.PointerMove(Stage(5, 5));
    player.PointerPress();
    EXPECT_EQ(player.CurrentFrame(), 0);
    player.PointerRelease();
    EXPECT_EQ(player.CurrentFrame(), 1);
}

TEST(FlashButton, ButtonsInsideMovedSpritesHitWhereTheyAreDrawn)
{
    const QByteArray sprite = Sprite(20, 1, PlaceObject(1, kButton) + ShowFrame());
    const auto movie = swftest::LoadMovie(Movie(100, 100, 10,
                                  kShapes + Button2(kButton, kParts, {}) + sprite + PlaceObject(1, 20, 40, 40) + ShowFrame()));
    ASSERT_TRUE(movie);
    swf::Player player(movie);
    player.PointerMove(Stage(10, 10));
    EXPECT_FALSE(player.PointerOverButton());
    player.PointerMove(Stage(50, 50));
    EXPECT_TRUE(player.PointerOverButton());
    EXPECT_EQ(swftest::RenderFrame(player).pixelColor(50, 50), QColor(Qt::green));
}

TEST(FlashButton, ClipsGetMouseDownAnywhere)
{
    // onClipEvent(mouseDown) { _x = 50 } on a sprite of the red square.
    const QByteArray handler = Asm().Push({"_x", 50.0}).Op(op::kSetVariable).Bytes();
    const auto movie = swftest::LoadMovie(Movie(100, 100, 10,
                                  kShapes + Sprite(20, 1, PlaceObject(1, kRed) + ShowFrame()) +
                                      PlaceWithClipEvent(1, 20, "mc", swf::ClipEvent::kMouseDown, handler) + ShowFrame()));
    ASSERT_TRUE(movie);
    swf::Player player(movie);
    player.PointerMove(Stage(90, 90));
    EXPECT_EQ(swftest::RenderFrame(player).pixelColor(10, 10), QColor(Qt::red));
    EXPECT_TRUE(player.PointerPress());
    const QImage image = swftest::RenderFrame(player);
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(60, 10), QColor(Qt::red));
}

TEST(FlashButton, TheControlForwardsMouseEvents)
{
    const QString path = testfiles::MakeTempFolder() + "/button.swf";
    // Here the press shows anim's second frame at once.
    testfiles::WriteFile(path, PressAndReleaseMovie(Asm().Push({2.0}).CallMethod("anim", "gotoAndStop", 1).Bytes()));
    TShockwaveFlash flash;
    flash.resize(100, 100);
    flash.SetMovie(path);
    ASSERT_EQ(flash.ReadyState(), TShockwaveFlash::kReadyStateComplete) << flash.ErrorString().toStdString();
    flash.setCursor(Qt::BlankCursor);
    flash.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&flash));
    auto pixel = [&](int x, int y) { return flash.grab().toImage().pixelColor(x, y); };
    EXPECT_EQ(pixel(10, 10), QColor(Qt::red));

    QTest::mousePress(&flash, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(pixel(10, 10), QColor(Qt::blue));
    EXPECT_EQ(flash.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(pixel(70, 70), QColor(Qt::yellow));
    QTest::mouseRelease(&flash, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(pixel(10, 10), QColor(Qt::green));
    EXPECT_EQ(pixel(70, 70), QColor(Qt::white));

    // Off the button the pointer the show set comes back.
    QMouseEvent move(QEvent::MouseMove, QPointF(90, 90), flash.mapToGlobal(QPointF(90, 90)), Qt::NoButton, {}, {});
    QApplication::sendEvent(&flash, &move);
    EXPECT_EQ(pixel(10, 10), QColor(Qt::red));
    EXPECT_EQ(flash.cursor().shape(), Qt::BlankCursor);
}

}  // namespace

// A button that shows itself many times over at one depth: each placement replaces the one
// before, so the copies never pile up to the cap on live timelines; the work of one step is
// capped instead, and the movie goes on drawing its square.
TEST(FlashButton, AButtonHoldingItselfEndsEveryStep)
{
    constexpr int kSelf = 20;
    std::vector<ButtonPart> parts(12, ButtonPart{15, kSelf, 1});
    parts.push_back({15, kRed, 2});
    const auto movie = swftest::LoadMovie(
        Movie(100, 100, 10, kShapes + Button2(kSelf, parts, {}) + PlaceObject(1, kSelf) + ShowFrame()));
    ASSERT_TRUE(movie);
    swf::Player player(movie);
    player.Tick();
    player.PointerMove(Stage(10, 10));
    player.PointerPress();
    player.PointerRelease();
    EXPECT_EQ(swftest::RenderFrame(player).pixelColor(10, 10), QColor(Qt::red));
}
