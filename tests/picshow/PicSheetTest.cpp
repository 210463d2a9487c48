// The contact-sheet tool: its list syntax, and the real program run on JPEGs made by
// ImageMagick.

#include "ProcessRun.h"
#include "TestFiles.h"
#include "tools/picsheet/ContactSheet.h"

#include <QFile>
#include <cmath>
#include <gtest/gtest.h>

namespace {

struct ListCase {
    const char* text;
    std::optional<std::vector<int>> expected;
};

// Runs a program to its end; the exit code, or -1 when it did not start or finish.
int RunProgram(const QString& program, const QStringList& arguments, QString* errors = nullptr)
{
    const auto run = testprocess::RunProgram(program, arguments);
    if (errors)
        *errors = QString::fromLocal8Bit(run.err);
    return run.exitCode;
}

}  // namespace

TEST(PicSheetLists, ParsesNumbersAndRangesWithinBounds)
{
    std::vector<int> all(127);
    for (int i = 0; i < 127; ++i)
        all[i] = i + 1;
    const ListCase cases[] = {
        {"1-127", all},
        {"3,5,9-12", std::vector<int>{3, 5, 9, 10, 11, 12}},
        {" 7 , 2", std::vector<int>{7, 2}},
        {"127", std::vector<int>{127}},
        {"", std::nullopt},
        {"0", std::nullopt},
        {"128", std::nullopt},
        {"1-128", std::nullopt},
        {"5-3", std::nullopt},
        {"a", std::nullopt},
        {"1-2-3", std::nullopt},
        {"1,,2", std::nullopt},
        {"-4", std::nullopt},
    };
    for (const ListCase& c : cases)
        EXPECT_EQ(ParseNumberList(c.text, 1, 127), c.expected) << '"' << c.text << '"';
}

class PicSheetProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = testfiles::MakeTempFolder();
        from = folder + "/from.jpg";
        to = folder + "/to.jpg";
        ASSERT_EQ(RunProgram("convert", {"-size", "400x250", "gradient:red-blue", from}), 0);
        ASSERT_EQ(RunProgram("convert", {"-size", "300x300", "radial-gradient:yellow-darkgreen", to}), 0);
    }
    QString folder, from, to;
};

TEST_F(PicSheetProgram, DrawsOneTilePerStyleAndProgressPoint)
{
    const QString sheetPath = folder + "/sheet.png";
    ASSERT_EQ(RunProgram(testfiles::BuiltProgram("tools/picsheet/picsheet"),
                  {"--styles", "1,43", "--progress", "0,50,100", "--tile", "64x40", "--columns", "3", from, to,
                   sheetPath}),
              0);
    const QImage sheet(sheetPath);
    ASSERT_FALSE(sheet.isNull());
    // Three columns of 64 pixels and two rows, with 6-pixel margins and a label under each.
    EXPECT_EQ(sheet.width(), 3 * 70 + 6);
    const int cellHeight = (sheet.height() - 6) / 2;
    EXPECT_GT(cellHeight, 40 + 6);

    const QImage fromTile = FillTile(QImage(from), QSize(64, 40));
    const QImage toTile = FillTile(QImage(to), QSize(64, 40));
    const QImage sheet32 = sheet.convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(sheet32.copy(6, 6, 64, 40), fromTile);                    // style 1 at 0
    EXPECT_EQ(sheet32.copy(6 + 2 * 70, 6, 64, 40), toTile);             // style 1 at 100

    // Style 43 (circle out) at 50: the new picture inside the circle around the tile's centre
    // that reaches half way to its corners, worked out here. Pixels whose centre lies on the
    // circle's edge may go either way.
    const QImage halfCircle = sheet32.copy(6 + 70, 6 + cellHeight, 64, 40);
    const double corner = std::hypot(32.0, 20.0);
    int checked = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 64; ++x) {
            const double radius = std::hypot(x + 0.5 - 32, y + 0.5 - 20) / corner;
            if (std::abs(radius - 0.5) < 0.01)
                continue;
            EXPECT_EQ(halfCircle.pixel(x, y), (radius < 0.5 ? toTile : fromTile).pixel(x, y)) << x << "," << y;
            ++checked;
        }
    }
    EXPECT_GT(checked, 64 * 40 * 9 / 10);
}

TEST_F(PicSheetProgram, RefusesBadArgumentsAndUnreadablePictures)
{
    const QString program = testfiles::BuiltProgram("tools/picsheet/picsheet");
    const QString out = folder + "/out.png";
    QString errors;
    EXPECT_EQ(RunProgram(program, {from, folder + "/missing.jpg", out}, &errors), 1);
    EXPECT_TRUE(errors.contains("cannot read picture")) << errors.toStdString();
    EXPECT_EQ(RunProgram(program, {"--styles", "0-5", from, to, out}, &errors), 1);
    EXPECT_TRUE(errors.contains("bad style list")) << errors.toStdString();
    EXPECT_EQ(RunProgram(program, {"--tile", "64by40", from, to, out}, &errors), 1);
    EXPECT_EQ(RunProgram(program, {from, to}, &errors), 1);
    EXPECT_FALSE(QFile::exists(out));
}
