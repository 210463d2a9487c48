/*
 * Test helpers that read SWF bytes into a shared, immutable movie, failing the test with the
 * reader's message when reading fails, and draw a player's current frame over white.
 */
#include "TestMovie.h"

#include "platform/flash/SwfMovieReader.h"
#include "platform/flash/SwfRenderer.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace swftest {

std::shared_ptr<const swf::Movie> LoadMovie(const QByteArray& file)
{
    QString error;
    auto movie = swf::ReadMovie(file, &error);
    EXPECT_TRUE(movie) << error.toStdString();
    // Null on failure, after the expectation above has recorded why.
    return movie ? std::make_shared<const swf::Movie>(std::move(*movie)) : nullptr;
}

QImage RenderFrame(const swf::Player& player)
{
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    swf::Renderer renderer;
    renderer.Render(painter, player, QRectF(image.rect()));
    return image;
}

}  // namespace swftest
