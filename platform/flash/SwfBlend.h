#pragma once
// Lays the offscreen picture of one object onto what is drawn beneath it, with the
// object's blend mode.
#include "platform/flash/SwfFilters.h"

#include <QImage>
#include <QPainter>

namespace swf {

// Whether the painter draws into a parent's offscreen layer, where the alpha and erase
// modes act; on the stage itself they have no backdrop alpha to change and draw nothing.
enum class Backdrop { Stage, Layer };

// Draws `layer` (premultiplied) with its top-left corner at `origin`, in device pixels of
// `painter`, at `opacity`, blended as `mode` asks.
void CompositeLayer(QPainter& painter, const QImage& layer, QPoint origin, BlendMode mode, Backdrop backdrop,
                    double opacity = 1);

}  // namespace swf
