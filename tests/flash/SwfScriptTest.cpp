// Movie scripts, each checked by what it draws: a red square in a sprite named "mc" that
// the script moves, so that the value a script computes is read back as the square's
// position on the rendered frame. Hostile scripts must end alone, with the movie playing on.
#include "platform/flash/SwfMovieReader.h"
#include "platform/flash/SwfPlayer.h"
#include "platform/flash/SwfRenderer.h"

#include "Avm1Assembler.h"
#include "SwfBuilder.h"
#include "TestMovie.h"

#include <gtest/gtest.h>
#include <cmath>
#include <chrono>
#include <functional>
#include <thread>

namespace {

using namespace swfbuilder;

// Character ids of three 20x20 squares. Ids 2 and 3 stay free for the sprites mc and anim.
constexpr int kRed = 1, kBlue = 4, kGreen = 5;
constexpr int kMcSprite = 2;
// Defined once; every movie in this file begins with these three shapes.
const QByteArray kSquares = RectangleShape(kRed, QRect(0, 0, 20, 20), Qt::red) +
                            RectangleShape(kBlue, QRect(0, 0, 20, 20), Qt::blue) +
                            RectangleShape(kGreen, QRect(0, 0, 20, 20), Qt::green);
// Sprite 2: the red square; "mc" is an instance of it on the main timeline.
const QByteArray kMc = Sprite(kMcSprite, 1, PlaceObject(1, kRed) + ShowFrame());

// Byte 3 of the file is the version, patched after the movie is built. Version 6 changes the
// script rules tested below: names ignore case, and undefined becomes an empty string.
std::shared_ptr<const swf::Movie> Load(const QByteArray& tags, int version = 8)
{
    QByteArray file = Movie(100, 100, 10, tags);
    file[3] = char(version);
    return swftest::LoadMovie(file);
}

// The first column of row `y` with the colour, or -1.
int LeftEdge(const QImage& image, int y, QColor color)
{
    // The square's left side sits at the clip's origin, so for an unrotated square at scale 100
    // this is mc._x in pixels.
    for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y) == color)
            return x;
    return -1;
}

// A movie whose first frame places "mc" and runs `script`.
std::shared_ptr<const swf::Movie> ScriptMovie(const QByteArray& script, const QByteArray& more = {})
{
    // mc goes to depth 1 with its square at the origin, and the script runs when frame 0 is
    // entered. `more` appends later frames.
    return Load(kSquares + kMc + PlaceNamed(1, kMcSprite, "mc") + DoAction(script) + ShowFrame() + more);
}

// Sets mc._x to what `expression` leaves on the stack.
QByteArray SetX(const std::function<void(Asm&)>& expression)
{
    // The mc object and the name _x go on first, so after `expression` has pushed its value,
    // SetMember finds object, name and value in the order it pops them.
    Asm code;
    code.Get("mc").Push({"_x"});
    expression(code);
    code.Op(op::kSetMember);
    return code.Bytes();
}

TEST(FlashScript, PropertiesSetByScriptsChangeTheDrawing)
{
    const struct {
        const char* name;
        QByteArray script;
        QPoint red;    // a pixel that must be red
        QPoint white;  // and one that must not
    } cases[] = {
        {"_x by SetMember", Asm().SetMember("mc", "_x", 50.0).Bytes(), {60, 10}, {10, 10}},
        {"_y by SetProperty", Asm().Push({"mc", 1.0, 50.0}).Op(op::kSetProperty).Bytes(), {10, 60}, {10, 10}},
        {"_x by a dot path variable", Asm().Set("mc._x", 40.0).Bytes(), {50, 10}, {10, 10}},
        {"_x by a slash path", Asm().Set("/mc:_x", 70.0).Bytes(), {80, 10}, {10, 10}},
        {"_xscale", Asm().SetMember("mc", "_xscale", 300.0).Bytes(), {50, 10}, {70, 10}},
        {"_width", Asm().SetMember("mc", "_width", 60.0).Bytes(), {50, 10}, {70, 10}},
        {"_rotation", Asm().SetMember("mc", "_rotation", 90.0).SetMember("mc", "_x", 40.0).Bytes(), {30, 10}, {10, 10}},
        {"_visible", Asm().SetMember("mc", "_visible", false).Bytes(), {-1, -1}, {10, 10}},
        {"_alpha", Asm().SetMember("mc", "_alpha", 0.0).Bytes(), {-1, -1}, {10, 10}},
    };
    // _xscale 300 makes the square 60 wide, so (50,10) is red and (70,10) is not; _width 60 has
    // the same effect. _rotation 90 swings the square about the origin to x -20..0, and _x 40 then
    // brings it to 20..40, so (30,10) is red.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto movie = ScriptMovie(c.script);
        ASSERT_TRUE(movie);
        swf::Player player(movie);
        EXPECT_TRUE(player.Error().isEmpty()) << player.Error().toStdString();
        const QImage image = swftest::RenderFrame(player);
        // A red point of (-1,-1) marks the cases that draw nothing red: _visible false and _alpha
        // 0.
        if (c.red.x() >= 0) {
            EXPECT_EQ(image.pixelColor(c.red), QColor(Qt::red));
        }
        EXPECT_EQ(image.pixelColor(c.white), QColor(Qt::white));
    }
}

