// PlaceObject3 and what it adds: filters drawn on small shapes and compared with pictures
// worked out independently (ImageMagick's box blur, the geometry of shadows and bevels,
// channel arithmetic), blend modes on two overlapping rectangles, and hostile filter
// values that must end within the caps.
#include "platform/flash/SwfFrameImage.h"
#include "platform/flash/SwfLimits.h"
#include "platform/flash/SwfMovieReader.h"

#include "ProcessRun.h"
#include "SwfBuilder.h"
#include "TestFiles.h"
#include "TestMovie.h"

#include <QImage>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>

namespace {

using namespace swfbuilder;

// A 45-degree angle in radians. A shadow at this angle and distance 10 moves by 10 × cos(π/4) ≈
// 7.07 on each axis, which the probes treat as 7 whole pixels.
constexpr double kEighthTurn = std::numbers::pi / 4;
const QColor kRed(255, 0, 0);
// A 20-pixel red square with its top-left corner at (40, 40) of a white 100x100 stage.
const QByteArray kSquare = SetBackground(Qt::white) + RectangleShape(1, QRect(0, 0, 20, 20), kRed);

// Wraps the tags in a one-frame 100x100 movie and renders frame 0 at side×side. A side of 200
// doubles every stage coordinate, so stage pixel (62, 62) is read at (124, 124). A movie that
// can't be loaded gives a null image without a failure here. A failed render is reported as a test
// failure carrying the renderer's error text.
QImage Render(const QByteArray& tags, int side = 100)
{
    const auto movie = swftest::LoadMovie(Movie(100, 100, 10, tags + ShowFrame()));
    // The load failure is left for the caller to catch; HostileParametersEndWithinCaps asserts
    // that the image isn't null.
    if (!movie)
        return {};
    QString error;
    const auto image = swf::RenderFrameImage(movie, 0, QSize(side, side), &error);
    EXPECT_TRUE(image) << error.toStdString();
    return image ? *image : QImage();
}

// Places the red square at depth 1 at (40, 40), with the given filters as its only PlaceObject3
// extra, so it covers pixels 40..59 on both axes.
QByteArray SquareWith(const std::vector<QByteArray>& filters)
{
    Place3Options options;
    options.filterList = FilterList(filters);
    return kSquare + PlaceObject3(1, 1, 40, 40, options);
}

// The largest difference of one channel between two pixels.
int ChannelDistance(QRgb a, QRgb b)
{
    // Taking the largest channel gap, alpha included, means a tolerance of 2 bounds every channel
    // at once.
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                     std::abs(qAlpha(a) - qAlpha(b))});
}

std::string Describe(QRgb pixel)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel)).arg(qAlpha(pixel)).toStdString();
}

// Scans only the first frame and returns the first place command in it. Null means the reader
// dropped the placement, which HostileParametersEndWithinCaps relies on for unreadable filter
// lists.
const swf::PlaceCommand* FirstPlace(const swf::Movie& movie)
{
    for (const auto& command : movie.timeline.frames.front())
        if (const auto* place = std::get_if<swf::PlaceCommand>(&command))
            return place;
    return nullptr;
}

