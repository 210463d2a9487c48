// The timeline, frame actions, sprites and masks of the player, on small movies that each
// carry one feature, and the caps that refuse hostile movies.
#include "platform/flash/SwfFrameImage.h"
#include "platform/flash/SwfMovieReader.h"
#include "platform/flash/SwfPlayer.h"
#include "platform/flash/SwfRenderer.h"

#include "ProcessRun.h"
#include "SwfBuilder.h"
#include "TestFiles.h"
#include "TestMovie.h"


#include <gtest/gtest.h>

namespace {

using namespace swfbuilder;

// Checks that the load fails and hands back the reader's message, so the caller can look for a
// substring in it.
QString LoadError(const QByteArray& file)
{
    QString error;
    EXPECT_FALSE(swf::ReadMovie(file, &error));
    return error;
}

// Frames after each tick, starting with the frame entered at load.
std::vector<int> FramesOverTicks(swf::Player& player, int ticks)
{
    // Entry 0 is the frame the constructor entered, so N ticks give N+1 entries. Each case's
    // expected vector is sized to match, and the caller passes size minus one.
    std::vector<int> frames{player.CurrentFrame()};
    for (int i = 0; i < ticks; ++i) {
        player.Tick();
        frames.push_back(player.CurrentFrame());
    }
    return frames;
}

// Renders at 100x100, the same size as the test stages, so a pixel position equals a stage
// position. If rendering fails a failure is recorded and 0 is returned, which matches none of the
// expected colours.
QRgb PixelAt(const std::shared_ptr<const swf::Movie>& movie, int frame, QPoint at)
{
    QString error;
    const auto image = swf::RenderFrameImage(movie, frame, QSize(100, 100), &error);
    EXPECT_TRUE(image) << error.toStdString();
    return image ? image->pixel(at) : 0;
}

// Character 1: a 20x20 red rectangle at the origin, which most tests below place.
const QByteArray kRedSquare = RectangleShape(1, QRect(0, 0, 20, 20), Qt::red);

TEST(FlashPlayer, TimelinesLoopStopAndJump)
{
    // Three frames, with the square placed in the first; the loop case expects 0, 1, 2 and then a
    // wrap back to 0.
    const QByteArray frames3 = PlaceObject(1, 1) + ShowFrame() + ShowFrame() + ShowFrame();
    const struct {
        const char* name;
        QByteArray tags;
        std::vector<int> expected;
    } cases[] = {
        {"one frame stays at 0", kRedSquare + PlaceObject(1, 1) + ShowFrame(), {0, 0, 0, 0}},
        {"three frames loop", kRedSquare + frames3, {0, 1, 2, 0, 1, 2, 0}},
        {"stop action in frame 1", kRedSquare + PlaceObject(1, 1) + ShowFrame() + StopAction() + ShowFrame() + ShowFrame(),
         {0, 1, 1, 1}},
        {"go to frame 0 from frame 2 stops there",
         kRedSquare + PlaceObject(1, 1) + ShowFrame() + ShowFrame() + GotoFrameAction(0) + ShowFrame() + ShowFrame(),
         {0, 1, 0, 0}},
        {"go to label when frame 1 is entered", kRedSquare + PlaceObject(1, 1) + ShowFrame() + GotoLabelAction("end") + ShowFrame() + ShowFrame() +
                            FrameLabel("end") + ShowFrame(),
         {0, 3, 3, 3}},
        {"unknown label is ignored", kRedSquare + PlaceObject(1, 1) + ShowFrame() + GotoLabelAction("nowhere") + ShowFrame(),
         {0, 1, 0, 1}},
    };
    // Every case runs a 100x100 stage at 10 frames per second. In the unknown-label case, frame
    // 1's action names a missing label, so the player keeps playing and the two frames alternate
    // 0, 1, 0, 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto movie = swftest::LoadMovie(Movie(100, 100, 10, c.tags));
        ASSERT_TRUE(movie);
        swf::Player player(movie);
        EXPECT_EQ(FramesOverTicks(player, static_cast<int>(c.expected.size()) - 1), c.expected);
        EXPECT_TRUE(player.Error().isEmpty());
        // Tick reports a change exactly when the frame moved (no sprites here).
        const int before = player.CurrentFrame();
        const bool moved = player.Tick();
        EXPECT_EQ(moved, player.CurrentFrame() != before);
    }
}