TEST(FlashScript, TimelineMovesNoLongerOverrideAScriptedClip)
{
    // Frame 1 moves mc down; the script of frame 0 has moved it right first, and the move
    // of the timeline is ignored from then on.
    const auto movie = ScriptMovie(Asm().SetMember("mc", "_x", 50.0).Bytes(), MoveObject(1, 0, 60) + ShowFrame());
    ASSERT_TRUE(movie);
    swf::Player player(movie);
    // After one tick frame 1 has applied its MoveObject to (0,60), yet the square stays at x 50, y
    // 0.
    player.Tick();
    ASSERT_EQ(player.CurrentFrame(), 1);
    const QImage image = swftest::RenderFrame(player);
    EXPECT_EQ(image.pixelColor(60, 10), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(10, 70), QColor(Qt::white));
}

TEST(FlashScript, ComputedValuesPlaceTheClip)
{
    const struct {
        const char* name;
        std::function<void(Asm&)> expression;
        int x;
        // Cases default to version 8; the two cases about older rules set 6.
        int version = 8;
    } cases[] = {
        {"arithmetic", [](Asm& a) { a.Push({10.0, 20.0, 2.0}).Op(op::kMultiply).Op(op::kAdd2); }, 50},
        {"modulo", [](Asm& a) { a.Push({53.0, 10.0}).Op(op::kModulo).Push({10.0}).Op(op::kMultiply); }, 30},
        {"string length", [](Asm& a) { a.Push({"hello", "length"}).Op(op::kGetMember).Push({10.0}).Op(op::kMultiply); }, 50},
        {"upper case and indexOf",
         [](Asm& a) {
             // toUpperCase gives ABCDEF, which is stored in register 1 and then popped from the
             // stack.
             a.Set("s", "abcdef").CallMethod("s", "toUpperCase", 0).Op(op::kStoreRegister, QByteArray(1, 1));
             // The arguments go on first, then the object taken from register 1, then the method
             // name. ABCDEF.indexOf("DE") is 3, and 3 times 10 is 30.
             a.Op(op::kPop).Push({"DE", 1.0, Register{1}, "indexOf"}).Op(op::kCallMethod).Push({10.0}).Op(op::kMultiply);
         },
         30},
        {"substr", [](Asm& a) { a.Set("s", "0123456789").Push({2.0, 4.0}).CallMethod("s", "substr", 2).Op(op::kToNumber); }, 45},
        {"substring and charAt",
         [](Asm& a) {
             // charAt(1) of x6y is "6". Adding "0" joins the strings into "60", and ToNumber turns
             // that into 60.
             a.Set("s", "x6y").Push({1.0}).CallMethod("s", "charAt", 1).Push({"0"}).Op(op::kAdd2).Op(op::kToNumber);
         },
         60},
        {"split", [](Asm& a) { a.Set("s", "a,b,c,d").Push({",", 1.0}).Get("s").Push({"split"}).Op(op::kCallMethod).Push({"length"}).Op(op::kGetMember).Push({10.0}).Op(op::kMultiply); }, 40},
        {"string plus number concatenates", [](Asm& a) { a.Push({"2", 5.0}).Op(op::kAdd2).Op(op::kToNumber); }, 25},
        {"Number of hexadecimal", [](Asm& a) { a.Push({"0x20", 1.0, "Number"}).Op(op::kCallFunction); }, 32},
        {"int truncates", [](Asm& a) { a.Push({57.9}).Op(op::kToInteger); }, 57},
        {"Math.sqrt and floor",
         [](Asm& a) {
             // The square root of 2500 is 50, and adding 0.5 gives 50.5.
             a.Push({2500.0}).CallMethod("Math", "sqrt", 1).Push({0.5}).Op(op::kAdd2);
             // floor takes the 50.5 already on the stack as its one argument and returns 50.
             a.Push({1.0}).Get("Math").Push({"floor"}).Op(op::kCallMethod);
         },
         50},
        {"Math.max", [](Asm& a) { a.Push({12.0, 44.0, 3.0}).CallMethod("Math", "max", 3); }, 44},
        {"parseInt", [](Asm& a) { a.Push({"61px", 1.0, "parseInt"}).Op(op::kCallFunction); }, 61},
        {"undefined prints as undefined from version 7",
         [](Asm& a) { a.Push({UndefinedValue{}}).Op(op::kToString).Push({"length"}).Op(op::kGetMember).Push({5.0}).Op(op::kMultiply); },
         45},
        {"undefined prints empty before version 7",
         [](Asm& a) {
             // Before version 7, undefined becomes an empty string of length 0, and 0 + 5 is 5.
             // From version 7 it becomes the 9-letter word undefined, and 9*5 is 45.
             a.Push({UndefinedValue{}}).Op(op::kToString).Push({"length"}).Op(op::kGetMember).Push({5.0}).Op(op::kAdd2);
         },
         5, 6},
        {"names ignore case before version 7", [](Asm& a) { a.Set("Value", 35.0).Get("VALUE"); }, 35, 6},
        {"typeof a clip", [](Asm& a) { a.Get("mc").Op(op::kTypeOf).Push({"length"}).Op(op::kGetMember).Push({4.0}).Op(op::kMultiply); }, 36},
        {"NaN from a bad number",
         [](Asm& a) {
             // ToNumber of "x" is NaN, so isNaN answers true and If jumps to nan, leaving 20 on
             // the stack. Without the jump, 70 would be left.
             a.Push({"x"}).Op(op::kToNumber).Push({1.0, "isNaN"}).Op(op::kCallFunction).If("nan").Push({70.0}).Jump("end");
             a.Label("nan").Push({20.0}).Label("end");
         },
         20},
        {"comparison", [](Asm& a) { a.Push({3.0, 5.0}).Op(op::kLess2).Op(op::kToNumber).Push({33.0}).Op(op::kMultiply); }, 33},
        {"for loop",
         [](Asm& a) {
             // sum = 0; for (i = 0; i < 10; i++) sum += i;
             a.Set("sum", 0.0).Set("i", 0.0).Label("top");
             // Not turns i < 10 into the exit test, so If leaves the loop once i reaches 10.
             a.Get("i").Push({10.0}).Op(op::kLess2).Op(op::kNot).If("done");
             // SetVariable takes the name pushed first, then the value sum + i.
             a.Push({"sum"}).Get("sum").Get("i").Op(op::kAdd2).Op(op::kSetVariable);
             a.Push({"i"}).Get("i").Op(op::kIncrement).Op(op::kSetVariable).Jump("top");
             // After the loop, sum is 0+1+...+9 = 45.
             a.Label("done").Get("sum");
         },
         45},
        {"function",
         [](Asm& a) {
             a.Function("add", {"a", "b"}, Asm().Get("a").Get("b").Op(op::kAdd2).Op(op::kReturn));
             // Both arguments go on before Call with a count of 2, and 30 + 20 is 50 in either
             // order.
             a.Push({30.0, 20.0}).Call("add", 2);
         },
         50},
        {"function with registers",
         [](Asm& a) {
             // Root preloaded in register 1, the parameters in registers 2 and 3.
             a.Set("bias", 5.0);
             // 4 registers; per the comment above, the body multiplies registers 2 and 3 and adds
             // bias read through register 1: 10*5 + 5 = 55.
             a.Function2("mul", 4, 0x40 | 0x02 | 0x08, {{2, "a"}, {3, "b"}},
                         Asm().Push({Register{2}, Register{3}}).Op(op::kMultiply).Push({Register{1}, "bias"}).Op(op::kGetMember).Op(op::kAdd2).Op(op::kReturn));
             a.Push({10.0, 5.0}).Call("mul", 2);
         },
         55},
        {"recursion",
         [](Asm& a) {
             // fact(n) returns 1 when n is not greater than 1, and n * fact(n-1) otherwise, so
             // fact(4) is 24.
             Asm body;
             body.Get("n").Push({1.0}).Op(op::kGreater).If("more").Push({1.0}).Op(op::kReturn);
             body.Label("more").Get("n").Push({1.0}).Op(op::kSubtract).Push({1.0, "fact"}).Op(op::kCallFunction);
             body.Get("n").Op(op::kMultiply).Op(op::kReturn);
             a.Function("fact", {"n"}, body).Push({4.0, 1.0, "fact"}).Op(op::kCallFunction);
         },
         24},
        {"object members",
         [](Asm& a) {
             // InitObject pops the pair count 2 and then the pairs x 20 and y 30. o.x + o.y is 50.
             a.Push({"o", "x", 20.0, "y", 30.0, 2.0}).Op(op::kInitObject).Op(op::kSetVariable);
             a.Get("o").Push({"x"}).Op(op::kGetMember).Get("o").Push({"y"}).Op(op::kGetMember).Op(op::kAdd2);
         },
         50},
        {"array push and length",
         [](Asm& a) {
             // InitArray pops the count 2 and then the elements, giving [10, 20]. After push(30),
             // the length is 3, so 3*10 plus arr[2], which is 30, gives 60.
             a.Push({"arr", 20.0, 10.0, 2.0}).Op(op::kInitArray).Op(op::kSetVariable);
             a.Push({30.0}).CallMethod("arr", "push", 1).Op(op::kPop);
             a.Get("arr").Push({"length"}).Op(op::kGetMember).Push({10.0}).Op(op::kMultiply);
             a.Get("arr").Push({"2"}).Op(op::kGetMember).Op(op::kAdd2);
         },
         60},
        {"array sorted by a compare function",
         [](Asm& a) {
             // [12, 40, 3, 7].sort(function (a, b) { return b - a; }): 40 and 12 first.
             a.Push({"arr", 7.0, 3.0, 40.0, 12.0, 4.0}).Op(op::kInitArray).Op(op::kSetVariable);
             a.Function("down", {"a", "b"}, Asm().Get("b").Get("a").Op(op::kSubtract).Op(op::kReturn));
             a.Get("down").CallMethod("arr", "sort", 1).Op(op::kPop);
             // After sorting downward, arr[0] + arr[1] is 40 + 12 = 52.
             a.Get("arr").Push({"0"}).Op(op::kGetMember).Get("arr").Push({"1"}).Op(op::kGetMember).Op(op::kAdd2);
         },
         52},
        {"array splice and join",
         [](Asm& a) {
             // The array is [1,2,3,4,5]. splice(1,2) removes 2 and 3 and leaves [1,4,5]. join("")
             // gives "145", and 145 mod 100 is 45.
             a.Push({"arr", 5.0, 4.0, 3.0, 2.0, 1.0, 5.0}).Op(op::kInitArray).Op(op::kSetVariable);
             a.Push({2.0, 1.0}).CallMethod("arr", "splice", 2).Op(op::kPop);
             a.Push({""}).CallMethod("arr", "join", 1).Op(op::kToNumber).Push({100.0}).Op(op::kModulo);
         },
         45},
        {"constructor function",
         [](Asm& a) {
             // P writes its parameter into this.v. NewObject calls it with the single argument 42
             // to build p, so p.v is 42.
             a.Function("P", {"v"}, Asm().Push({"this"}).Op(op::kGetVariable).Push({"v"}).Get("v").Op(op::kSetMember));
             a.Push({"p", 42.0, 1.0, "P"}).Op(op::kNewObject).Op(op::kSetVariable);
             a.Get("p").Push({"v"}).Op(op::kGetMember);
         },
         42},
        {"for-in counts members",
         [](Asm& a) {
             a.Push({"o", "a", 1.0, "b", 2.0, "c", 3.0, 3.0}).Op(op::kInitObject).Op(op::kSetVariable);
             // Enumerate2 pushes a null end marker and then the member names of o.
             a.Set("count", 0.0).Get("o").Op(op::kEnumerate2);
             // Each step stores the top value in register 0 without popping it, and the loop stops
             // at the null. The 3 names counted, times 10, give 30.
             a.Label("next").Op(op::kStoreRegister, QByteArray(1, 0)).Push({NullValue{}}).Op(op::kEquals2).If("done");
             a.Push({"count"}).Get("count").Op(op::kIncrement).Op(op::kSetVariable).Jump("next");
             a.Label("done").Get("count").Push({10.0}).Op(op::kMultiply);
         },
         30},
        {"date parts",
         [](Asm& a) {
             // new Date(2001, 2, 4, 5, 6, 7): month 2, day 4 and hour 5, so 2*10 + 4 + 5 = 29.
             a.Push({"d", 7.0, 6.0, 5.0, 4.0, 2.0, 2001.0, 6.0, "Date"}).Op(op::kNewObject).Op(op::kSetVariable);
             a.CallMethod("d", "getMonth", 0).Push({10.0}).Op(op::kMultiply).CallMethod("d", "getDate", 0).Op(op::kAdd2);
             a.CallMethod("d", "getHours", 0).Op(op::kAdd2);
         },
         29},
        {"dates subtract as milliseconds",
         [](Asm& a) {
             // Dates 5000 ms and 1000 ms after the epoch subtract to 4000.
             a.Push({5000.0, 1.0, "Date"}).Op(op::kNewObject).Push({1000.0, 1.0, "Date"}).Op(op::kNewObject);
             // The last step takes 4000 and 100 and yields the expected 40.
             a.Op(op::kSubtract).Push({100.0}).Op(0x0d);
         },
         40},
        {"constant pool",
         [](Asm& a) { a.ConstantPool({"hello", "length"}).Push({Constant{0}, Constant{1}}).Op(op::kGetMember).Push({8.0}).Op(op::kMultiply); },
         40},
    };
    // Each case computes mc._x through SetX, and the result is read back as the red square's left
    // edge in row 10.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto movie = Load(kSquares + kMc + PlaceNamed(1, kMcSprite, "mc") + DoAction(SetX(c.expression)) + ShowFrame(),
                                c.version);
        ASSERT_TRUE(movie);
        swf::Player player(movie);
        EXPECT_TRUE(player.Error().isEmpty()) << player.Error().toStdString();
        EXPECT_EQ(LeftEdge(swftest::RenderFrame(player), 10, Qt::red), c.x);
    }
}

