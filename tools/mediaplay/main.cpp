// mediaplay FILE [--seconds N] [--screenshot F.png] [--probe]
// Plays one media file in a window through the media controls and prints the events they
// report with their times. Exits 0 when the media played to its end (or N seconds passed
// first), 1 with the reason on standard error when it could not be played, 2 on bad use.
#include "platform/media/MediaBackend.h"
#include "platform/media/MediaControlProbe.h"
#include "platform/system/HeadlessDisplay.h"
#include "tools/mediaplay/MediaPlayRun.h"

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>

int main(int argc, char** argv)
{
    ChooseMediaBackend();
    // Without a display the media still play, in a window nobody sees.
    PreferOffscreenPlatform(OffscreenWhen::NoDisplay);
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Plays one media file and prints the control's events."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The media file to play."));
    const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("Stop after N seconds."),
                                     QStringLiteral("N"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Save the window as a picture when playback ends."),
                                        QStringLiteral("F.png"));
    const QCommandLineOption probe(QStringLiteral("probe"),
                                   QStringLiteral("Only report which media controls can be used."));
    parser.addOptions({seconds, screenshot, probe});
    parser.process(app);

    if (parser.isSet(probe)) {
        std::printf("MediaPlayerAvailable=%d\nRealAvailable=%d\n", ProbeMediaPlayerControl(), ProbeRealControl());
        return 0;
    }
    if (parser.positionalArguments().size() != 1) {
        std::fprintf(stderr, "%s", qPrintable(parser.helpText()));
        return 2;
    }
    MediaPlayOptions options;
    options.fileName = parser.positionalArguments().first();
    options.screenshotPath = parser.value(screenshot);
    if (parser.isSet(seconds)) {
        bool ok = false;
        options.seconds = parser.value(seconds).toDouble(&ok);
        if (!ok || options.seconds <= 0) {
            std::fprintf(stderr, "mediaplay: --seconds wants a positive number\n");
            return 2;
        }
    }
    MediaPlayRun run(options);
    run.Start();
    return app.exec();
}
