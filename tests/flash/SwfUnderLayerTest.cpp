// Drawing piles of solid shapes front to back: fills and images put under an UnderLayer,
// then laid over the picture, must give what drawing them over it in order gives, skip
// what is hidden, and cut what reaches outside the layer.
#include "SwfBuilder.h"
#include "TestMovie.h"
#include "platform/flash/SwfCoverageFill.h"
#include "platform/flash/SwfRenderer.h"
#include "platform/flash/SwfUnderLayer.h"

#include <QPainter>
#include <QRandomGenerator>
#include <limits>
#include <gtest/gtest.h>

namespace {

struct Shape {
    QPainterPath path;
    QTransform transform;
    QColor color;
};

QImage Canvas(QSize size = QSize(80, 60))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(30, 60, 90));
    return image;
}

int LargestDifference(const QImage& a, const QImage& b, const QRect& area)
{
    int worst = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

QPainterPath Ellipse(const QRectF& box)
{
    QPainterPath path;
    path.addEllipse(box);
    return path;
}

QPainterPath Rectangle(const QRectF& box)
{
    QPainterPath path;
    path.addRect(box);
    return path;
}

QPainterPath Ring()
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addEllipse(QRectF(20, 8, 40, 40));
    path.addEllipse(QRectF(30, 18, 20, 20));
    return path;
}

// The shapes over the canvas in order, each through the coverage fill.
QImage InOrder(const std::vector<Shape>& shapes, QSize size = QSize(80, 60))
{
    QImage image = Canvas(size);
    swf::CoverageFill fill;
    for (const Shape& shape : shapes)
        EXPECT_TRUE(fill.Fill(image, QRectF(image.rect()), shape.path, shape.transform, qPremultiply(shape.color.rgba())));
    return image;
}

// The same shapes from the last to the first under a layer over `area`, laid over the canvas.
QImage FrontToBack(const std::vector<Shape>& shapes, const QRect& area, QSize size = QSize(80, 60))
{
    QImage image = Canvas(size);
    swf::UnderLayer layer;
    layer.Begin(area);
    swf::CoverageFill fill;
    for (auto shape = shapes.rbegin(); shape != shapes.rend(); ++shape)
        EXPECT_TRUE(fill.FillUnder(layer, shape->path, shape->transform, qPremultiply(shape->color.rgba())));
    layer.CompositeOnto(image);
    return image;
}