TEST(FlashPlayer, CountsShowFramesNotTheDeclaredCount)
{
    // The last argument declares a frame count of 0 in the header, yet the two ShowFrame tags
    // still give FrameCount 2.
    const auto movie = swftest::LoadMovie(Movie(100, 100, 10, kRedSquare + PlaceObject(1, 1) + ShowFrame() + ShowFrame(), 0));
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->FrameCount(), 2);
}

TEST(FlashPlayer, DrawsDisplayListChanges)
{
    // Frame 0: square at the top left; frame 1: moved to the right; frame 2: removed.
    const QByteArray tags = SetBackground(Qt::blue) + kRedSquare + PlaceObject(1, 1) + ShowFrame() + MoveObject(1, 50, 0) +
                            ShowFrame() + RemoveObject(1) + ShowFrame();
    const auto movie = swftest::LoadMovie(Movie(100, 100, 10, tags));
    ASSERT_TRUE(movie);
    // In frame 0 the square covers (10,10). In frame 1 the move by 50 puts it over (60,10), and
    // (10,10) shows the blue background.
    EXPECT_EQ(PixelAt(movie, 0, {10, 10}), qRgb(255, 0, 0));
    EXPECT_EQ(PixelAt(movie, 0, {60, 10}), qRgb(0, 0, 255));
    EXPECT_EQ(PixelAt(movie, 1, {10, 10}), qRgb(0, 0, 255));
    EXPECT_EQ(PixelAt(movie, 1, {60, 10}), qRgb(255, 0, 0));
    // Frame 2 removes the object, so only the background is left where it stood.
    EXPECT_EQ(PixelAt(movie, 2, {60, 10}), qRgb(0, 0, 255));
}

TEST(FlashPlayer, ClipDepthMasksOnlyTheDepthsItCovers)
{
    // A mask (20x20 at the origin) at depth 1 clips depth 2; depth 4 lies above the mask.
    const QByteArray tags = SetBackground(Qt::white) + RectangleShape(1, QRect(0, 0, 20, 20), Qt::black) +
                            RectangleShape(2, QRect(0, 0, 60, 60), Qt::green) +
                            RectangleShape(3, QRect(70, 70, 20, 20), Qt::red) + PlaceObject(1, 1, 0, 0, 2) +
                            PlaceObject(2, 2) + PlaceObject(4, 3) + ShowFrame();
    // (10,10) lies in both the mask and the green square. (40,40) is in the green square but
    // outside the mask. (80,80) is in the red square at depth 4, which the mask does not reach.
    const auto movie = swftest::LoadMovie(Movie(100, 100, 10, tags));
    ASSERT_TRUE(movie);
    EXPECT_EQ(PixelAt(movie, 0, {10, 10}), qRgb(0, 255, 0));    // inside the mask
    EXPECT_EQ(PixelAt(movie, 0, {40, 40}), qRgb(255, 255, 255));  // masked away
    EXPECT_EQ(PixelAt(movie, 0, {80, 80}), qRgb(255, 0, 0));    // not masked
}

TEST(FlashPlayer, SpritesRunTheirOwnLoopingTimeline)
{
    // The sprite moves its square each of its 2 frames; the main timeline has one frame.
    const QByteArray sprite = Sprite(2, 2, PlaceObject(1, 1) + ShowFrame() + MoveObject(1, 50, 50) + ShowFrame());
    const auto movie = swftest::LoadMovie(Movie(100, 100, 10, SetBackground(Qt::white) + kRedSquare + sprite + PlaceObject(1, 2) + ShowFrame()));
    ASSERT_TRUE(movie);
    swf::Player player(movie);
    // Draws through Renderer with the live player instead of RenderFrameImage, so the sprite's own
    // frame, which advances on each tick, shows. The helper answers whether the pixel is exactly
    // red.
    const auto objectAt = [&](QPoint at) {
        QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        swf::Renderer().Render(painter, player, QRectF(0, 0, 100, 100));
        return image.pixel(at) == qRgb(255, 0, 0);
    };
    EXPECT_TRUE(objectAt({10, 10}));
    // After one tick the sprite is on its second frame, with the square moved by 50 to cover
    // (60,60) and no longer (10,10).
    player.Tick();
    EXPECT_TRUE(objectAt({60, 60}));
    EXPECT_FALSE(objectAt({10, 10}));
    player.Tick();
    // A second tick wraps the sprite back to its first frame, while the one-frame main timeline
    // stays at frame 0 throughout.
    EXPECT_TRUE(objectAt({10, 10}));
    EXPECT_EQ(player.CurrentFrame(), 0);
}