// Sprite 3, "anim": stopped on a red square in its first frame, blue in its second, green
// in its third (labelled "last").
const QByteArray kAnim = Sprite(3, 3,
                                StopAction() + PlaceObject(1, kRed) + ShowFrame() + RemoveObject(1) + PlaceObject(1, kBlue) +
                                    ShowFrame() + FrameLabel("last") + RemoveObject(1) + PlaceObject(1, kGreen) + ShowFrame());

TEST(FlashScript, FrameControlOfOtherClips)
{
    const struct {
        const char* name;
        QByteArray script;
        QColor expected;
    } cases[] = {
        {"tellTarget with a go-to", Asm().Op(op::kSetTarget, "anim" + QByteArray(1, '\0')).Op(op::kGotoFrame, U16(1)).Op(op::kSetTarget, QByteArray(1, '\0')).Bytes(), Qt::blue},
        {"SetTarget2 with a slash path", Asm().Push({"/anim"}).Op(op::kSetTarget2).Op(op::kNextFrame).Push({""}).Op(op::kSetTarget2).Bytes(), Qt::blue},
        {"gotoAndStop method with a computed frame", Asm().Push({1.0, 2.0}).Op(op::kAdd2).CallMethod("anim", "gotoAndStop", 1).Bytes(), Qt::green},
        {"gotoAndStop method with a label", Asm().Push({"last"}).CallMethod("anim", "gotoAndStop", 1).Bytes(), Qt::green},
        {"GotoFrame2 to clip:label", Asm().Push({"/anim:last"}).Op(op::kGotoFrame2, QByteArray(1, 0)).Bytes(), Qt::green},
        {"nothing", QByteArray(), Qt::red},
    };
    // The tick checks that the clip stays where the script sent it. Frames in gotoAndStop count
    // from 1, so 1 + 2 = 3 goes to the third frame, which is green.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // anim sits at depth 1, stopped on red, and the script acts on it from the main timeline.
        const auto movie = Load(kSquares + kAnim + PlaceNamed(1, 3, "anim") + DoAction(c.script) + ShowFrame());
        ASSERT_TRUE(movie);
        swf::Player player(movie);
        player.Tick();  // the clip stays where the script sent it
        EXPECT_EQ(swftest::RenderFrame(player).pixelColor(10, 10), c.expected);
        EXPECT_TRUE(player.Error().isEmpty()) << player.Error().toStdString();
    }
}

