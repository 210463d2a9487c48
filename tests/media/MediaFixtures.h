#pragma once
// The media fixtures made at build time by make-media-fixtures.sh, and checks on pictures.

#include <QImage>
#include <QString>

namespace mediafixtures {

// Full path of a fixture by its file name ("movie.mpg").
QString Path(const QString& name);

// True when the picture shows the colourful test pattern: most of it lit and many
// distinct colours, so neither a black nor a single-colour picture passes.
bool LooksLikeTestPattern(const QImage& image);

}  // namespace mediafixtures
