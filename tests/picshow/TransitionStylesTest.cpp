// Every transition style, composed directly: its end frames, its middle frame, its reverse,
// and its behaviour at awkward sizes.

#include "TestPictures.h"
#include "platform/picshow/FrameComposer.h"
#include "platform/picshow/TransitionStyle.h"

#include <QHash>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

using picshow::FrameComposer;
using picshow::kTransitionStyleCount;
using picshowtest::NoisePicture;

namespace {

const QSize kSize(320, 240);

// Builds a fresh composer for one style and composes a single frame at t. Each call prepares its
// tables anew, so nothing carries over between frames. A failed Prepare is only recorded, so the
// frame is still composed and returned.
QImage Frame(int style, const QImage& from, const QImage& to, float t, bool reverse = false)
{
    FrameComposer composer(style, from, to, reverse);
    EXPECT_TRUE(composer.Prepare());
    QImage frame = composer.NewFrame();
    composer.Compose(t, frame);
    return frame;
}

std::string Describe(int style)
{
    // The table entry is dereferenced without a check, so pass only styles 1 to
    // kTransitionStyleCount.
    return "style " + std::to_string(style) + " (" + picshow::FindTransitionStyle(style)->name + ")";
}

// Share of the frame's pixels equal to the new picture's.
double NewShare(const QImage& frame, const QImage& to)
{
    // Equality is exact per pixel, so a blended pixel counts as old. A wipe at t = 0.5 gives about
    // 0.5.
    long same = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            same += frame.pixel(x, y) == to.pixel(x, y);
    return static_cast<double>(same) / (frame.width() * frame.height());
}

// Both noise pictures are rebuilt for every test, with different seeds, so that a pixel taken from
// the wrong picture shows up.
class TransitionStyles : public ::testing::Test {
protected:
    const QImage from = NoisePicture(kSize, 1);
    const QImage to = NoisePicture(kSize, 2);
};

}  // namespace

TEST(TransitionTable, NumbersOneTo127HaveDistinctNamesAndNoOthers)
{
    std::set<std::string> names;
    // Every listed style needs a table entry with a non-empty name.
    for (int style = 1; style <= kTransitionStyleCount; ++style) {
        const picshow::TransitionStyle* entry = picshow::FindTransitionStyle(style);
        ASSERT_NE(entry, nullptr) << style;
        ASSERT_NE(entry->name, nullptr) << style;
        EXPECT_FALSE(std::string(entry->name).empty()) << style;
        // insert().second is false when the name is already in the set, which flags a duplicate.
        EXPECT_TRUE(names.insert(entry->name).second) << "name used twice: " << entry->name;
    }
    // The count is fixed at 127. TPicShow runs styles 1 to 127 as transitions and shows 0 and 128
    // and above at once.
    EXPECT_EQ(kTransitionStyleCount, 127);
    for (int style : {-1, 0, 128, 200, 255})
        EXPECT_EQ(picshow::FindTransitionStyle(style), nullptr) << style;
    const QImage picture = NoisePicture(QSize(8, 8), 1);
    // The composer refuses numbers without a table entry by throwing, so instant styles must be
    // handled before one is built.
    EXPECT_THROW(FrameComposer(0, picture, picture, false), std::invalid_argument);
    EXPECT_THROW(FrameComposer(128, picture, picture, false), std::invalid_argument);
}

TEST_F(TransitionStyles, StartOnTheOldPictureAndEndOnTheNew)
{
    for (int style = 1; style <= kTransitionStyleCount; ++style) {
        for (bool reverse : {false, true}) {
            // End frames must match exactly in both directions, not just nearly.
            EXPECT_EQ(Frame(style, from, to, 0.0f, reverse), from) << Describe(style) << " reverse " << reverse;
            EXPECT_EQ(Frame(style, from, to, 1.0f, reverse), to) << Describe(style) << " reverse " << reverse;
        }
    }
}

TEST_F(TransitionStyles, HalfWayFramesDifferFromBothPicturesAndFromEveryOtherStyle)
{
    // Frames are grouped by a hash of their bytes, and only frames with equal hashes are compared
    // pixel by pixel. This avoids comparing all 127 × 126 / 2 pairs in full.
    std::multimap<size_t, int> stylesByHash;
    // The vector is indexed by style number, so slot 0 stays unused.
    std::vector<QImage> frames(kTransitionStyleCount + 1);
    for (int style = 1; style <= kTransitionStyleCount; ++style) {
        frames[style] = Frame(style, from, to, 0.5f);
        EXPECT_NE(frames[style], from) << Describe(style);
        EXPECT_NE(frames[style], to) << Describe(style);
        const QImage& f = frames[style];
        stylesByHash.emplace(qHashBits(f.constBits(), static_cast<size_t>(f.sizeInBytes())), style);
    }
    for (auto it = stylesByHash.begin(); it != stylesByHash.end(); ++it) {
        // A multimap keeps equal keys next to each other, so the inner loop only walks the run of
        // styles sharing it's hash.
        for (auto other = std::next(it); other != stylesByHash.end() && other->first == it->first; ++other)
            EXPECT_NE(frames[it->second], frames[other->second])
                << Describe(it->second) << " looks like " << Describe(other->second);
    }
}

