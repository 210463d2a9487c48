// picload FILE [--fit WxH] [--out OUT.png]
// Loads a picture with the system's picture loader, optionally scales it into WxH keeping its
// aspect ratio as the show does, writes it as PNG, and prints its size and the times taken.

#include "common/UnitGlobe.h"
#include "platform/graphics/PictureLoader.h"
#include "platform/system/HeadlessDisplay.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRegularExpression>

#include <cstdio>

namespace {

// The loader returns its faults as values; Qt's own warnings about the same faults would
// only repeat them less clearly.
void DropQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
}

int Fail(const QString& message)
{
    std::fprintf(stderr, "picload: %s\n", qPrintable(message));
    return 1;
}

// "1920x1080" to a size; an invalid size when the text is not of that form.
QSize ParseBox(const QString& text)
{
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("^(\\d{1,5})[xX](\\d{1,5})$")).match(text);
    if (!match.hasMatch() || match.captured(1).toInt() == 0 || match.captured(2).toInt() == 0) {
        return {};
    }
    return QSize(match.captured(1).toInt(), match.captured(2).toInt());
}

}  // namespace

int main(int argc, char* argv[])
{
    // Qt SVG draws metafiles with fonts, which needs a GUI application but never a display.
    PreferOffscreenPlatform(OffscreenWhen::NoPlatformChosen);
    qInstallMessageHandler(DropQtMessages);
    QGuiApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Loads a picture with the screen saver's picture loader."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The picture to load."));
    const QCommandLineOption fitOption(QStringLiteral("fit"), QStringLiteral("Scale into a box, keeping the aspect ratio."),
                                       QStringLiteral("WxH"));
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Write the picture as PNG."),
                                       QStringLiteral("OUT.png"));
    parser.addOptions({fitOption, outOption});
    parser.process(application);
    if (parser.positionalArguments().size() != 1) {
        return Fail(QStringLiteral("expected one picture file; see --help"));
    }
    QSize box;
    if (parser.isSet(fitOption)) {
        box = ParseBox(parser.value(fitOption));
        if (!box.isValid()) {
            return Fail(QStringLiteral("--fit wants WIDTHxHEIGHT, for instance 1920x1080"));
        }
    }
    TTargetSize fit;
    if (box.isValid()) {
        fit = [box](QSize picture) {
            return FitRect(picture.width(), picture.height(), box.width(), box.height()).ToQRect().size();
        };
    }

    QElapsedTimer timer;
    timer.start();
    const TPictureResult picture = LoadPicture(parser.positionalArguments().first(), fit);
    const double loadMs = double(timer.nsecsElapsed()) / 1e6;
    if (!picture) {
        return Fail(picture.Error);
    }
    std::printf("picture %dx%d\n", picture.PictureSize.width(), picture.PictureSize.height());
    if (box.isValid()) {
        std::printf("fitted %dx%d\n", picture.Image.width(), picture.Image.height());
    }
    std::printf("load %.2f ms (decode and resample)\n", loadMs);

    if (parser.isSet(outOption)) {
        timer.restart();
        if (!picture.Image.save(parser.value(outOption), "PNG")) {
            return Fail(QStringLiteral("cannot write %1").arg(parser.value(outOption)));
        }
        std::printf("write %.2f ms\n", double(timer.nsecsElapsed()) / 1e6);
    }
    return 0;
}