TEST(FlashPlayer, RefusesMoviesBeyondTheCaps)
{
    // Twenty sprites, ids 100 to 119, each wrapping the one before, so reading the outermost goes
    // 20 levels deep.
    QByteArray nested = ShowFrame();
    for (int level = 0; level < 20; ++level)
        nested = Sprite(100 + level, 1, nested);
    // The declared size is 10000 by 10 but only 16 data bytes follow, so the reader has to refuse
    // the movie from the declared width alone.
    const QByteArray hugeBitmap = Tag(36, U16(5) + QByteArray::fromHex("05") + U16(10000) + U16(10) + QByteArray(16, '\0'));
    // A bitmap declared with width 0. It must be skipped without failing the load, as the check
    // after the loop shows.
    const QByteArray emptyBitmap = Tag(20, U16(5) + QByteArray::fromHex("05") + U16(0) + U16(10));
    const struct {
        const char* name;
        QByteArray file;
        const char* message;
    } cases[] = {
        {"sprites nested 20 deep", Movie(100, 100, 10, nested), "nested deeper"},
        {"bitmap 10000 pixels wide", Movie(100, 100, 10, hugeBitmap + ShowFrame()), "exceeds the cap"},
        {"stage too large", Movie(20000, 100, 10, ShowFrame()), "exceeds the cap"},
    };
    // Each movie must fail to load, and its error must contain the case's text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(LoadError(c.file).contains(c.message));
    }
    // An empty bitmap is skipped; the movie still plays.
    EXPECT_TRUE(swftest::LoadMovie(Movie(100, 100, 10, emptyBitmap + ShowFrame())));
}

TEST(FlashPlayer, StopsAnActionLoopWithAnError)
{
    // Each frame's actions jump to the other frame: an endless chain within one tick.
    const QByteArray tags = kRedSquare + PlaceObject(1, 1) + ShowFrame() + GotoFrameAction(0) + ShowFrame();
    // GotoFrameAction(1) in frame 0 sends the player to frame 1, whose action goes back to 0. The
    // chain begins while the constructor enters frame 0, so the error and the stop are already in
    // place before any Tick.
    const auto movie = swftest::LoadMovie(Movie(100, 100, 10, GotoFrameAction(1) + tags));
    ASSERT_TRUE(movie);
    swf::Player player(movie);
    EXPECT_TRUE(player.Error().contains("go-to steps")) << player.Error().toStdString();
    EXPECT_FALSE(player.IsPlaying());
    player.Tick();  // stays stopped, and does not hang
    EXPECT_FALSE(player.IsPlaying());
}

TEST(FlashPlayer, SelfPlacingSpritesStayWithinTheCaps)
{
    // Sprite 2 places itself twice: without caps the instances would double per level.
    const QByteArray sprite = Sprite(2, 1, PlaceObject(1, 1) + PlaceObject(2, 2) + PlaceObject(3, 2, 1, 1) + ShowFrame());
    const auto movie = swftest::LoadMovie(Movie(100, 100, 10, kRedSquare + sprite + PlaceObject(1, 2) + ShowFrame()));
    ASSERT_TRUE(movie);
    swf::Player player(movie);
    // Three ticks let the sprite timelines run. Rendering must then still return an image, which
    // is all this test checks.
    for (int i = 0; i < 3; ++i)
        player.Tick();
    QString error;
    EXPECT_TRUE(swf::RenderFrameImage(movie, 0, QSize(50, 50), &error));
}

