#pragma once
// Pictures made by ImageMagick for the player and preview tests: a red left half and a
// green right half, so that a screenshot shows where the picture went and which way up.

#include <QByteArray>
#include <QString>

namespace testpictures {

// Writes the picture in the format of the path's extension and returns its bytes; fails
// the current test when ImageMagick fails.
QByteArray MakeRedGreenPicture(const QString& path, int width, int height);

}  // namespace testpictures