TEST(FlashScript, GotoOnTheMainTimelineByComputedFrameAndLabel)
{
    // Frame 0 holds only the script. Frames 1 to 3 show red, blue and green, and frame 3 is
    // labelled end.
    const QByteArray frames = ShowFrame() + PlaceObject(1, kRed) + ShowFrame() + RemoveObject(1) + PlaceObject(1, kBlue) +
                              ShowFrame() + FrameLabel("end") + RemoveObject(1) + PlaceObject(1, kGreen) + ShowFrame();
    const struct {
        const char* name;
        QByteArray script;
        int frame;
        bool playing;
        QColor color;
    } cases[] = {
        {"gotoAndStop(1 + 2)", Asm().Push({1.0, 2.0}).Op(op::kAdd2).Op(op::kGotoFrame2, QByteArray(1, 0)).Bytes(), 2, false, Qt::blue},
        {"gotoAndStop(\"end\")", Asm().Push({"end"}).Op(op::kGotoFrame2, QByteArray(1, 0)).Bytes(), 3, false, Qt::green},
        {"gotoAndPlay(\"2\")", Asm().Push({"2"}).Op(op::kGotoFrame2, QByteArray(1, 1)).Bytes(), 1, true, Qt::red},
        {"go-to label", Asm().Op(op::kGotoLabel, "end" + QByteArray(1, '\0')).Bytes(), 3, false, Qt::green},
    };
    // Frame numbers count from 1, so 1 + 2 = 3 lands on index 2 (blue) and "2" on index 1 (red).
    // Per the case names, flag byte 1 keeps the player playing and 0 stops it. The script already
    // runs while the constructor enters frame 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto movie = Load(kSquares + DoAction(c.script) + frames);
        ASSERT_TRUE(movie);
        swf::Player player(movie);
        EXPECT_EQ(player.CurrentFrame(), c.frame);
        EXPECT_EQ(player.IsPlaying(), c.playing);
        EXPECT_EQ(swftest::RenderFrame(player).pixelColor(10, 10), c.color);
    }
}

