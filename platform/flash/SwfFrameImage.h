#pragma once
// One frame of a movie as a picture: played from the start as the control plays it, then
// drawn into an image of the requested size on the movie's background colour.
#include "platform/flash/SwfMovie.h"

#include <QImage>
#include <memory>
#include <optional>

namespace swf {

// Renders frame `frame` (0-based) at `size` pixels, the stage fitted and centred. Fails
// with a message for a frame the movie does not have or a size out of range.
std::optional<QImage> RenderFrameImage(std::shared_ptr<const Movie> movie, int frame, const QSize& size,
                                       QString* error);

}  // namespace swf