TEST(FlashPlaceObject3, ReadsEveryField)
{
    ShadowFilterOptions shadow;
    shadow.color = QColor(10, 20, 30, 40);
    shadow.blurX = 4.5;
    shadow.blurY = 6;
    shadow.angle = kEighthTurn;
    shadow.distance = 7;
    shadow.strength = 1.5;
    shadow.inner = true;
    shadow.passes = 3;
    // Twenty entries read as four rows of five: index 0 multiplies red into red, and index 19 is
    // the alpha row's constant.
    std::array<float, 20> matrix{};
    matrix[0] = 0.5f;
    matrix[19] = 12;
    Place3Options options;
    options.className = "Ball";
    options.filterList = FilterList({DropShadowFilter(shadow), BlurFilter(2, 3, 2), ColorMatrixFilter(matrix)});
    // Mode 3 is multiply, matching the numbering in OverlappingRectanglesBlendChannelByChannel.
    options.blendMode = 3;
    options.cacheAsBitmap = 1;
    options.visible = 0;
    options.background = QColor(1, 2, 3, 4);
    const auto movie = swftest::LoadMovie(Movie(100, 100, 10, kSquare + PlaceObject3(5, 1, 40, 40, options) + ShowFrame()));
    ASSERT_TRUE(movie);
    const swf::PlaceCommand* place = FirstPlace(*movie);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->depth, 5);
    EXPECT_EQ(place->characterId, 1u);
    EXPECT_EQ(place->className, "Ball");
    ASSERT_TRUE(place->matrix);
    // The placement at x = 40 reads back as 800, twenty units per pixel.
    EXPECT_EQ(place->matrix->dx(), 800);
    ASSERT_TRUE(place->filters);
    ASSERT_EQ(place->filters->size(), 3u);
    const swf::Filter& dropShadow = place->filters->at(0);
    EXPECT_EQ(dropShadow.kind, swf::Filter::Kind::DropShadow);
    EXPECT_EQ(dropShadow.color, QColor(10, 20, 30, 40));
    EXPECT_DOUBLE_EQ(dropShadow.blurX, 4.5);
    EXPECT_DOUBLE_EQ(dropShadow.blurY, 6);
    // The angle is checked with a tolerance rather than exactly, since it does not come back
    // bit-for-bit.
    EXPECT_NEAR(dropShadow.angle, kEighthTurn, 1e-4);
    EXPECT_DOUBLE_EQ(dropShadow.distance, 7);
    EXPECT_DOUBLE_EQ(dropShadow.strength, 1.5);
    EXPECT_EQ(dropShadow.placement, swf::Filter::Placement::Inner);
    EXPECT_EQ(dropShadow.passes, 3);
    EXPECT_EQ(place->filters->at(1).kind, swf::Filter::Kind::Blur);
    EXPECT_EQ(place->filters->at(1).passes, 2);
    EXPECT_EQ(place->filters->at(2).kind, swf::Filter::Kind::ColorMatrix);
    EXPECT_DOUBLE_EQ(place->filters->at(2).matrix[0], 0.5);
    EXPECT_DOUBLE_EQ(place->filters->at(2).matrix[19], 12);
    EXPECT_EQ(place->blendMode, swf::BlendMode::Multiply);
    EXPECT_EQ(place->cacheAsBitmap, true);
    EXPECT_EQ(place->visible, false);
    EXPECT_EQ(place->opaqueBackground, QColor(1, 2, 3, 4));

    // Without the extra flags it reads as PlaceObject2 does.
    const auto plain = swftest::LoadMovie(Movie(100, 100, 10, kSquare + PlaceObject3(1, 1, 40, 40, {}) + ShowFrame()));
    ASSERT_TRUE(plain);
    const swf::PlaceCommand* plainPlace = FirstPlace(*plain);
    ASSERT_TRUE(plainPlace);
    EXPECT_FALSE(plainPlace->filters);
    EXPECT_FALSE(plainPlace->blendMode);
    EXPECT_TRUE(plainPlace->className.isEmpty());
    // Pixel (50, 50) lies inside the square's 40..59, so a plain PlaceObject3 still draws it red.
    EXPECT_EQ(Render(kSquare + PlaceObject3(1, 1, 40, 40, {})).pixel(50, 50), qRgb(255, 0, 0));
}

