// flashrender: inspects and renders SWF movies with the player behind the Flash control.
//   flashrender FILE.swf --info
//       header and the main timeline's tags as JSON
//   flashrender FILE.swf --frame N [--size WxH] --out FILE.png
//       frame N (0-based, as CurrentFrame counts) as a PNG; the stage size by default
#include "platform/flash/SwfFrameImage.h"
#include "platform/flash/SwfHeader.h"
#include "platform/flash/SwfMovieReader.h"
#include "platform/system/HeadlessDisplay.h"

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace {

int Fail(const QString& message)
{
    std::fprintf(stderr, "flashrender: %s\n", qPrintable(message));
    return 1;
}

int PrintInfo(const QString& path)
{
    QString error;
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
    const int frame = frameText.toInt(&frameOk);
    if (!frameOk)
        return Fail(QStringLiteral("--frame needs a number, not \"%1\"").arg(frameText));
    QString error;
    const auto loaded = swf::LoadMovie(path, &error);
    if (!loaded)
        return Fail(error);
    auto movie = std::make_shared<const swf::Movie>(std::move(*loaded));
    QSize size = QSize(qRound(movie->stageTwips.width() / 20.0), qRound(movie->stageTwips.height() / 20.0));
    if (!sizeText.isEmpty()) {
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

}  // namespace

int main(int argc, char** argv)
{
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
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        return Fail("give exactly one SWF file (see --help)");
    const QString path = parser.positionalArguments().front();
    if (parser.isSet("info"))
        return PrintInfo(path);
    if (parser.isSet("frame") && parser.isSet("out"))
        return RenderFrame(path, parser.value("frame"), parser.value("size"), parser.value("out"));
    return Fail("give --info, or --frame N --out FILE.png (see --help)");
}