TEST(FlashPlayer, TruncatedFilePlaysTheFramesItHas)
{
    const QByteArray whole = Movie(100, 100, 10, kRedSquare + PlaceObject(1, 1) + ShowFrame() + ShowFrame() + ShowFrame());
    // Cut inside the third ShowFrame's successor: the End tag and a byte of frame 3 are lost.
    const auto movie = swftest::LoadMovie(whole.left(whole.size() - 3));
    ASSERT_TRUE(movie);
    // Removing 3 bytes drops the 2-byte End tag and one byte of the last ShowFrame, so only two
    // ShowFrame tags are left whole, giving two frames.
    EXPECT_TRUE(movie->truncated);
    EXPECT_EQ(movie->FrameCount(), 2);
}

}  // namespace

namespace {

using namespace swfbuilder;

// Prepends a white background, reads a 100x100 movie and renders frame 0. A read or render failure
// records a failure and returns an empty QImage.
QImage RenderStage(const QByteArray& tags)
{
    QString error;
    auto movie = swf::ReadMovie(Movie(100, 100, 10, SetBackground(Qt::white) + tags), &error);
    EXPECT_TRUE(movie) << error.toStdString();
    if (!movie)
        return {};
    // The movie read by value is moved into a shared_ptr because RenderFrameImage takes shared
    // ownership.
    const auto image = swf::RenderFrameImage(std::make_shared<const swf::Movie>(std::move(*movie)), 0, QSize(100, 100), &error);
    EXPECT_TRUE(image) << error.toStdString();
    return image ? *image : QImage();
}

TEST(FlashPlayer, MorphShapesBlendByRatio)
{
    // 20x20 square from the top left (red) to the bottom right (blue).
    const QByteArray morph = MorphRectangle(1, QRect(0, 0, 20, 20), QRect(80, 80, 20, 20), Qt::red, Qt::blue);
    const struct {
        int ratio;
        QPoint inside;
        QRgb color;
        QPoint outside;
    } cases[] = {
        {0, {10, 10}, qRgb(255, 0, 0), {50, 50}},
        {65535, {90, 90}, qRgb(0, 0, 255), {10, 10}},
        {32768, {50, 50}, qRgb(128, 0, 127), {10, 10}},
    };
    // Ratio 0 gives the start shape and 65535 the end shape. Ratio 32768 is about half way, so the
    // square spans (40,40) to (60,60) and its colour is about half red, half blue: red 128 and
    // blue 127, within 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ratio);
        const QImage image = RenderStage(morph + PlaceMorph(1, 1, c.ratio) + ShowFrame());
        const QColor inside = image.pixelColor(c.inside);
        EXPECT_NEAR(inside.red(), qRed(c.color), 2);
        EXPECT_NEAR(inside.blue(), qBlue(c.color), 2);
        // Each outside point lies where the square is not drawn at that ratio, so it must show the
        // white background.
        EXPECT_EQ(image.pixel(c.outside), qRgb(255, 255, 255));
    }
}

TEST(FlashPlayer, ColourTransformsChangeColourAndAlpha)
{
    // A 100x100 square in red 200 that fills the whole stage.
    const QByteArray square = RectangleShape(1, QRect(0, 0, 100, 100), QColor(200, 0, 0));
    const struct {
        const char* name;
        int redMultiply, alphaMultiply, redAdd;
        QRgb expected;
    } cases[] = {
        {"half alpha over white", 256, 128, 0, qRgb(228, 127, 127)},
        {"red halved", 128, 256, 0, qRgb(100, 0, 0)},
        {"red offset", 256, 256, 40, qRgb(240, 0, 0)},
    };
    // Multipliers are in 256ths. Red 128 gives 200*128/256 = 100, and an add of 40 gives 240.
    // Alpha 128 draws red 200 at about half strength over white: red 200*0.5+255*0.5 ≈ 228, green
    // and blue 255*0.5 ≈ 127.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = RenderStage(square + PlaceWithColorTransform(1, 1, c.redMultiply, c.alphaMultiply, c.redAdd) + ShowFrame());
        const QColor pixel = image.pixelColor(50, 50);
        EXPECT_NEAR(pixel.red(), qRed(c.expected), 2);
        EXPECT_NEAR(pixel.green(), qGreen(c.expected), 2);
        EXPECT_NEAR(pixel.blue(), qBlue(c.expected), 2);
    }
}

