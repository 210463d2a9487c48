// The ScreenSaver program on a real X server playing a show that mixes a picture, a Flash
// movie written by ffmpeg (with AutoFlip), a movie and a Real media clip, with captions:
// screenshots show each item at its own rectangle, in list order, each ending and the next
// following, and the caption hidden while a full-screen movie covers it.

#include "ProcessRun.h"
#include "ShowMedia.h"
#include "TestFiles.h"
#include "TestWait.h"
#include "XvfbSession.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

const QRgb Red = qRgb(255, 0, 0), Green = qRgb(0, 255, 0), Blue = qRgb(0, 0, 255), Yellow = qRgb(255, 255, 0),
           Black = qRgb(0, 0, 0);

bool Near(QRgb a, QRgb b, int tolerance = 48)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// What a screenshot shows, told apart by colours and edges.
enum class Seen { Nothing, Picture, Flash, Movie, Real };

const char* Name(Seen seen)
{
    static const char* names[] = {"nothing", "picture", "flash", "movie", "real"};
    return names[int(seen)];
}

// True when every pixel of `area` is near `colour`, sampling every fourth pixel.
bool AllNear(const QImage& screen, const QRect& area, QRgb colour)
{
    for (int y = area.top(); y <= area.bottom(); y += 4)
        for (int x = area.left(); x <= area.right(); x += 4)
            if (!Near(screen.pixel(x, y), colour))
                return false;
    return true;
}

// `inside` is wholly `colour` and a band of two pixels just outside it is the black
// background.
bool ShownAt(const QImage& screen, const QRect& inside, QRgb colour)
{
    const QRect outside = inside.adjusted(-3, -3, 3, 3);
    const QPoint ring[] = {{outside.left(), inside.center().y()}, {outside.right(), inside.center().y()},
                           {inside.center().x(), outside.top()}, {inside.center().x(), outside.bottom()}};
    for (const QPoint& point : ring)
        if (!Near(screen.pixel(point), Black))
            return false;
    return AllNear(screen, inside.adjusted(3, 3, -3, -3), colour);
}

}  // namespace

TEST(ShowMediaProgram, MixedShowPlacesEachItemAndMovesOn)
{
    const QString display = qEnvironmentVariable("DISPLAY");
    const QImage first = testprocess::GrabScreen(display);
    ASSERT_FALSE(first.isNull());
    const QSize screen = first.size();
    const QString folder = testfiles::MakeTempFolder();

    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Red);
    ASSERT_TRUE(picture.save(folder + "/red.jpg", "JPEG", 100));
    const QString swf = showmedia::MakeSwf(folder, "green.swf", "0x00FF00", 200, 150, 10, 10);
    const QString clip = showmedia::MakeRealClip(folder, "yellow.rm", "0xFFFF00", 160, 120, 1.5);
    // The movie's size at full screen: the screen's proportions, so that it covers the caption.
    const QString wide = showmedia::MakeMovie(folder, "wide.mpg", "0x0000FF", screen.width() / 4 / 2 * 2,
                                              screen.height() / 4 / 2 * 2, 1.5);
    const QString manifest = QStringLiteral(
        "{\"Name\": \"Mixed\", \"Title\": \"Mixed\", \"ImageInterval\": 2, \"ImageEnlargeFit\": false,"
        " \"BackgroundMode\": 0, \"BackgroundColor\": 0, \"CaptionLocation\": 5,"
        " \"CaptionFont\": {\"Name\": \"DejaVu Sans\", \"Color\": 16777215, \"Charset\": 1, \"Size\": 20, \"Style\": 1},"
        " \"AutoFlip\": true, \"FlashDisplaySize\": 0, \"MovieDisplaySize\": 6, \"MovieMute\": true,"
        " \"MediaItems\": [{\"File\": \"%1\", \"Caption\": \"A PICTURE\"}, {\"File\": \"%2\", \"Caption\": \"FLASH\"},"
        " {\"File\": \"%3\", \"Caption\": \"MOVIE\"}, {\"File\": \"%4\", \"Caption\": \"REAL\"}]}")
                                 .arg(folder + "/red.jpg", swf, wide, clip);
    testfiles::WriteFile(folder + "/Mixed.json", manifest.toUtf8());
    const auto build = testprocess::RunProgram(testfiles::BuiltProgram("tools/sspack/sspack"),
                                               {"build", folder + "/Mixed.json", folder});
    ASSERT_EQ(build.exitCode, 0) << build.ErrText();
    const QString link = folder + "/Mixed";
    ASSERT_TRUE(QFile::link(testfiles::BuiltProgram("saver/ScreenSaver"), link));

    QProcess show;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    show.setProcessEnvironment(environment);
    show.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    show.start(link, {"/s"});
    ASSERT_TRUE(show.waitForStarted());

    // Where each item should be: the picture at its own size in the centre, the Flash movie
    // at its own size in the centre, the movie and the Real clip over the whole screen.
    const QPoint centre(screen.width() / 2, screen.height() / 2);
    const QRect pictureRect(centre - QPoint(32, 24), QSize(64, 48));
    const QRect flashRect(centre - QPoint(100, 75), QSize(200, 150));
    const QRect full(QPoint(0, 0), screen);
    // The caption's line at the bottom of the screen.
    const QRect captionLine(0, screen.height() - 30, screen.width(), 30);

    std::vector<Seen> sequence;
    bool captionSeenOverPicture = false;
    const bool done = testfiles::WaitUntil(
        [&] {
            const QImage now = testprocess::GrabScreen(display);
            if (now.isNull())
                return false;
            Seen seen = Seen::Nothing;
            if (ShownAt(now, pictureRect, Red))
                seen = Seen::Picture;
            else if (ShownAt(now, flashRect, Green))
                seen = Seen::Flash;
            else if (AllNear(now, full, Blue))
                seen = Seen::Movie;  // the caption's line included: the caption is under the movie
            else if (AllNear(now, full, Yellow))
                seen = Seen::Real;
            if (seen == Seen::Picture && !AllNear(now, captionLine, Black))
                captionSeenOverPicture = true;
            if (seen != Seen::Nothing && (sequence.empty() || sequence.back() != seen))
                sequence.push_back(seen);
            return sequence.size() >= 5;
        },
        60000);
    std::string order;
    for (Seen seen : sequence)
        order += std::string(Name(seen)) + " ";
    ASSERT_TRUE(done) << "seen: " << order;
    const Seen expected[] = {Seen::Picture, Seen::Flash, Seen::Movie, Seen::Real, Seen::Picture};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(sequence[i], expected[i]) << "seen: " << order;
    EXPECT_TRUE(captionSeenOverPicture) << "the caption is drawn over the background of a picture";
    show.terminate();
    EXPECT_TRUE(show.waitForFinished(10000));
}