TEST(FlashScript, DuplicateAttachAndRemoveClips)
{
    // Each of the three scripts makes a clip named copy from mc and moves it to x 50.
    const Asm duplicate = Asm().Push({"mc", "copy", 1.0}).Op(op::kCloneSprite).SetMember("copy", "_x", 50.0);
    const Asm method = Asm().Push({1.0, "copy"}).CallMethod("mc", "duplicateMovieClip", 2).Op(op::kPop).SetMember("copy", "_x", 50.0);
    // attachMovie finds the sprite by its export name box, which the movie declares with
    // ExportAsset.
    const Asm attach = Asm().Push({2.0, "copy", "box"}).CallMethod("_root", "attachMovie", 3).Op(op::kPop).SetMember("copy", "_x", 50.0);
    const Asm remove = Asm().Push({"copy"}).Op(op::kRemoveSprite);
    for (const auto& [name, script] : {std::pair{"duplicateMovieClip action", duplicate}, std::pair{"duplicateMovieClip method", method},
                                        std::pair{"attachMovie", attach}}) {
        SCOPED_TRACE(name);
        // Frame 1 removes the copy again.
        const auto movie = Load(kSquares + kMc + ExportAsset(kMcSprite, "box") + PlaceNamed(1, kMcSprite, "mc") +
                                DoAction(script.Bytes()) + ShowFrame() + DoAction(remove.Bytes()) + ShowFrame());
        ASSERT_TRUE(movie);
        swf::Player player(movie);
        // Frame 0: the original at x 0 and the copy at x 50 both draw red.
        QImage image = swftest::RenderFrame(player);
        EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::red));
        EXPECT_EQ(image.pixelColor(60, 10), QColor(Qt::red));
        player.Tick();
        // After frame 1's RemoveSprite, only the original is left.
        image = swftest::RenderFrame(player);
        EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::red));
        EXPECT_EQ(image.pixelColor(60, 10), QColor(Qt::white));
        EXPECT_TRUE(player.Error().isEmpty()) << player.Error().toStdString();
    }
}