TEST(FlashPlayer, StaticTextDrawsEmbeddedGlyphs)
{
    // One square glyph, 20 pixels high, with its baseline at y 60 from x 20.
    const QImage image = RenderStage(SquareFont(1, 'A') + OneGlyphText(2, 1, 20, 60, 20, Qt::darkGreen) + PlaceObject(1, 2) + ShowFrame());
    // (30,50) lies inside the 20-pixel glyph between x 20 and 40, above the baseline. (30,70) lies
    // below the baseline, and (50,50) lies to the right of the single glyph.
    EXPECT_EQ(image.pixel(30, 50), QColor(Qt::darkGreen).rgb());
    EXPECT_EQ(image.pixel(30, 70), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(50, 50), qRgb(255, 255, 255));
}

TEST(FlashPlayer, EditTextDrawsWithADeviceFont)
{
    // Device fonts differ between systems, so the test counts dark pixels instead of comparing
    // shapes: more than 30 inside the text box and none outside it.
    const QImage image = RenderStage(DeviceFontText(1, QRect(10, 10, 80, 40), 24, Qt::black, "Hello") + PlaceObject(1, 1) + ShowFrame());
    int dark = 0, darkOutside = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if (qGray(image.pixel(x, y)) < 100)
                ++(QRect(10, 10, 80, 40).contains(x, y) ? dark : darkOutside);
    EXPECT_GT(dark, 30);
    EXPECT_EQ(darkOutside, 0);
}

}  // namespace

namespace {

TEST(FlashPlayer, LosslessBitmapsFillShapes)
{
    using namespace swfbuilder;
    // Pixels for a 2x1 bitmap: red on the left, blue on the right.
    const std::vector<QRgb> redBlue{qRgb(255, 0, 0), qRgb(0, 0, 255)};
    const struct {
        const char* name;
        QByteArray tags;
        std::vector<std::pair<QPoint, QRgb>> expected;
    } cases[] = {
        {"clipped, not smoothed: one copy, the rest stays empty",
         LosslessBitmap(1, false, 2, 1, redBlue) + BitmapShape(2, 1, QRect(0, 0, 100, 50), 50, false, false),
         {{{25, 25}, qRgb(255, 0, 0)}, {{75, 25}, qRgb(0, 0, 255)}, {{50, 75}, qRgb(255, 255, 255)}}},
        {"repeating: tiles of 20x10 pixels",
         LosslessBitmap(1, false, 2, 1, redBlue) + BitmapShape(2, 1, QRect(0, 0, 100, 100), 10, true, false),
         {{{25, 5}, qRgb(255, 0, 0)}, {{35, 5}, qRgb(0, 0, 255)}, {{65, 95}, qRgb(255, 0, 0)}}},
        {"premultiplied alpha over white",
         LosslessBitmap(1, true, 1, 1, {qRgba(128, 0, 0, 128)}) + BitmapShape(2, 1, QRect(0, 0, 100, 100), 100, false, false),
         {{{50, 50}, qRgb(255, 127, 127)}}},
    };
    // From the expected pixels: in the first case each bitmap pixel covers 50 stage pixels, so the
    // 100x50 fill is red at x 25 and blue at x 75. In the repeating case each bitmap pixel covers
    // 10, so 20x10 tiles alternate with red at x 25 and blue at x 35. The premultiplied pixel 128
    // at alpha 128 is full red at half strength, 255,127,127 over white.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = RenderStage(c.tags + PlaceObject(1, 2) + ShowFrame());
        for (const auto& [at, color] : c.expected) {
            const QColor pixel = image.pixelColor(at);
            EXPECT_NEAR(pixel.red(), qRed(color), 2) << at.x() << "," << at.y();
            EXPECT_NEAR(pixel.green(), qGreen(color), 2) << at.x() << "," << at.y();
            EXPECT_NEAR(pixel.blue(), qBlue(color), 2) << at.x() << "," << at.y();
        }
    }
}

}  // namespace

