// flashrender: inspects and renders SWF movies with the player behind the Flash control.
//   flashrender FILE.swf --info
//       header and the main timeline's tags as JSON
//   flashrender FILE.swf --frame N [--size WxH] --out FILE.png
//       frame N (0-based, as CurrentFrame counts) as a PNG; the stage size by default
//   flashrender FILE.swf --audio OUT.wav [--seconds N]
//       the movie's soundtrack as a 44.1 kHz stereo 16-bit WAV: one pass through the main
//       timeline, or at most N seconds; prints the length and the frames entered as JSON
#include "platform/flash/SwfFrameImage.h"
#include "platform/flash/SwfHeader.h"
#include "platform/flash/SwfMovieReader.h"
#include "platform/flash/SwfSoundtrack.h"
#include "platform/system/HeadlessDisplay.h"

#include <QCommandLineParser>
#include <QFile>
#include <QSaveFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace {

// Prints to stderr and returns 1, so a caller can end with return Fail(...) as the exit status.
int Fail(const QString& message)
{
    std::fprintf(stderr, "flashrender: %s\n", qPrintable(message));
    return 1;
}

int PrintInfo(const QString& path)
{
    QString error;
    // The header is read on its own, and then the whole movie is loaded to collect the tag list.
    // Either failure ends the command.
    const auto header = ReadSwfHeader(path, &error);
    if (!header)
        return Fail(error);
    std::vector<swf::TagInfo> tags;
    const auto movie = swf::LoadMovie(path, &error, &tags);
    if (!movie)
        return Fail(error);
    QJsonArray tagList;
    for (const swf::TagInfo& tag : tags)
        tagList.append(QJsonObject{{"code", tag.code},
                                   {"name", swf::TagName(tag.code)},
                                   {"offset", static_cast<qint64>(tag.offset)},
                                   {"length", static_cast<qint64>(tag.length)}});
    // The header stores only the first signature character, and "WS" is appended to it.
    // declaredFrameCount is the header's number, while frameCount and truncated come from what the
    // loader actually found.
    const QJsonObject info{
        {"signature", QString(QChar(header->signature)) + "WS"},
        {"version", header->version},
        {"width", header->frameWidth},
        {"height", header->frameHeight},
        {"frameRate", header->frameRate},
        {"declaredFrameCount", header->frameCount},
        {"frameCount", movie->FrameCount()},
        {"truncated", movie->truncated},
        {"tags", tagList},
    };
    std::fputs(QJsonDocument(info).toJson().constData(), stdout);
    return 0;
}

int RenderFrame(const QString& path, const QString& frameText, const QString& sizeText, const QString& out)
{
    bool frameOk = false;
    // Only text that is not a number is refused here; whether the frame exists is left to
    // RenderFrameImage.
    const int frame = frameText.toInt(&frameOk);
    if (!frameOk)
        return Fail(QStringLiteral("--frame needs a number, not \"%1\"").arg(frameText));
    QString error;
    const auto loaded = swf::LoadMovie(path, &error);
    if (!loaded)
        return Fail(error);
    // The loaded movie is moved into a shared pointer, because the renderer takes it that way.
    auto movie = std::make_shared<const swf::Movie>(std::move(*loaded));
    // Stage sizes are in twips, 20 to a pixel, so 11000 x 8000 twips gives 550 x 400.
    QSize size = QSize(qRound(movie->stageTwips.width() / 20.0), qRound(movie->stageTwips.height() / 20.0));
    if (!sizeText.isEmpty()) {
        // "640x480" splits into two parts. "640", "1x2x3" or "640X480" leave the flags false and
        // are refused.
        const QStringList parts = sizeText.split('x');
        bool widthOk = false, heightOk = false;
        if (parts.size() == 2)
            size = QSize(parts[0].toInt(&widthOk), parts[1].toInt(&heightOk));
        if (!widthOk || !heightOk)
            return Fail(QStringLiteral("--size needs WIDTHxHEIGHT, not \"%1\"").arg(sizeText));
    }
    const auto image = swf::RenderFrameImage(movie, frame, size, &error);
    if (!image)
        return Fail(error);
    if (!image->save(out, "PNG"))
        return Fail(QStringLiteral("cannot write %1").arg(out));
    return 0;
}

int WriteAudio(const QString& path, const QString& out, const QString& secondsText)
{
    // A value of 0 means no limit: one pass through the main timeline.
    double seconds = 0;
    if (!secondsText.isEmpty()) {
        bool ok = false;
        seconds = secondsText.toDouble(&ok);
        // The comparison is written as !(seconds > 0) so that NaN is refused along with zero and
        // negative values.
        if (!ok || !(seconds > 0))
            return Fail(QStringLiteral("--seconds needs a number above 0, not \"%1\"").arg(secondsText));
    }
    QString error;
    auto loaded = swf::LoadMovie(path, &error);
    if (!loaded)
        return Fail(error);
    const auto movie = std::make_shared<const swf::Movie>(std::move(*loaded));
    // QSaveFile writes to a temporary file and replaces the target only on commit. A failed run
    // leaves an existing WAV untouched.
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly))
        return Fail(QStringLiteral("cannot write %1: %2").arg(out, file.errorString()));
    swf::SoundtrackSummary summary;
    // Because of the short-circuit, a failed write never reaches commit, and the unfinished file
    // is discarded.
    if (!swf::WriteSoundtrackWav(movie, seconds, file, &summary) || !file.commit())
        return Fail(QStringLiteral("cannot write %1: %2").arg(out, file.errorString()));
    QJsonArray frameStarts;
    // The entries of frameAt are the sample offsets where each movie frame begins.
    for (std::int64_t at : summary.frameAt)
        frameStarts.append(static_cast<qint64>(at));
    const QJsonObject info{
        {"sampleRate", 44100},
        {"channels", 2},
        {"frames", static_cast<qint64>(summary.frames)},
        {"seconds", summary.frames / 44100.0},
        {"movieFrames", static_cast<qint64>(summary.frameAt.size())},
        {"frameStarts", frameStarts},
    };
    std::fputs(QJsonDocument(info).toJson().constData(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // The platform is chosen when QGuiApplication is built, so this has to come first.
    PreferOffscreenPlatform(OffscreenWhen::NoPlatformChosen);
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Inspects and renders SWF movies.");
    parser.addHelpOption();
    parser.addPositionalArgument("file", "The SWF movie.");
    parser.addOption({"info", "Print the header and the tags as JSON."});
    parser.addOption({"frame", "Render frame N (0-based).", "N"});
    parser.addOption({"size", "Image size WIDTHxHEIGHT (the stage size by default).", "WxH"});
    parser.addOption({"out", "The PNG file to write.", "FILE"});
    parser.addOption({"audio", "Write the soundtrack as a WAV file.", "FILE"});
    parser.addOption({"seconds", "With --audio: at most N seconds.", "N"});
    // Handles --help and exits there, and stops on unknown options.
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        return Fail("give exactly one SWF file (see --help)");
    const QString path = parser.positionalArguments().front();
    // --info comes first, then --audio, then --frame with --out. Options that do not belong to the
    // chosen mode are ignored.
    if (parser.isSet("info"))
        return PrintInfo(path);
    if (parser.isSet("audio"))
        return WriteAudio(path, parser.value("audio"), parser.value("seconds"));
    if (parser.isSet("frame") && parser.isSet("out"))
        return RenderFrame(path, parser.value("frame"), parser.value("size"), parser.value("out"));
    return Fail("give --info, --frame N --out FILE.png, or --audio FILE.wav (see --help)");
}
