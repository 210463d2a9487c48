#include "MediaFixtures.h"

#include <QColor>
#include <QSet>
#include <QtGlobal>

namespace {

// Test runs have no sound server. GStreamer's automatic sound output would still try the
// JACK and OpenAL clients, whose threads make LeakSanitizer's own scan crash at exit;
// set before the backend loads, and inherited by the programs the tests start.
[[maybe_unused]] const bool kSoundServerSinksOff = [] {
    qputenv("GST_PLUGIN_FEATURE_RANK", "jackaudiosink:NONE,openalsink:NONE");
    return true;
}();

}  // namespace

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
    return lit > kGrid * kGrid / 3 && hues.size() >= 4;
}

}  // namespace mediafixtures