namespace {

TEST(FlashPlayer, JpegBitmapsWithSharedTablesAndAlpha)
{
    using namespace swfbuilder;
    // A 40x40 JPEG of one colour, written by ffmpeg.
    const QString jpegPath = testfiles::MakeTempFolder() + "/colour.jpg";
    // ffmpeg's color source writes a one-colour 40x40 JPEG, so every decoded pixel should be close
    // to 0x20, 0x50, 0xd0.
    const auto ffmpeg = testprocess::RunProgram("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                                           "color=c=0x2050d0:s=40x40", "-frames:v", "1", "-q:v",
                                                           "2", jpegPath});
    ASSERT_EQ(ffmpeg.exitCode, 0) << ffmpeg.ErrText();
    const QByteArray jpeg = testfiles::ReadFile(jpegPath);
    const struct {
        const char* name;
        QByteArray bitmap;
        QColor expected;
    } cases[] = {
        {"DefineBits with JPEGTables", JpegWithSharedTables(1, jpeg), QColor(0x20, 0x50, 0xd0)},
        {"DefineBitsJPEG3 at half alpha over white", JpegWithAlpha(1, jpeg, 40, 40, 128),
         QColor((0x20 + 255) / 2, (0x50 + 255) / 2, (0xd0 + 255) / 2)},
    };
    // The shape fills (10,10) to (90,90). For half alpha the expected colour is the average with
    // white, for example red (32+255)/2 = 143. The tolerance of 6 allows for JPEG rounding.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = RenderStage(c.bitmap + BitmapShape(2, 1, QRect(10, 10, 80, 80), 2, false, true) +
                                         PlaceObject(1, 2) + ShowFrame());
        const QColor pixel = image.pixelColor(50, 50);
        EXPECT_NEAR(pixel.red(), c.expected.red(), 6);
        EXPECT_NEAR(pixel.green(), c.expected.green(), 6);
        EXPECT_NEAR(pixel.blue(), c.expected.blue(), 6);
        // (5,5) lies outside the shape's rectangle, so it must stay white.
        EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));
    }
}

}  // namespace

namespace {

TEST(FlashPlayer, RadialGradientsSpreadAndInterpolate)
{
    using namespace swfbuilder;
    // Square 0..100 with its circle of radius 50 around (50, 50): the corner (3, 3) lies
    // at 1.33 radii, the point (75, 50) at half a radius.
    const struct {
        const char* name;
        // Per the case names, 0 selects pad, 1 reflect and 2 repeat beyond the circle.
        int spread;
        bool linearRgb;
        QPoint at;
        QColor expected;
    } cases[] = {
        {"centre", 0, false, {50, 50}, QColor(255, 0, 0)},
        {"pad beyond the circle", 0, false, {3, 3}, QColor(0, 0, 255)},
        {"reflect beyond the circle", 1, false, {3, 3}, QColor(85, 0, 170)},
        {"repeat beyond the circle", 2, false, {3, 3}, QColor(170, 0, 85)},
        {"half way in sRGB", 0, false, {75, 50}, QColor(128, 0, 127)},
        {"half way in linear light", 0, true, {75, 50}, QColor(188, 0, 188)},
    };
    // (3,3) is about 66.5 pixels from the centre, or 1.33 radii. Pad clamps it to blue. Reflect
    // folds it back to 0.67, giving red 85 and blue 170. Repeat wraps it to 0.33, giving 170 and
    // 85. Mixing half red and half blue in linear light, then converting back to sRGB, gives about
    // 188 each.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = RenderStage(RadialGradientSquare(1, QRect(0, 0, 100, 100), Qt::red, Qt::blue, c.spread, c.linearRgb) +
                                         PlaceObject(1, 1) + ShowFrame());
        const QColor pixel = image.pixelColor(c.at);
        EXPECT_NEAR(pixel.red(), c.expected.red(), 10);
        EXPECT_NEAR(pixel.green(), c.expected.green(), 10);
        EXPECT_NEAR(pixel.blue(), c.expected.blue(), 10);
    }
}

}  // namespace