TEST(FlashPlaceObject3, HiddenObjectsAndOpaqueBackgrounds)
{
    Place3Options hidden;
    hidden.visible = 0;
    // A hidden object draws nothing, so the square's centre stays the white stage.
    EXPECT_EQ(Render(kSquare + PlaceObject3(1, 1, 40, 40, hidden)).pixel(50, 50), qRgb(255, 255, 255));

    // A see-through square over an opaque blue background: the background shows inside
    // the square's bounds only.
    Place3Options backed;
    backed.background = QColor(0, 0, 255);
    // The square's fill has zero alpha, so whatever shows at (50, 50) comes only from the opaque
    // background.
    const QImage image = Render(SetBackground(Qt::white) + RectangleShape(2, QRect(0, 0, 20, 20), QColor(0, 0, 0, 0)) +
                                PlaceObject3(1, 2, 40, 40, backed));
    EXPECT_EQ(image.pixel(50, 50), qRgb(0, 0, 255));
    // (20, 20) is outside the square's bounds, so the background must not spread beyond them.
    EXPECT_EQ(image.pixel(20, 20), qRgb(255, 255, 255));
}

// Box blurs of whole-pixel widths are what ImageMagick's normalised rectangle kernel does.
TEST(FlashFilters, BlurMatchesImageMagickBoxBlur)
{
    // The sharp render goes in once; reference.png is overwritten by each case.
    const QString folder = testfiles::MakeTempFolder();
    const QString sharp = folder + "/sharp.png";
    // The unfiltered square is the input both sides start from: ImageMagick blurs this PNG, and
    // the renderer blurs the same square through a filter.
    ASSERT_TRUE(Render(kSquare + PlaceObject(1, 1, 40, 40)).save(sharp));
    const struct {
        const char* name;
        int blurX, blurY, passes;
    } cases[] = {
        {"5x5 twice", 5, 5, 2},
        {"9x3 once", 9, 3, 1},
        {"3x3 three times", 3, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString reference = folder + "/reference.png";
        // The kernel is normalised to sum to 1 and applied once per pass, so one pass of width w
        // averages w pixels.
        const auto run = testprocess::RunProgram(
            "convert", {sharp, "-define", "convolve:scale=!", "-morphology", QString("Convolve:%1").arg(c.passes),
                        QString("Rectangle:%1x%2").arg(c.blurX).arg(c.blurY), reference});
        ASSERT_EQ(run.exitCode, 0) << run.ErrText();
        // Both images are compared as unpremultiplied ARGB32, so the channel differences mean the
        // same thing on each side.
        const QImage expected = QImage(reference).convertToFormat(QImage::Format_ARGB32);
        const QImage blurred =
            Render(SquareWith({BlurFilter(c.blurX, c.blurY, c.passes)})).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(expected.size(), blurred.size());
        int worst = 0;
        QPoint worstAt;
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                if (const int d = ChannelDistance(expected.pixel(x, y), blurred.pixel(x, y)); d > worst)
                    worst = d, worstAt = QPoint(x, y);
        EXPECT_LE(worst, 2) << "at " << worstAt.x() << "," << worstAt.y() << ": "
                            << Describe(blurred.pixel(worstAt)) << " instead of " << Describe(expected.pixel(worstAt));
        // The blur reaches as far as its boxes do, and no further.
        const int reach = c.passes * (c.blurX / 2);
        EXPECT_NE(blurred.pixel(40 - reach, 50), qRgb(255, 255, 255));
        EXPECT_EQ(blurred.pixel(40 - reach - 1, 50), qRgb(255, 255, 255));
    }
}

// Probes of what each filter draws around the square (x and y 40..59). Blur widths of 5
// spread an edge over 5 pixels in steps of 1/5; shadows move by whole pixels.
TEST(FlashFilters, ShadowsGlowsBevelsAndMatricesLookAsExpected)
{
    // Starts from default shadow options and applies one change, so each named set below differs
    // from the defaults only where it says.
    auto options = [](auto change) {
        ShadowFilterOptions o;
        change(o);
        return o;
    };
    // With no passes the shadow is not blurred, so its edges fall on whole pixels and the probes
    // expect plain black or white.
    const ShadowFilterOptions dropShadow = options([](auto& o) {
        o.distance = 10;
        o.angle = kEighthTurn;  // 7 pixels right and down
        o.passes = 0;
    });
    // With a 5-wide box centred on x, the box at x = 39 spans 37..41 and holds 2 of the square's
    // pixels. That gives the glow alpha 0.4, and green at 0.4 over white is (153, 255, 153). At x
    // = 38 it is 1/5 → 204, and at x = 37 it is none.
    const ShadowFilterOptions greenGlow = options([](auto& o) {
        o.color = QColor(0, 255, 0);
        // Used as an inner glow, the glow strength at x = 40 is the share of outside pixels in
        // 38..42, which is 2/5. Green at 0.4 over red gives (153, 102, 0), and x = 41 gives 1/5 →
        // (204, 51, 0).
        o.blurX = o.blurY = 5;
    });
    // The inner bevel puts the yellow highlight on the square's top and left rows (x or y = 40)
    // and the shadow on its bottom and right rows (59). The outer bevel puts them just outside, at
    // 39 and 60. With onTop set, both pairs are drawn.
    const ShadowFilterOptions bevel = options([](auto& o) {
        o.highlight = QColor(255, 255, 0);
        o.distance = 2;  // one pixel each way along the diagonal
        o.angle = kEighthTurn;
        o.passes = 0;
        o.inner = true;
    });
    // The glow strength picks a colour along the gradient, so strength 0.4 at x = 39 gives blue at
    // alpha 0.4 over white: (153, 153, 255).
    const ShadowFilterOptions blueGradientGlow = options([](auto& o) {
        o.blurX = o.blurY = 5;
        o.gradientColors = {QColor(0, 0, 255, 0), QColor(0, 0, 255, 255)};
        o.gradientRatios = {0, 255};
    });
    // Ratio 0 (black) lands on the bottom-right edge, ratio 255 (yellow) on the top-left edge, and
    // the transparent middle stop leaves the interior red.
    const ShadowFilterOptions gradientBevel = options([](auto& o) {
        o.distance = 2;
        o.angle = kEighthTurn;
        o.passes = 0;
        o.inner = true;
        o.gradientColors = {QColor(0, 0, 0), QColor(0, 0, 0, 0), QColor(255, 255, 0)};
        o.gradientRatios = {0, 128, 255};
    });
    // Entry 2 takes red from blue, 10 takes blue from red, and 6 and 18 keep green and alpha. Red
    // (255, 0, 0) becomes (0, 0, 255), and white stays white.
    std::array<float, 20> swapRedBlue{};
    swapRedBlue[2] = swapRedBlue[6] = swapRedBlue[10] = swapRedBlue[18] = 1;

    // Takes the options by value, so the named base sets stay unchanged for later cases.
    auto with = [](ShadowFilterOptions o, auto change) {
        change(o);
        return o;
    };
    const QRgb white = qRgb(255, 255, 255), red = qRgb(255, 0, 0), black = qRgb(0, 0, 0);
    struct Probe {
        QPoint at;
        QRgb expected;
    };
    const struct {
        const char* name;
        QByteArray filter;
        std::vector<Probe> probes;
        // Only the "scales with the view" case uses 200; its probes are the 100-side ones doubled.
        int side = 100;
    } cases[] = {
        {"drop shadow falls down and right", DropShadowFilter(dropShadow),
         {{{50, 50}, red}, {{62, 62}, black}, {{65, 50}, black}, {{45, 62}, white}, {{30, 30}, white}}},
        {"drop shadow scales with the view", DropShadowFilter(dropShadow),
         {{{100, 100}, red}, {{124, 124}, black}, {{130, 100}, black}, {{90, 124}, white}},
         200},
        {"knocked-out drop shadow", DropShadowFilter(with(dropShadow, [](auto& o) { o.knockout = true; })),
         {{{50, 50}, white}, {{62, 62}, black}}},
        {"drop shadow without its object", DropShadowFilter(with(dropShadow, [](auto& o) { o.compositeSource = false; })),
         {{{50, 50}, black}, {{42, 42}, white}, {{62, 62}, black}}},
        {"inner shadow", DropShadowFilter(with(dropShadow, [](auto& o) {
             o.inner = true;
             o.angle = 0;
             o.distance = 4;
         })),
         {{{41, 50}, black}, {{43, 50}, black}, {{44, 50}, red}, {{58, 50}, red}, {{30, 50}, white}}},
        {"outer glow", GlowFilter(greenGlow),
         {{{50, 50}, red}, {{39, 50}, qRgb(153, 255, 153)}, {{38, 50}, qRgb(204, 255, 204)}, {{37, 50}, white}}},
        {"knocked-out glow", GlowFilter(with(greenGlow, [](auto& o) { o.knockout = true; })),
         {{{50, 50}, white}, {{39, 50}, qRgb(153, 255, 153)}}},
        {"inner glow", GlowFilter(with(greenGlow, [](auto& o) { o.inner = true; })),
         {{{40, 50}, qRgb(153, 102, 0)}, {{41, 50}, qRgb(204, 51, 0)}, {{50, 50}, red}, {{39, 50}, white}}},
        {"inner bevel", BevelFilter(bevel),
         {{{40, 50}, qRgb(255, 255, 0)}, {{50, 40}, qRgb(255, 255, 0)}, {{59, 50}, black}, {{50, 59}, black},
          {{50, 50}, red}, {{39, 50}, white}}},
        {"outer bevel", BevelFilter(with(bevel, [](auto& o) { o.inner = false; })),
         {{{39, 50}, qRgb(255, 255, 0)}, {{60, 50}, black}, {{50, 50}, red}, {{40, 50}, red}}},
        {"full bevel", BevelFilter(with(bevel, [](auto& o) { o.onTop = true; })),
         {{{39, 50}, qRgb(255, 255, 0)}, {{40, 50}, qRgb(255, 255, 0)}, {{59, 50}, black}, {{60, 50}, black},
          {{50, 50}, red}}},
        {"gradient glow", GradientGlowFilter(blueGradientGlow),
         {{{50, 50}, red}, {{39, 50}, qRgb(153, 153, 255)}, {{38, 50}, qRgb(204, 204, 255)}}},
        {"gradient bevel", GradientBevelFilter(gradientBevel),
         {{{40, 50}, qRgb(255, 255, 0)}, {{59, 50}, black}, {{50, 50}, red}}},
        {"colour matrix swaps red and blue", ColorMatrixFilter(swapRedBlue),
         {{{50, 50}, qRgb(0, 0, 255)}, {{30, 30}, white}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Place3Options place;
        place.filterList = FilterList({c.filter});
        // Each case runs one filter alone on the square, so a probe reflects that filter only.
        const QImage image = Render(kSquare + PlaceObject3(1, 1, 40, 40, place), c.side);
        for (const Probe& probe : c.probes) {
            const QRgb pixel = image.pixel(probe.at);
            EXPECT_LE(ChannelDistance(pixel, probe.expected), 2)
                << "at " << probe.at.x() << "," << probe.at.y() << ": " << Describe(pixel) << " instead of "
                << Describe(probe.expected);
        }
    }
}

// Two opaque rectangles: a backdrop at depth 1 and, overlapping it, a rectangle at depth 2
// drawn with each blend mode.
TEST(FlashBlendModes, OverlappingRectanglesBlendChannelByChannel)
{
    // Worked multiply, red channel: 200 × 60 / 255 = 47. Worked overlay, red channel: 200 ≥ 128
    // gives 255 − 2 × 55 × 195 / 255 = 255 − 84 = 171.
    const QColor backdrop(200, 120, 40), top(60, 180, 220);
    using Channel = int (*)(int d, int s);
    const struct {
        const char* name;
        int mode;
        Channel blend;
    } cases[] = {
        {"normal", 1, [](int, int s) { return s; }},
        {"layer", 2, [](int, int s) { return s; }},
        {"multiply", 3, [](int d, int s) { return d * s / 255; }},
        {"screen", 4, [](int d, int s) { return d + s - d * s / 255; }},
        {"lighten", 5, [](int d, int s) { return std::max(d, s); }},
        {"darken", 6, [](int d, int s) { return std::min(d, s); }},
        {"difference", 7, [](int d, int s) { return std::abs(d - s); }},
        {"add", 8, [](int d, int s) { return std::min(255, d + s); }},
        {"subtract", 9, [](int d, int s) { return std::max(0, d - s); }},
        {"invert", 10, [](int d, int) { return 255 - d; }},
        {"alpha without a layer draws nothing", 11, [](int d, int) { return d; }},
        {"erase without a layer draws nothing", 12, [](int d, int) { return d; }},
        {"overlay", 13, [](int d, int s) { return d < 128 ? 2 * d * s / 255 : 255 - 2 * (255 - d) * (255 - s) / 255; }},
        {"hard light", 14, [](int d, int s) { return s < 128 ? 2 * d * s / 255 : 255 - 2 * (255 - d) * (255 - s) / 255; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Place3Options place;
        place.blendMode = c.mode;
        // The backdrop covers 20..79 and the top rectangle 40..99, so (60, 60) is in the overlap
        // and (30, 30) shows the backdrop alone.
        const QImage image = Render(SetBackground(Qt::white) + RectangleShape(1, QRect(0, 0, 60, 60), backdrop) +
                                    RectangleShape(2, QRect(0, 0, 60, 60), top) + PlaceObject(1, 1, 20, 20) +
                                    PlaceObject3(2, 2, 40, 40, place));
        // The expected colour uses integer division per channel, which the tolerance of 1 absorbs.
        const QRgb expected = qRgb(c.blend(backdrop.red(), top.red()), c.blend(backdrop.green(), top.green()),
                                   c.blend(backdrop.blue(), top.blue()));
        const QRgb overlap = image.pixel(60, 60);
        EXPECT_LE(ChannelDistance(overlap, expected), 1) << Describe(overlap) << " instead of " << Describe(expected);
        // The blend mode must only change the overlap, never the backdrop elsewhere.
        EXPECT_EQ(image.pixel(30, 30), backdrop.rgb());
    }
}

// Alpha and erase change the alpha of the layer they are drawn in: a sprite drawn as a
// layer, holding the backdrop and the rectangle that cuts it.
TEST(FlashBlendModes, AlphaAndEraseCutTheirLayer)
{
    const QColor backdrop(200, 120, 40);
    const struct {
        const char* name;
        int mode;
        QColor cutter;
        QRgb expected;  // where the two overlap, over the white stage
    } cases[] = {
        {"alpha keeps half", 11, QColor(0, 0, 0, 128),
         qRgb(200 + (255 - 200) * 127 / 255, 120 + (255 - 120) * 127 / 255, 40 + (255 - 40) * 127 / 255)},
        {"erase removes all", 12, QColor(0, 0, 0, 255), qRgb(255, 255, 255)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Place3Options cut;
        cut.blendMode = c.mode;
        Place3Options layer;
        layer.blendMode = 2;
        // Inside the sprite, the backdrop sits at (0, 0) and the cutter at (20, 20). Placing the
        // sprite at (20, 20) as a layer puts the cutter at 40..99 on the stage, so (90, 90),
        // covered only by the cutter, must stay white.
        const QByteArray sprite = Sprite(3, 1, PlaceObject(1, 1, 0, 0) + PlaceObject3(2, 2, 20, 20, cut) + ShowFrame());
        const QImage image = Render(SetBackground(Qt::white) + RectangleShape(1, QRect(0, 0, 60, 60), backdrop) +
                                    RectangleShape(2, QRect(0, 0, 60, 60), c.cutter) + sprite +
                                    PlaceObject3(1, 3, 20, 20, layer));
        EXPECT_LE(ChannelDistance(image.pixel(60, 60), c.expected), 2)
            << Describe(image.pixel(60, 60)) << " instead of " << Describe(c.expected);
        EXPECT_EQ(image.pixel(30, 30), backdrop.rgb());
        EXPECT_EQ(image.pixel(90, 90), qRgb(255, 255, 255));
    }
}

TEST(FlashFilters, HostileParametersEndWithinCaps)
{
    // Every value is far above the caps, so the reader has to clamp it rather than store it.
    ShadowFilterOptions hugeGlow;
    hugeGlow.blurX = hugeGlow.blurY = 30000;
    hugeGlow.passes = 15;
    hugeGlow.strength = 127;
    // 255 copies go in, and only kMaxFiltersPerObject of them are expected to be kept.
    std::vector<QByteArray> manyGlows(255, GlowFilter(hugeGlow));
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    std::array<float, 20> notANumber{};
    notANumber.fill(nan);
    std::array<float, 20> infiniteRed{};
    infiniteRed[0] = inf;
    infiniteRed[6] = infiniteRed[12] = infiniteRed[18] = 1;

    const struct {
        const char* name;
        QByteArray filterList;
        size_t expectedFilters;  // 0 when the place command is dropped as unreadable
        // Zero skips the centre check. qRgb(0, 0, 0) is not zero because its alpha is 255, so the
        // infinite case is still checked.
        QRgb expectedCentre;
    } cases[] = {
        {"huge blur with many passes", FilterList({BlurFilter(30000, 30000, 31)}), 1, 0},
        {"255 huge glows", FilterList(manyGlows), size_t(swf::kMaxFiltersPerObject), 0},
        {"not-a-number colour matrix", FilterList({ColorMatrixFilter(notANumber)}), 1, qRgb(255, 255, 255)},
        {"infinite colour matrix entry", FilterList({ColorMatrixFilter(infiniteRed)}), 1, qRgb(0, 0, 0)},
        {"list longer than its tag", FilterList({BlurFilter(4, 4, 1)}, 3), 0, qRgb(255, 255, 255)},
        {"unknown filter", FilterList({QByteArray(1, char(9)) + QByteArray(40, '\0')}), 0, qRgb(255, 255, 255)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Place3Options place;
        place.filterList = c.filterList;
        const QByteArray tags = kSquare + PlaceObject3(1, 1, 40, 40, place);
        const auto movie = swftest::LoadMovie(Movie(100, 100, 10, tags + ShowFrame()));
        ASSERT_TRUE(movie);
        const swf::PlaceCommand* command = FirstPlace(*movie);
        // A dropped placement means the square is never drawn, which is why those cases expect a
        // white centre.
        if (c.expectedFilters == 0) {
            EXPECT_FALSE(command);
        } else {
            ASSERT_TRUE(command);
            ASSERT_TRUE(command->filters);
            EXPECT_EQ(command->filters->size(), c.expectedFilters);
            for (const swf::Filter& filter : *command->filters) {
                // Only blurX and passes are compared with their caps.
                EXPECT_LE(filter.blurX, swf::kMaxFilterBlur);
                EXPECT_LE(filter.passes, swf::kMaxFilterPasses);
            }
        }
        // At side 1000 the stage and the filter reach both scale tenfold, so capped filters must
        // still finish and return an image at that size.
        for (int side : {100, 1000}) {
            const QImage image = Render(tags, side);
            ASSERT_FALSE(image.isNull());
            if (c.expectedCentre) {
                EXPECT_EQ(image.pixel(side / 2, side / 2), c.expectedCentre) << Describe(image.pixel(side / 2, side / 2));
            }
        }
    }
}

}  // namespace
