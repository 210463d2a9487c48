// The background painter on real bitmaps: gradient columns and rows checked pixel by pixel,
// solid colours, pictures from real files in each layout, and the repaint-on-change rule.

#include "common/UnitBackground.h"

#include "TestFiles.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

// Colour of the untouched bitmap, so "painted nothing" can be seen.
const QRgb Untouched = qRgb(0x12, 0x34, 0x56);

QImage Paint(int width, int height, const std::function<void(TBackground&)>& configure)
{
    QImage bitmap(width, height, QImage::Format_RGB32);
    bitmap.fill(Untouched);
    QPainter canvas(&bitmap);
    TBackground background(canvas, width, height);
    configure(background);
    canvas.end();
    return bitmap;
}

// Grey level of a black-to-white gradient pixel (all three channels must agree).
int Grey(const QImage& image, int x, int y)
{
    const QRgb pixel = image.pixel(x, y);
    EXPECT_EQ(qRed(pixel), qGreen(pixel)) << x << "," << y;
    EXPECT_EQ(qRed(pixel), qBlue(pixel)) << x << "," << y;
    return qRed(pixel);
}

QString SavePicture(const QImage& image, const QString& name)
{
    const QString path = testfiles::MakeTempFolder() + "/" + name;
    EXPECT_TRUE(image.save(path));
    return path;
}

}  // namespace

TEST(Background, DefaultsPaintWhiteToBlackLeftToRight)
{
    const QImage image = Paint(300, 10, [](TBackground& b) { b.Paint(); });
    EXPECT_EQ(image.pixel(0, 5), qRgb(254, 254, 254));  // step 1 of 255: 255 - round(1)
    EXPECT_EQ(image.pixel(299, 5), qRgb(0, 0, 0));
}

// Black to white over 100 columns: one band per pixel, column x has the colour of step x + 1,
// rounded to even on ties (step 30: 255 / 100 * 30 = 76.5 gives 76, not 77).
TEST(Background, GradientOverHundredColumnsMatchesEachStep)
{
    const QImage image = Paint(100, 4, [](TBackground& b) {
        b.SetStartColor(0x000000);
        b.SetEndColor(0xFFFFFF);
        b.Paint();
    });
    const struct {
        int column;
        int grey;
    } cases[] = {{0, 3}, {9, 26}, {29, 76}, {49, 127}, {69, 178}, {98, 252}, {99, 255}};
    for (const auto& c : cases) {
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(Grey(image, c.column, y), c.grey) << "column " << c.column;
    }
}

// Over 1024 columns the gradient has 255 visible bands; the band of step i ends at column
// round(1024 / 255 * i) and the last one ends at the edge with exactly the end colour.
TEST(Background, GradientOverWideAreaHas255Bands)
{
    const QImage image = Paint(1024, 2, [](TBackground& b) {
        b.SetStartColor(0x000000);
        b.SetEndColor(0xFFFFFF);
        b.Paint();
    });
    std::set<int> greys;
    int runs = 1;
    for (int x = 0; x < 1024; ++x) {
        greys.insert(Grey(image, x, 0));
        if (x > 0 && image.pixel(x, 0) != image.pixel(x - 1, 0))
            ++runs;
    }
    EXPECT_EQ(runs, 255);
    EXPECT_EQ(greys.size(), 255u);
    // Band ends (exclusive) of steps 1, 2, 127, 128 and 254: 4, 8, 510, 514, 1020.
    const struct {
        int end;
        int grey;      // colour of the band ending there (step i: i)
        int nextGrey;  // colour of the following band
    } ends[] = {{4, 1, 2}, {8, 2, 3}, {510, 127, 128}, {514, 128, 129}, {1020, 254, 255}};
    for (const auto& e : ends) {
        EXPECT_EQ(Grey(image, e.end - 1, 1), e.grey) << "end " << e.end;
        EXPECT_EQ(Grey(image, e.end, 1), e.nextGrey) << "end " << e.end;
    }
    EXPECT_EQ(image.pixel(1023, 0), qRgb(255, 255, 255));
}

// Each direction puts the start colour at its own edge; bands are full-width or full-height.
TEST(Background, GradientDirections)
{
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
    const struct {
        const char* name;
        std::uint8_t direction;
        QPoint startEdge, endEdge;
        QPoint sameBandA, sameBandB;
    } cases[] = {
        {"left to right", TBackground::LeftToRight, {0, 10}, {39, 10}, {5, 0}, {5, 29}},
        {"right to left", TBackground::RightToLeft, {39, 10}, {0, 10}, {5, 0}, {5, 29}},
        {"top to bottom", TBackground::TopToBottom, {10, 0}, {10, 29}, {0, 7}, {39, 7}},
        {"bottom to top", TBackground::BottomToTop, {10, 29}, {10, 0}, {0, 7}, {39, 7}},
    };
    for (const auto& c : cases) {
        const QImage image = Paint(40, 30, [&](TBackground& b) {
            b.SetStartColor(0x0000FF);  // red (red is the low byte)
            b.SetEndColor(0xFF0000);    // blue
            b.SetDirection(c.direction);
            b.Paint();
        });
        // The first visible band already has the colour of step 1, the last is the end colour.
        EXPECT_GT(qRed(image.pixel(c.startEdge)), 240) << c.name;
        EXPECT_LT(qBlue(image.pixel(c.startEdge)), 15) << c.name;
        EXPECT_EQ(image.pixel(c.endEdge), blue) << c.name;
        EXPECT_NE(image.pixel(c.startEdge), red) << c.name << ": step 0 must stay outside the area";
        EXPECT_EQ(image.pixel(c.sameBandA), image.pixel(c.sameBandB)) << c.name;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_NE(image.pixel(x, y), Untouched) << c.name << " left " << x << "," << y;
    }
}