// Backwards means the frame at t is the forward frame at 1 - t between the pictures swapped:
// a wipe to the right becomes a wipe to the left, a growing circle a closing one.
TEST_F(TransitionStyles, ReverseRunsTheEffectBackwards)
{
    // Fades and mosaics look the same both ways.
    const std::set<int> sameBothWays = {95, 96, 97, 122, 123};
    for (int style = 1; style <= kTransitionStyleCount; ++style) {
        const QImage backwards = Frame(style, from, to, 0.3f, true);
        // Reverse at 0.3 must equal forward at 1 − 0.3 = 0.7 with the pictures swapped.
        EXPECT_EQ(backwards, Frame(style, to, from, 0.7f)) << Describe(style);
        // Only the listed styles may equal their forward frame. Every other style must differ, so
        // a reverse flag that was ignored would fail here.
        if (sameBothWays.count(style))
            EXPECT_EQ(backwards, Frame(style, from, to, 0.3f)) << Describe(style);
        else
            EXPECT_NE(backwards, Frame(style, from, to, 0.3f)) << Describe(style);
    }
}

TEST_F(TransitionStyles, WipeRightMovesOneEdgeAcrossAndBackwardsFromTheRight)
{
    // The edge is at 0.25 × 320 = 80. Forward, columns 0 to 79 show the new picture. Backwards,
    // columns 320 − 80 = 240 to 319 do. Columns 79 and 80 straddle the forward edge.
    const QImage forward = Frame(1, from, to, 0.25f);
    const QImage backwards = Frame(1, from, to, 0.25f, true);
    for (int x : {0, 79, 80, 319}) {
        EXPECT_EQ(forward.pixel(x, 100), (x < 80 ? to : from).pixel(x, 100)) << x;
        EXPECT_EQ(backwards.pixel(x, 100), (x >= 240 ? to : from).pixel(x, 100)) << x;
    }
}

TEST_F(TransitionStyles, MovesCarryThePicturesAlong)
{
    // Slide in from the left, half way: the new picture's right half over the old's right half.
    const QImage slide = Frame(9, from, to, 0.5f);
    // Slide, style 9, at 0.5: the new picture has come in by 160, so frame column 0 shows its
    // column 160. The old picture stays in place from column 160 on.
    EXPECT_EQ(slide.pixel(0, 10), to.pixel(160, 10));
    EXPECT_EQ(slide.pixel(159, 200), to.pixel(319, 200));
    EXPECT_EQ(slide.pixel(160, 10), from.pixel(160, 10));
    // Push right: the old picture moved along with it.
    const QImage push = Frame(17, from, to, 0.5f);
    // Push, style 17: the old picture is shifted right by 160 as well, so frame column 160 shows
    // its column 0.
    EXPECT_EQ(push.pixel(0, 10), to.pixel(160, 10));
    EXPECT_EQ(push.pixel(160, 10), from.pixel(0, 10));
    // Zoom in: the whole new picture at half size in the middle, each pixel taken from the
    // centre of the two by two it stands for.
    const QImage zoom = Frame(98, from, to, 0.5f);
    // At half size the new picture covers 80 to 239 across and 60 to 179 down. Frame pixel (80,
    // 60) stands for the source block (0..1, 0..1), and its sample is (1, 1).
    EXPECT_EQ(zoom.pixel(80, 60), to.pixel(1, 1));
    EXPECT_EQ(zoom.pixel(79, 60), from.pixel(79, 60));
    // The last covered pixel (239, 179) stands for the block ending at (319, 239).
    EXPECT_EQ(zoom.pixel(239, 179), to.pixel(319, 239));
}

TEST_F(TransitionStyles, FadesAndDissolvesMixTheWholePicture)
{
    const QImage fade = Frame(95, from, to, 0.5f);
    // Each channel of the fade must be the average of the two pictures, within 1 for rounding.
    const QRgb a = from.pixel(33, 44), b = to.pixel(33, 44), mixed = fade.pixel(33, 44);
    EXPECT_NEAR(qRed(mixed), (qRed(a) + qRed(b)) / 2, 1);
    EXPECT_NEAR(qGreen(mixed), (qGreen(a) + qGreen(b)) / 2, 1);
    EXPECT_NEAR(qBlue(mixed), (qBlue(a) + qBlue(b)) / 2, 1);
    // At the midpoint style 96 passes through black and style 97 through white.
    EXPECT_EQ(Frame(96, from, to, 0.5f).pixel(200, 100), qRgb(0, 0, 0));
    EXPECT_EQ(Frame(97, from, to, 0.5f).pixel(200, 100), qRgb(255, 255, 255));
    // The share of pixels showing the dissolve's new picture must follow t within 2 percent.
    for (float t : {0.2f, 0.5f, 0.8f})
        EXPECT_NEAR(NewShare(Frame(88, from, to, t), to), t, 0.02) << t;
}