TEST(FlashScript, ClipEventsRunOnLoadAndEveryFrame)
{
    // onClipEvent(load) { _y = 40 } and onClipEvent(enterFrame) { _x += 10 }.
    const QByteArray load = Asm().Push({"_y", 40.0}).Op(op::kSetVariable).Bytes();
    const QByteArray enterFrame = Asm().Push({"_x"}).Get("_x").Push({10.0}).Op(op::kAdd2).Op(op::kSetVariable).Bytes();
    // Two instances of one sprite: mc carries the load script, and mover carries the enterFrame
    // script.
    const auto movie = Load(kSquares + kMc + PlaceWithClipEvent(1, kMcSprite, "mc", swf::ClipEvent::kLoad, load) +
                            PlaceWithClipEvent(2, kMcSprite, "mover", swf::ClipEvent::kEnterFrame, enterFrame) + ShowFrame());
    ASSERT_TRUE(movie);
    swf::Player player(movie);
    // Each tick reports a change even though the main timeline has one frame.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(player.Tick());
    const QImage image = swftest::RenderFrame(player);
    EXPECT_EQ(LeftEdge(image, 50, Qt::red), 0);   // the loaded one, moved down once
    EXPECT_EQ(LeftEdge(image, 10, Qt::red), 30);  // the mover, three frames on
}