// The gradient works on the raw bytes: a system colour code is not translated there.
TEST(Background, GradientUsesRawColourBytes)
{
    const QImage image = Paint(10, 1, [](TBackground& b) {
        b.SetStartColor(std::int32_t(0x80000005));
        b.SetEndColor(std::int32_t(0x80000005));
        b.Paint();
    });
    EXPECT_EQ(image.pixel(3, 0), qRgb(5, 0, 0));
}

TEST(Background, ValuesOutsideTheirRangePaintNothing)
{
    const struct {
        const char* name;
        std::function<void(TBackground&)> configure;
    } cases[] = {
        {"mode 3", [](TBackground& b) { b.SetMode(3); }},
        {"direction 4", [](TBackground& b) { b.SetDirection(4); }},
        {"picture layout 3",
         [](TBackground& b) {
             b.SetMode(3);  // every setter repaints: reach picture mode only once the layout is set
             b.SetPictureLayout(3);
             b.SetMode(TBackground::ModePicture);
         }},
    };
    for (const auto& c : cases) {
        const QImage image = Paint(20, 20, [&](TBackground& b) {
            c.configure(b);
            b.Paint();
        });
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(image.pixel(x, y), Untouched) << c.name;
    }
    // An empty area draws nothing and does not fail.
    QImage bitmap(5, 5, QImage::Format_RGB32);
    bitmap.fill(Untouched);
    QPainter canvas(&bitmap);
    TBackground zero(canvas, 0, 0);
    zero.Paint();
    canvas.end();
    EXPECT_EQ(bitmap.pixel(0, 0), Untouched);
}

TEST(Background, SolidColour)
{
    const QImage image = Paint(16, 9, [](TBackground& b) {
        b.SetSolidColor(0x336699);  // blue 0x33, green 0x66, red 0x99
        b.SetMode(TBackground::ModeSolid);
    });
    EXPECT_EQ(image.pixel(0, 0), qRgb(0x99, 0x66, 0x33));
    EXPECT_EQ(image.pixel(15, 8), qRgb(0x99, 0x66, 0x33));
}

// A painter that counts repaints and records the bands it was asked for.
class CountingBackground : public TBackground {
public:
    using TBackground::TBackground;
    int Refreshes = 0;
    std::vector<std::pair<int, int>> Bands;
    void Refresh() override
    {
        ++Refreshes;
        TBackground::Refresh();
    }
    void FillBandLeftRight(std::int32_t a, std::int32_t b) override { Bands.push_back({a, b}); }
};

TEST(Background, SettersRepaintOnlyOnChange)
{
    QImage bitmap(50, 5, QImage::Format_RGB32);
    QPainter canvas(&bitmap);
    CountingBackground background(canvas, 50, 5);
    EXPECT_EQ(background.Refreshes, 0) << "creation does not paint";

    const struct {
        const char* name;
        std::function<void()> set;
        int refreshesAfter;
    } steps[] = {
        {"same mode", [&] { background.SetMode(TBackground::ModeGradient); }, 0},
        {"same start colour", [&] { background.SetStartColor(0xFFFFFF); }, 0},
        {"new end colour", [&] { background.SetEndColor(0x00FF00); }, 1},
        {"same end colour again", [&] { background.SetEndColor(0x00FF00); }, 1},
        {"same direction", [&] { background.SetDirection(TBackground::LeftToRight); }, 1},
        {"new solid colour", [&] { background.SetSolidColor(0x0000FF); }, 2},
        {"same solid colour", [&] { background.SetSolidColor(0x0000FF); }, 2},
        {"new picture file", [&] { background.SetPictureFile("a.png"); }, 3},
        {"picture file differing in case", [&] { background.SetPictureFile("A.png"); }, 4},
        {"same picture file", [&] { background.SetPictureFile("A.png"); }, 4},
        {"same layout", [&] { background.SetPictureLayout(TBackground::LayoutStretch); }, 4},
        {"new layout", [&] { background.SetPictureLayout(TBackground::LayoutTile); }, 5},
    };
    for (const auto& s : steps) {
        s.set();
        EXPECT_EQ(background.Refreshes, s.refreshesAfter) << s.name;
    }
}

