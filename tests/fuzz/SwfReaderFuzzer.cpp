// libFuzzer target for the SWF reader: the container, every tag reader, a few frames of
// the timeline with its scripts driven by the sound clock (so event sounds and stream
// blocks are decoded and mixed), the pointer over the stage (buttons and clip events), and
// drawing into a small image (filters and blend modes of PlaceObject3 included).
#include "platform/flash/SwfAudioMixer.h"
#include "platform/flash/SwfFrameImage.h"
#include "platform/flash/SwfHeader.h"
#include "platform/flash/SwfMovieReader.h"
#include "platform/flash/SwfPlayer.h"
#include "platform/flash/SwfRenderer.h"
#include "platform/flash/SwfSoundDriver.h"

#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_LOGGING_RULES", "qt.gui.imageio.jpeg=false", 1);  // corrupt JPEGs are expected here
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const QByteArray file = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString error;
    ParseSwfHeader(file, &error);
    std::vector<swf::TagInfo> tags;
    auto movie = swf::ReadMovie(file, &error, &tags);
    if (!movie)
        return 0;
    auto shared = std::make_shared<const swf::Movie>(std::move(*movie));
    swf::AudioMixer mixer(shared);
    swf::Player player(shared, &mixer);
    swf::SoundDriver driver(player, mixer, shared->frameRate);
    swf::Renderer renderer;
    QImage image(48, 32, QImage::Format_ARGB32_Premultiplied);
    std::vector<std::int16_t> sound;
    const QRectF stage = shared->stageTwips;
    for (int frame = 0; frame < 4; ++frame) {
        QPainter painter(&image);
        renderer.Render(painter, player, QRectF(image.rect()));
        painter.end();
        // Mixes up to the next frame's start (a second at most), then enters it.
        const auto toNext = static_cast<int>(
            std::clamp<std::int64_t>(driver.NextFrameAt() - driver.Position(), 0, swf::AudioMixer::kRate));
        sound.resize(std::size_t(toNext) * 2);
        driver.Advance(sound.data(), toNext);
        driver.EnterDueFrame();
        // The pointer crosses the stage diagonally, pressing on the way.
        player.PointerMove(stage.topLeft() + QPointF(stage.width() * frame / 4, stage.height() * frame / 4));
        player.PointerPress();
        player.PointerRelease();
    }
    player.GotoFrame(0);
    return 0;
}