TEST(FlashScript, UnloadRunsWhenTheTimelineRemovesTheClip)
{
    // onClipEvent(unload) { _root.mc._x = 50 } on a clip that frame 1 removes.
    const QByteArray unload = Asm().Push({"_root.mc._x", 50.0}).Op(op::kSetVariable).Bytes();
    // leaving sits at depth 2 and is removed in frame 1. Its unload script moves mc through a dot
    // path.
    const auto movie = Load(kSquares + kMc + PlaceNamed(1, kMcSprite, "mc") +
                            PlaceWithClipEvent(2, kMcSprite, "leaving", swf::ClipEvent::kUnload, unload) + ShowFrame() +
                            RemoveObject(2) + ShowFrame());
    ASSERT_TRUE(movie);
    swf::Player player(movie);
    EXPECT_EQ(LeftEdge(swftest::RenderFrame(player), 10, Qt::red), 0);
    player.Tick();
    EXPECT_EQ(LeftEdge(swftest::RenderFrame(player), 10, Qt::red), 50);
}

TEST(FlashScript, InitActionsRunOnce)
{
    // The init action counts (from undefined, which counts as 0 before version 7); frame 1
    // places mc at 30 times the count. The two frames loop.
    const QByteArray count = Asm().Push({"n"}).Get("n").Op(op::kIncrement).Op(op::kSetVariable).Bytes();
    // n counts the runs of the init action, and frame 1 places mc at 30*n. Five ticks take the two
    // frames around the loop more than once, so x 30 shows that the init action ran only once.
    const auto movie = Load(kSquares + kMc + PlaceNamed(1, kMcSprite, "mc") + DoInitAction(kMcSprite, count) + ShowFrame() +
                            DoAction(SetX([&](Asm& a) { a.Get("n").Push({30.0}).Op(op::kMultiply); })) + ShowFrame(),
                            6);
    ASSERT_TRUE(movie);
    swf::Player player(movie);
    for (int i = 0; i < 5; ++i)
        player.Tick();
    EXPECT_EQ(LeftEdge(swftest::RenderFrame(player), 10, Qt::red), 30);
}

TEST(FlashScript, IntervalsCallTheirFunctionUntilCleared)
{
    // function step() { mc._x += 10; if (mc._x >= 20) clearInterval(id); }
    Asm step;
    step.Get("mc").Push({"_x"}).Get("mc").Push({"_x"}).Op(op::kGetMember).Push({10.0}).Op(op::kAdd2).Op(op::kSetMember);
    step.Get("mc").Push({"_x"}).Op(op::kGetMember).Push({20.0}).Op(op::kLess2).If("done");
    step.Get("id").Push({1.0, "clearInterval"}).Op(op::kCallFunction).Op(op::kPop).Label("done");
    Asm script;
    // setInterval(step, 10) is called with 2 arguments, and the interval id it returns is stored
    // in id.
    script.Function("step", {}, step).Push({"id", 10.0}).Get("step").Push({2.0, "setInterval"}).Op(op::kCallFunction).Op(op::kSetVariable);
    const auto movie = ScriptMovie(script.Bytes());
    ASSERT_TRUE(movie);
    swf::Player player(movie);
    std::vector<int> positions;
    // Each 15 ms wait outlasts the 10 ms period, so step runs once per tick. The clip goes to 10,
    // then to 20, where step clears its interval and the clip stays.
    for (int i = 0; i < 4; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(15));  // longer than the period
        player.Tick();
        positions.push_back(LeftEdge(swftest::RenderFrame(player), 10, Qt::red));
    }
    EXPECT_EQ(positions, (std::vector<int>{10, 20, 20, 20}));
    EXPECT_TRUE(player.Error().isEmpty()) << player.Error().toStdString();
}