// Paint takes the band operation from the derived class; 50 columns give 51 bands: step 0's
// (-1..0, outside the area) and one per column.
TEST(Background, DerivedClassReplacesTheBandOperation)
{
    QImage bitmap(50, 5, QImage::Format_RGB32);
    bitmap.fill(Untouched);
    QPainter canvas(&bitmap);
    CountingBackground background(canvas, 50, 5);
    background.Paint();
    canvas.end();
    ASSERT_EQ(background.Bands.size(), 51u);
    EXPECT_EQ(background.Bands.front(), std::make_pair(0, 0));
    EXPECT_EQ(background.Bands[1], std::make_pair(0, 1));
    EXPECT_EQ(background.Bands.back(), std::make_pair(49, 50));
    EXPECT_EQ(bitmap.pixel(10, 2), Untouched) << "the base class must not have drawn";
}

TEST(Background, PictureLayouts)
{
    // 40x20: left half red, right half blue.
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            picture.setPixel(x, y, qRgb(255, 0, 0));
    const QString path = SavePicture(picture, "halves.png");

    const auto paint = [&](std::uint8_t layout) {
        return Paint(100, 100, [&](TBackground& b) {
            b.SetPictureFile(path);
            b.SetPictureLayout(layout);
            b.SetMode(TBackground::ModePicture);
        });
    };

    // Stretch: the whole area, aspect ignored.
    const QImage stretched = paint(TBackground::LayoutStretch);
    EXPECT_EQ(stretched.pixel(2, 2), qRgb(255, 0, 0));
    EXPECT_EQ(stretched.pixel(2, 97), qRgb(255, 0, 0));
    EXPECT_EQ(stretched.pixel(97, 50), qRgb(0, 0, 255));

    // Fit: 100x50 centred at y 25, black bars above and below.
    const QImage fitted = paint(TBackground::LayoutFit);
    EXPECT_EQ(fitted.pixel(50, 10), qRgb(0, 0, 0));
    EXPECT_EQ(fitted.pixel(50, 90), qRgb(0, 0, 0));
    EXPECT_EQ(fitted.pixel(50, 24), qRgb(0, 0, 0));
    EXPECT_EQ(fitted.pixel(2, 27), qRgb(255, 0, 0));
    EXPECT_EQ(fitted.pixel(97, 72), qRgb(0, 0, 255));
    EXPECT_EQ(fitted.pixel(50, 75), qRgb(0, 0, 0));

    // Tile: copies from the origin, every 40 columns and 20 rows.
    const QImage tiled = paint(TBackground::LayoutTile);
    const struct {
        int x, y;
        QRgb expected;
    } tiles[] = {{0, 0, qRgb(255, 0, 0)},   {19, 19, qRgb(255, 0, 0)}, {20, 0, qRgb(0, 0, 255)},
                 {39, 99, qRgb(0, 0, 255)}, {40, 20, qRgb(255, 0, 0)}, {85, 45, qRgb(255, 0, 0)},
                 {79, 99, qRgb(0, 0, 255)}, {99, 99, qRgb(255, 0, 0)}};
    for (const auto& t : tiles)
        EXPECT_EQ(tiled.pixel(t.x, t.y), t.expected) << t.x << "," << t.y;
}

// A missing file, and one that exists but cannot be decoded, paint the area black.
TEST(Background, PictureThatCannotBeShownPaintsBlack)
{
    const QString folder = testfiles::MakeTempFolder();
    testfiles::WriteFile(folder + "/broken.jpg", QByteArray("this is not a JPEG at all"));
    testfiles::WriteFile(folder + "/cut.png", QByteArray("\x89PNG\r\n\x1a\n", 8));
    const QString files[] = {folder + "/missing.png", folder + "/broken.jpg", folder + "/cut.png", QString()};
    for (const QString& file : files) {
        for (std::uint8_t layout : {TBackground::LayoutStretch, TBackground::LayoutFit, TBackground::LayoutTile}) {
            const QImage image = Paint(30, 20, [&](TBackground& b) {
                b.SetMode(TBackground::ModePicture);
                b.SetPictureLayout(layout);
                b.SetPictureFile(file);
                b.Paint();
            });
            EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0)) << file.toStdString() << " layout " << int(layout);
            EXPECT_EQ(image.pixel(29, 19), qRgb(0, 0, 0)) << file.toStdString() << " layout " << int(layout);
        }
    }
}

// The picture modes cover the canvas's clip rectangle, not more.
TEST(Background, PictureFillsOnlyTheClipRectangle)
{
    QImage bitmap(60, 60, QImage::Format_RGB32);
    bitmap.fill(Untouched);
    QPainter canvas(&bitmap);
    canvas.setClipRect(QRect(10, 10, 20, 20));
    TBackground background(canvas, 60, 60);
    background.SetPictureFile("/no/such/picture.png");
    background.SetMode(TBackground::ModePicture);
    canvas.end();
    EXPECT_EQ(bitmap.pixel(15, 15), qRgb(0, 0, 0));
    EXPECT_EQ(bitmap.pixel(5, 5), Untouched);
    EXPECT_EQ(bitmap.pixel(40, 40), Untouched);
}
