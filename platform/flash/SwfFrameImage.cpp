#include "platform/flash/SwfFrameImage.h"

#include "platform/flash/SwfLimits.h"
#include "platform/flash/SwfPlayer.h"
#include "platform/flash/SwfRenderer.h"

namespace swf {

std::optional<QImage> RenderFrameImage(std::shared_ptr<const Movie> movie, int frame, const QSize& size,
                                       QString* error)
{
    if (frame < 0 || frame >= movie->FrameCount()) {
        *error = QStringLiteral("SWF: frame %1 is outside the movie's %2 frames").arg(frame).arg(movie->FrameCount());
        return std::nullopt;
    }
    if (size.width() < 1 || size.height() < 1 || size.width() > kMaxStagePixels || size.height() > kMaxStagePixels) {
        *error = QStringLiteral("SWF: image size %1x%2 is out of range").arg(size.width()).arg(size.height());
        return std::nullopt;
    }
    Player player(movie);
    // Played frame by frame, so that sprites and actions reach the state they have when
    // the control shows this frame; a movie that stops on the way is moved there directly.
    for (int i = 0; i < frame && player.CurrentFrame() != frame; ++i)
        player.Tick();
    if (player.CurrentFrame() != frame)
        player.GotoFrame(frame);

    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(player.Background());
    QPainter painter(&image);
    Renderer renderer;
    const QRectF target = FitStage(movie->stageTwips.size().toSizeF(), QRectF(image.rect()));
    renderer.Render(painter, player, target);
    return image;
}

}  // namespace swf