TEST(FlashScript, HostileScriptsEndAloneAndTheMoviePlaysOn)
{
    Asm recursion;
    // f calls itself with no end condition, so only a nesting cap can stop it.
    recursion.Function("f", {}, Asm().Push({0.0, "f"}).Op(op::kCallFunction).Op(op::kReturn)).Push({0.0, "f"}).Op(op::kCallFunction);
    const struct {
        const char* name;
        QByteArray script;
        const char* error;  // a part of the error, or empty for a script that ends normally
    } cases[] = {
        {"endless loop", Asm().Label("top").Jump("top").Bytes(), "instructions"},
        {"deep recursion", recursion.Bytes(), "nested"},
        {"string doubling", Asm().Set("s", "xxxxxxxx").Label("top").Push({"s"}).Get("s").Get("s").Op(op::kAdd2).Op(op::kSetVariable).Jump("top").Bytes(), "string"},
        {"huge array", Asm().Push({"a", 0.0}).Op(op::kInitArray).Op(op::kSetVariable).SetMember("a", "length", 1e9).Bytes(), "array"},
        {"huge array by index", Asm().Push({"a", 0.0}).Op(op::kInitArray).Op(op::kSetVariable).SetMember("a", "99999999", 1.0).Bytes(), "array"},
        {"object flood", Asm().Push({"a", 0.0}).Op(op::kInitArray).Op(op::kSetVariable).Label("top").Push({0.0}).Op(op::kInitObject).Push({1.0}).CallMethod("a", "push", 1).Op(op::kPop).Jump("top").Bytes(), "cap"},
        {"stack flood", Asm().Label("top").Push({1.0}).Jump("top").Bytes(), "stack"},
        {"members flood", Asm().Set("i", 0.0).Label("top").Get("mc").Get("i").Push({1.0}).Op(op::kSetMember).Push({"i"}).Get("i").Op(op::kIncrement).Op(op::kSetVariable).Jump("top").Bytes(), "cap"},
        {"jump out of the block", Asm().Op(op::kJump, U16(1000)).Bytes(), "jump"},
        {"jump before the block", Asm().Op(op::kJump, U16(-100)).Bytes(), "jump"},
        {"action length past the end", QByteArray::fromHex("9600f4") + QByteArray(4, '\0'), "past the end"},
        {"function body past the end", QByteArray::fromHex("9b0600") + QByteArray("f\0\0\0\x88\x13", 6), "past the end"},
        {"push of an unknown type", QByteArray::fromHex("96020063"), "unknown type"},
        {"throw", Asm().Push({"boom"}).Op(0x2a).Bytes(), "threw"},
        {"sort by a compare function that answers at random",
         Asm().Push({"arr", 5.0, 4.0, 3.0, 2.0, 1.0, 9.0, 8.0, 7.0, 6.0, 9.0}).Op(op::kInitArray).Op(op::kSetVariable)
             .Function("coin", {"a", "b"}, Asm().CallMethod("Math", "random", 0).Push({0.5}).Op(op::kSubtract).Op(op::kReturn))
             .Get("coin").CallMethod("arr", "sort", 1).Op(op::kPop).Bytes(),
         ""},
        {"sort by a compare function that never ends",
         Asm().Push({"arr", 2.0, 1.0, 2.0}).Op(op::kInitArray).Op(op::kSetVariable)
             .Function("spin", {"a", "b"}, Asm().Label("top").Jump("top"))
             .Get("spin").CallMethod("arr", "sort", 1).Op(op::kPop).Bytes(),
         "instructions"},
        {"stack underflow reads undefined", Asm().Op(op::kPop).Op(op::kPop).Op(op::kAdd).Op(op::kPop).Op(op::kGetMember).Op(op::kCallMethod).Bytes(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The hostile script, then a well-behaved one in the same frame; a second frame.
        const auto movie = Load(kSquares + kMc + PlaceNamed(1, kMcSprite, "mc") + DoAction(c.script) +
                                DoAction(Asm().SetMember("mc", "_x", 50.0).Bytes()) + ShowFrame() + ShowFrame());
        ASSERT_TRUE(movie);
        swf::Player player(movie);
        // An empty error text marks the cases that must end without any error: the sort with
        // random answers and the stack underflow.
        if (*c.error) {
            EXPECT_TRUE(player.Error().contains(c.error)) << player.Error().toStdString();
        } else {
            EXPECT_TRUE(player.Error().isEmpty()) << player.Error().toStdString();
        }
        // The second script in the frame still ran, so mc is at 50.
        EXPECT_EQ(LeftEdge(swftest::RenderFrame(player), 10, Qt::red), 50);
        player.Tick();
        // After the error the player is still playing, reaches frame 1 and then loops back to 0.
        EXPECT_EQ(player.CurrentFrame(), 1);
        EXPECT_TRUE(player.IsPlaying());
        player.Tick();
        EXPECT_EQ(player.CurrentFrame(), 0);  // and the hostile frame runs again, alone
    }
}

TEST(FlashScript, GetUrlAndLoadMovieDoNothing)
{
    // Per the test name, these raw actions ask to open a URL and to load a movie. The player must
    // ignore both, report no error and still run the SetMember that follows.
    const QByteArray script = Asm()
                                  .Op(0x83, QByteArray("http://example.invalid/\0_blank\0", 31))
                                  .Push({"file:///bin/sh", "_level1"})
                                  .Op(0x9a, QByteArray(1, char(0x40)))
                                  .SetMember("mc", "_x", 50.0)
                                  .Bytes();
    const auto movie = ScriptMovie(script);
    ASSERT_TRUE(movie);
    swf::Player player(movie);
    EXPECT_TRUE(player.Error().isEmpty()) << player.Error().toStdString();
    EXPECT_EQ(LeftEdge(swftest::RenderFrame(player), 10, Qt::red), 50);
}

}  // namespace
