/*
 * Builds paths to the media fixtures in the fixture folder, and tells a colourful test pattern
 * from black or single-colour pictures by sampling a grid of pixels.
 */
#include "MediaFixtures.h"

#include <QColor>
#include <QSet>

namespace mediafixtures {

QString Path(const QString& name) { return QStringLiteral(MEDIA_FIXTURE_DIR "/") + name; }

bool LooksLikeTestPattern(const QImage& image)
{
    if (image.isNull())
        return false;
    constexpr int kGrid = 24;
    int lit = 0;
    QSet<int> hues;
    for (int gy = 0; gy < kGrid; ++gy) {
        for (int gx = 0; gx < kGrid; ++gx) {
            const QColor colour = image.pixelColor(gx * image.width() / kGrid, gy * image.height() / kGrid);
            if (colour.value() > 60) {
                ++lit;
                if (colour.hsvSaturation() > 80)
                    hues.insert(colour.hsvHue() / 30);
            }
        }
    }
    // Needs over 192 of the 576 samples lit and lit, saturated samples in at least four of the
    // twelve 30-degree hue bands.
    return lit > kGrid * kGrid / 3 && hues.size() >= 4;
}

}  // namespace mediafixtures