TEST(UnderLayer, FillsPutUnderMatchFillsDrawnInOrder)
{
    QRandomGenerator random(7);
    std::vector<Shape> pile;
    for (int i = 0; i < 60; ++i) {
        const QRectF box(random.bounded(58.0), random.bounded(44.0), 2 + random.bounded(20.0), 2 + random.bounded(14.0));
        pile.push_back({i % 2 ? Ellipse(box) : Rectangle(box), QTransform(),
                        QColor(random.bounded(256), random.bounded(256), random.bounded(256))});
    }
    std::vector<Shape> translucentPile = pile;
    for (size_t i = 0; i < translucentPile.size(); i += 3)
        translucentPile[i].color.setAlpha(int(40 + i));
    const struct {
        const char* name;
        std::vector<Shape> shapes;
    } cases[] = {
        {"opaque pile of ellipses and rectangles", pile},
        {"pile with translucent shapes", translucentPile},
        {"even-odd ring over rotated and scaled rectangles",
         {{Rectangle(QRectF(0, 0, 30, 10)), QTransform().translate(40, 5).rotate(35).scale(1.2, 0.8), Qt::yellow},
          {Rectangle(QRectF(10.5, 20.25, 50, 20)), QTransform(), QColor(0, 200, 0, 150)},
          {Ring(), QTransform(), Qt::red},
          {Ellipse(QRectF(35, 25, 10, 10)), QTransform(), QColor(0, 0, 255, 100)}}},
        {"a fully transparent fill", {{Rectangle(QRectF(5, 5, 30, 30)), QTransform(), QColor(255, 0, 0, 0)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage expected = InOrder(c.shapes);
        const QImage drawn = FrontToBack(c.shapes, expected.rect());
        // The two orders round each blend apart, by a level or two where many translucent
        // shapes pile up.
        EXPECT_LE(LargestDifference(drawn, expected, expected.rect()), 2);
    }
}

TEST(UnderLayer, HiddenShapesAndRowsLeaveTheLayerAlone)
{
    swf::UnderLayer layer;
    layer.Begin(QRect(0, 0, 80, 60));
    swf::CoverageFill fill;
    ASSERT_TRUE(fill.FillUnder(layer, Rectangle(QRectF(10, 10, 40, 30)), QTransform(), qRgb(200, 0, 0)));
    ASSERT_TRUE(fill.FillUnder(layer, Rectangle(QRectF(30.5, 10, 20, 30)), QTransform(), qPremultiply(qRgba(0, 0, 200, 128))));
    EXPECT_TRUE(layer.Hides(QRect(10, 10, 40, 30)));
    EXPECT_TRUE(layer.HidesRow(20, 10, 50));
    EXPECT_FALSE(layer.Hides(QRect(9, 10, 40, 30))) << "a column left of the rectangle is open";
    EXPECT_FALSE(layer.HidesRow(40, 10, 50)) << "the row below it is open";

    // A shape entirely behind the opaque rectangle changes nothing; one reaching past it
    // shows only where it does.
    QImage before = Canvas();
    layer.CompositeOnto(before);
    ASSERT_TRUE(fill.FillUnder(layer, Ellipse(QRectF(12, 12, 30, 20)), QTransform(), qRgb(0, 255, 0)));
    QImage hidden = Canvas();
    layer.CompositeOnto(hidden);
    EXPECT_EQ(hidden, before);
    ASSERT_TRUE(fill.FillUnder(layer, Rectangle(QRectF(0, 30, 80, 20)), QTransform(), qRgb(0, 255, 0)));
    QImage partly = Canvas();
    layer.CompositeOnto(partly);
    EXPECT_EQ(partly.pixel(20, 25), before.pixel(20, 25)) << "behind the rectangle";
    EXPECT_EQ(partly.pixel(20, 45), qRgb(0, 255, 0)) << "below the rectangle";
    EXPECT_EQ(partly.pixel(60, 35), qRgb(0, 255, 0)) << "right of the rectangle";
    EXPECT_EQ(partly.pixel(20, 5), Canvas().pixel(20, 5)) << "above everything";
    // Antialiased edges are not opaque: what lies behind them still shows through.
    EXPECT_FALSE(layer.HidesRow(9, 0, 80));
}

TEST(UnderLayer, ShapesReachingOutsideTheLayerAreCutToIt)
{
    // Shapes cross each edge of the layer, one lies wholly outside it, and a long thin
    // one crosses both side edges at a slant.
    const std::vector<Shape> shapes = {
        {Ellipse(QRectF(-10, -8, 40, 30)), QTransform(), Qt::red},
        {Rectangle(QRectF(50, 35, 40, 40)), QTransform(), QColor(0, 150, 0, 200)},
        {Rectangle(QRectF(0, 0, 110, 6)), QTransform().translate(-15, 10).rotate(12), Qt::blue},
        {Ellipse(QRectF(-18, 20, 10, 10)), QTransform(), Qt::white},
        {Ring(), QTransform().translate(-25, 20), Qt::yellow},
    };
    const QSize size(120, 90);
    const QRect area(20, 15, 60, 45);
    // In order on a larger canvas the shapes fit whole; moved into it by (20, 15), the
    // layer is the part of that canvas the cut must leave.
    std::vector<Shape> moved = shapes;
    for (Shape& shape : moved)
        shape.transform *= QTransform::fromTranslate(20, 15);
    const QImage expected = InOrder(moved, size);
    const QImage drawn = FrontToBack(moved, area, size);
    EXPECT_LE(LargestDifference(drawn, expected, area), 2);
    // Outside the layer nothing changed.
    const QImage untouched = Canvas(size);
    for (const QRect& outside : {QRect(0, 0, 120, 15), QRect(0, 60, 120, 30), QRect(0, 15, 20, 45), QRect(80, 15, 40, 45)})
        EXPECT_EQ(LargestDifference(drawn, untouched, outside), 0);
}

TEST(UnderLayer, ShapesBeyondSinglePrecisionAreRefusedAndLeaveTheLayerAlone)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        QTransform transform;
    } cases[] = {
        {"scaled past the largest float", QTransform::fromScale(1e39, 1e39)},
        {"moved past the largest float", QTransform::fromTranslate(-1e39, 10)},
        {"not a number", QTransform(nan, 0, 0, 1, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        swf::UnderLayer layer;
        layer.Begin(QRect(0, 0, 80, 60));
        swf::CoverageFill fill;
        EXPECT_FALSE(fill.FillUnder(layer, Ellipse(QRectF(10, 10, 30, 20)), c.transform, qRgb(255, 0, 0)));
        QImage image = Canvas();
        layer.CompositeOnto(image);
        EXPECT_EQ(image, Canvas());
        // The filler is left ready for the next shape.
        EXPECT_TRUE(fill.FillUnder(layer, Rectangle(QRectF(10, 10, 30, 20)), QTransform(), qRgb(0, 0, 255)));
        EXPECT_TRUE(layer.Hides(QRect(10, 10, 30, 20)));
    }
}

TEST(UnderLayer, ImagesPutUnderMatchImagesDrawnInOrder)
{
    QImage disc(30, 24, QImage::Format_ARGB32_Premultiplied);
    disc.fill(Qt::transparent);
    {
        QPainter painter(&disc);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(250, 120, 0));
        painter.drawEllipse(QRectF(1, 1, 28, 22));
        painter.setBrush(QColor(0, 0, 0, 90));
        painter.drawRect(QRectF(5, 5, 10, 10));
    }
    const std::vector<QPoint> places = {{-10, -5}, {10, 10}, {20, 15}, {55, 40}, {30, 20}};
    QImage expected = Canvas();
    {
        QPainter painter(&expected);
        for (const QPoint& at : places)
            painter.drawImage(at, disc);
    }
    swf::UnderLayer layer;
    layer.Begin(QRect(0, 0, 80, 60));
    for (auto at = places.rbegin(); at != places.rend(); ++at)
        layer.BlendImageUnder(disc, *at);
    QImage drawn = Canvas();
    layer.CompositeOnto(drawn);
    EXPECT_LE(LargestDifference(drawn, expected, expected.rect()), 2);
    // The disc's opaque inside hides what is put under it later.
    EXPECT_TRUE(layer.Hides(QRect(35, 27, 10, 8)));
}

// A movie of overlapping rectangles, some translucent, some reaching past the stage, one
// with a colour transform and one with a gradient between them.
QByteArray PileMovie()
{
    using namespace swfbuilder;
    QByteArray tags = SetBackground(Qt::white);
    QRandomGenerator random(11);
    int depth = 1;
    for (int id = 1; id <= 40; ++id) {
        const QRect box(random.bounded(-10, 75), random.bounded(-10, 75), 10 + random.bounded(30), 10 + random.bounded(30));
        QColor color(random.bounded(256), random.bounded(256), random.bounded(256));
        if (id % 5 == 0)
            color.setAlpha(120);
        tags += RectangleShape(id, box, color);
        tags += id == 17 ? PlaceWithColorTransform(depth++, id, 128, 200, 60) : PlaceObject(depth++, id);
        if (id == 25) {
            tags += RadialGradientSquare(100, QRect(20, 20, 30, 30), Qt::yellow, Qt::darkBlue, 0, false);
            tags += PlaceObject(depth++, 100);
        }
    }
    return Movie(100, 100, 12, tags + ShowFrame());
}

TEST(UnderLayer, PilesOfShapesInAMovieLookAsWhenDrawnOneByOne)
{
    const auto movie = swftest::LoadMovie(PileMovie());
    ASSERT_TRUE(movie);
    swf::Player player(movie);
    auto draw = [&](swf::Renderer& renderer, bool clipped) {
        QImage image(230, 230, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        // A clip set beforehand leaves every shape to QPainter, one after the other.
        if (clipped)
            painter.setClipRect(image.rect());
        renderer.Render(painter, player, QRectF(image.rect()));
        return image;
    };
    swf::Renderer reference;
    const QImage expected = draw(reference, true);
    swf::Renderer renderer;
    // The first frame is drawn directly, the next ones from the images the renderer keeps.
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        const QImage drawn = draw(renderer, false);
        // QPainter's antialiasing of the edges differs from the coverage fill by a few levels.
        EXPECT_LE(LargestDifference(drawn, expected, expected.rect()), 24);
        qint64 total = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                total += std::abs(qGray(drawn.pixel(x, y)) - qGray(expected.pixel(x, y)));
        EXPECT_LT(double(total) / (drawn.width() * drawn.height()), 0.5);
    }
}

}  // namespace