// Once a pixel of a hard-edged mask effect shows the new picture it keeps showing it.
TEST_F(TransitionStyles, MaskEffectsNeverTakeBackAPixel)
{
    for (int style = 1; style <= kTransitionStyleCount; ++style) {
        // get_if yields null for effects that are not masks. Soft masks blend their edges, so only
        // hard masks are checked.
        const auto* mask = std::get_if<picshow::MaskEffect>(&picshow::FindTransitionStyle(style)->effect);
        if (!mask || mask->softness > 0)
            continue;
        const QImage early = Frame(style, from, to, 0.3f);
        const QImage late = Frame(style, from, to, 0.6f);
        long takenBack = 0;
        for (int y = 0; y < kSize.height(); ++y)
            for (int x = 0; x < kSize.width(); ++x)
                takenBack += early.pixel(x, y) == to.pixel(x, y) && late.pixel(x, y) != to.pixel(x, y);
        EXPECT_EQ(takenBack, 0) << Describe(style);
        // Strictly more new pixels later, so a mask that stands still also fails.
        EXPECT_GT(NewShare(late, to), NewShare(early, to)) << Describe(style);
    }
}

// Sizes where blocks, bands and grids do not divide evenly, down to a single pixel.
TEST(TransitionStylesAtOddSizes, StayInsideTheFrameAndStillEndOnTheNewPicture)
{
    // 1×1 is the smallest frame. The sizes 67, 13 and 7 divide evenly into no block or band count.
    for (QSize size : {QSize(1, 1), QSize(3, 2), QSize(67, 13), QSize(130, 7)}) {
        const QImage from = NoisePicture(size, 5);
        const QImage to = NoisePicture(size, 6);
        for (int style = 1; style <= kTransitionStyleCount; ++style) {
            // One composer per style is reused over several frames. This checks that composing
            // over an earlier frame still ends exactly on the new picture.
            FrameComposer composer(style, from, to, false);
            ASSERT_TRUE(composer.Prepare());
            QImage frame = composer.NewFrame();
            for (float t : {0.1f, 0.37f, 0.5f, 0.93f})
                composer.Compose(t, frame);
            composer.Compose(1.0f, frame);
            EXPECT_EQ(frame, to) << Describe(style) << " at " << size.width() << "x" << size.height();
        }
    }
}

TEST(FrameComposerPictures, ConvertsFormatsAndScalesTheNewPictureToTheOldSize)
{
    // The inputs differ in format and size, 64×48 against 32×24.
    const QImage from = NoisePicture(QSize(64, 48), 7).convertToFormat(QImage::Format_ARGB32);
    const QImage to = NoisePicture(QSize(32, 24), 8).convertToFormat(QImage::Format_RGB888);
    FrameComposer composer(1, from, to, false);
    ASSERT_TRUE(composer.Prepare());
    // The composer takes its size from the old picture.
    EXPECT_EQ(composer.Size(), QSize(64, 48));
    QImage frame = composer.NewFrame();
    // Frames are RGB32 whatever the inputs were.
    EXPECT_EQ(frame.format(), QImage::Format_RGB32);
    composer.Compose(0.0f, frame);
    EXPECT_EQ(frame, from.convertToFormat(QImage::Format_RGB32));
    composer.Compose(1.0f, frame);
    EXPECT_EQ(frame.size(), QSize(64, 48));
    // At t = 1 the frame is the 32×24 picture scaled to 64×48. That cannot be compared directly,
    // so only its size and its difference from the old picture are checked.
    EXPECT_NE(frame, from.convertToFormat(QImage::Format_RGB32));
}

TEST(FrameComposerPictures, PreparationStopsWhenCancelled)
{
    const QImage picture = NoisePicture(QSize(200, 100), 9);
    // The flag is set before Prepare starts, so a mask style must notice it and return false.
    const std::atomic<bool> cancel{true};
    FrameComposer mask(53, picture, picture, false);
    EXPECT_FALSE(mask.Prepare(&cancel));
    FrameComposer move(9, picture, picture, false);  // moves have nothing to prepare
    EXPECT_TRUE(move.Prepare(&cancel));
}
