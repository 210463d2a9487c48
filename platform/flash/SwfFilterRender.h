#pragma once
// Draws display-object filters on the offscreen picture of an object: box blurs of
// `passes` passes, drop shadows, glows and bevels (plain and gradient) built from the
// picture's blurred alpha, and colour matrices on unpremultiplied colours.
#include "platform/flash/SwfFilters.h"

#include <QImage>
#include <QMargins>

namespace swf {

// How far the filters may draw outside the object, in device pixels, when one stage pixel
// is `scale` device pixels.
QMargins FilterExtents(const std::vector<Filter>& filters, double scale);

// Applies `filters` in order to `image` (premultiplied ARGB, converted if it is not), which
// must already hold FilterExtents of transparent room around the object.
void ApplyFilters(QImage& image, const std::vector<Filter>& filters, double scale);

}  // namespace swf
