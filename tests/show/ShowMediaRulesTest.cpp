// The arithmetic behind media items and music: where a Flash movie or movie goes on the
// screen for each display size, random placement, the file an item is played from, and the
// choice of the next music track.

#include "saver/show/BackgroundMusic.h"
#include "saver/show/DisplayRect.h"
#include "saver/show/MediaFileToPlay.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <set>

namespace {

struct DisplayCase {
    const char* name;
    QSize screen;
    int width, height;
    int displaySize;
    QRect expected;
};

// A 550 x 400 movie on a 1024 x 768 screen at every display size, values outside the seven,
// media without a size, media larger than the screen, and the 3/4 box of a 1366-pixel screen
// (3 * (1366 / 4) = 1023, not 1024), seen through a movie wide enough to touch the box's sides.
const DisplayCase kDisplayCases[] = {
    {"Original", {1024, 768}, 550, 400, 0, QRect(237, 184, 550, 400)},
    {"DoubleOriginalFittedIntoTheScreen", {1024, 768}, 550, 400, 1, QRect(0, 11, 1024, 745)},
    {"HalfOriginal", {1024, 768}, 550, 400, 2, QRect(374, 284, 275, 200)},
    {"QuarterScreen", {1024, 768}, 550, 400, 3, QRect(384, 291, 256, 186)},
    {"HalfScreen", {1024, 768}, 550, 400, 4, QRect(256, 198, 512, 372)},
    {"ThreeQuarterScreen", {1024, 768}, 550, 400, 5, QRect(128, 104, 768, 559)},
    {"FullScreen", {1024, 768}, 550, 400, 6, QRect(0, 11, 1024, 745)},
    {"SevenIsFullScreen", {1024, 768}, 550, 400, 7, QRect(0, 11, 1024, 745)},
    {"255IsFullScreen", {1024, 768}, 550, 400, 255, QRect(0, 11, 1024, 745)},
    {"NoWidth", {1024, 768}, 0, 400, 0, QRect(0, 0, 1, 1)},
    {"NoHeightFullScreen", {1024, 768}, 550, 0, 6, QRect(0, 0, 1, 1)},
    {"NegativeSize", {1024, 768}, -5, -5, 3, QRect(0, 0, 1, 1)},
    {"OriginalLargerThanTheScreen", {1024, 768}, 2000, 1000, 0, QRect(0, 128, 1024, 512)},
    {"TinyHalfOriginal", {1024, 768}, 5, 3, 2, QRect(511, 383, 2, 1)},
    {"ThreeQuarterOf1366Wide", {1366, 768}, 1000, 100, 5, QRect(171, 333, 1023, 102)},
    {"ThreeQuarterOf1366Tall", {1366, 768}, 550, 400, 5, QRect(287, 96, 792, 576)},
};

class DisplayRectTable : public ::testing::TestWithParam<DisplayCase> {};

}  // namespace

TEST_P(DisplayRectTable, PlacesTheMedia)
{
    const DisplayCase& row = GetParam();
    EXPECT_EQ(GetDisplayRect(row.width, row.height, std::uint8_t(row.displaySize), row.screen), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DisplayRectTable, ::testing::ValuesIn(kDisplayCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A random place keeps the size and the whole rectangle on screen, and does not always come
// out the same; a rectangle as wide as the screen stays at the left edge.
TEST(RandomizeRect, StaysOnScreen)
{
    QRandomGenerator random(42);
    const QSize screen(1024, 768);
    std::set<std::pair<int, int>> corners;
    for (int i = 0; i < 200; ++i) {
        const QRect moved = RandomizeRect(QRect(237, 184, 550, 400), screen, random);
        ASSERT_EQ(moved.size(), QSize(550, 400));
        ASSERT_TRUE(QRect(QPoint(0, 0), screen).contains(moved)) << moved.x() << "," << moved.y();
        corners.insert({moved.x(), moved.y()});
        const QRect wide = RandomizeRect(QRect(0, 11, 1024, 745), screen, random);
        ASSERT_EQ(wide.x(), 0);
        ASSERT_TRUE(QRect(QPoint(0, 0), screen).contains(wide));
    }
    EXPECT_GT(corners.size(), 100u);
}

// The file each kind of offset is played from. Stored items are copied into the temp folder
// under their bare name, replacing an older copy; a name that is not bare or a range outside
// the archive gives no file.
TEST(MediaFileToPlay, EachOffset)
{
    const QString folder = testfiles::MakeTempFolder();
    TMediaFolders folders{folder + "/media.mda", folder + "/temp", folder + "/app"};
    QDir().mkpath(folders.TempDir);
    testfiles::WriteFile(folders.MediaFileName, QByteArray("....TRACK-BYTES...."));
    testfiles::WriteFile(folders.TempDir + "/song.mp3", QByteArray("an older copy, longer than the new one"));

    struct Row {
        const char* name;
        std::int32_t offset, size;
        QByteArray fileName;
        QString expectedPath;
        QByteArray expectedBytes;  // of the file at the path, when the item is stored
    };
    const Row rows[] = {
        {"external", OffsetExternalFile, 0, "/somewhere/film.mpg", "/somewhere/film.mpg", {}},
        {"web", OffsetWebAddress, 0, "http://127.0.0.1/clip.rm", "http://127.0.0.1/clip.rm", {}},
        {"programFolder", OffsetProgramFolder, 0, "intro.swf", folders.AppDir + "/intro.swf", {}},
        {"stored", 4, 11, "song.mp3", folders.TempDir + "/song.mp3", "TRACK-BYTES"},
        {"storedNotBare", 4, 11, "../song.mp3", {}, {}},
        {"storedOutsideTheArchive", 10, 100, "far.mp3", {}, {}},
    };
    for (const Row& row : rows) {
        TItemRecord item;
        item.Offset = row.offset;
        item.Size = row.size;
        item.FileName = row.fileName;
        const QString path = MediaFileToPlay(item, folders);
        EXPECT_EQ(path, row.expectedPath) << row.name;
        if (!row.expectedBytes.isEmpty()) {
            EXPECT_EQ(testfiles::ReadFile(path), row.expectedBytes) << row.name;
        }
    }
    EXPECT_FALSE(QFile::exists(folder + "/song.mp3")) << "nothing is written outside the temp folder";
    EXPECT_FALSE(QFile::exists(folders.TempDir + "/far.mp3"));
}

// Repeat wraps an index past the end; orders other than Repeat and Random keep the index but
// never leave the list; Random draws every index, sometimes the same twice in a row.
TEST(ChooseMusicIndex, StaysInsideTheList)
{
    QRandomGenerator random(3);
    struct Row {
        int order, index, count, expected;
    };
    const Row rows[] = {
        {0, 0, 3, 0}, {0, 2, 3, 2}, {0, 3, 3, 0}, {0, 7, 3, 0}, {0, -1, 3, 0},
        {2, 1, 3, 1}, {2, 3, 3, 0}, {9, 5, 2, 0}, {0, 4, 0, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ChooseMusicIndex(std::uint8_t(row.order), row.index, row.count, random), row.expected)
            << "order " << row.order << " index " << row.index << " count " << row.count;

    std::set<int> drawn;
    bool twiceInARow = false;
    int previous = -1;
    for (int i = 0; i < 200; ++i) {
        const int index = ChooseMusicIndex(1, 5, 3, random);
        ASSERT_GE(index, 0);
        ASSERT_LT(index, 3);
        drawn.insert(index);
        twiceInARow |= index == previous;
        previous = index;
    }
    EXPECT_EQ(drawn.size(), 3u);
    EXPECT_TRUE(twiceInARow);
}
