// The saver run as a process in preview mode on a private X server, drawing into a window
// that the test owns as a settings program would: what it draws, where, and when it ends.
#include "../flash/SwfFixtures.h"
#include "../package/HandBuiltFile.h"
#include "../playback/TwoColourPicture.h"
#include "ProcessRun.h"
#include "TestFiles.h"
#include "TestWait.h"
#include "TestXWindow.h"
#include "XvfbSession.h"
#include "common/UnitGlobe.h"
#include "saver/package/UnitScreenSaverFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace {

const QRect kArea(100, 60, 200, 150);   // the preview area on a 400x300 screen
const quint32 kAreaColour = 0x0000ff;  // blue: the area's own background

bool IsBlack(QRgb pixel)
{
    return qRed(pixel) < 24 && qGreen(pixel) < 24 && qBlue(pixel) < 24;
}

bool IsNear(QRgb pixel, QRgb expected)
{
    return std::abs(qRed(pixel) - qRed(expected)) < 40 && std::abs(qGreen(pixel) - qGreen(expected)) < 40 &&
           std::abs(qBlue(pixel) - qBlue(expected)) < 40;
}

std::string Describe(QPoint at, QRgb pixel)
{
    return QString("(%1,%2) is #%3").arg(at.x()).arg(at.y()).arg(pixel & 0xffffff, 6, 16, QChar('0')).toStdString();
}

// Why the screen differs from the preview of the red|green picture (16:9) fitted into the
// area: black bars above and below, no trace of the area's own blue, and black everywhere
// outside the area. Empty when it matches.
std::string WhyNotThePicture(const QImage& screen)
{
    if (screen.isNull())
        return "no screenshot";
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            const QRgb pixel = screen.pixel(x, y);
            if (!kArea.contains(x, y)) {
                if (!IsBlack(pixel))
                    return "drawn outside the area: " + Describe({x, y}, pixel);
            } else if (IsNear(pixel, qRgb(0, 0, 255))) {
                return "the area's own background shows: " + Describe({x, y}, pixel);
            }
        }
    }
    const int middle = kArea.top() + kArea.height() / 2;
    const struct {
        QPoint at;
        QRgb colour;
    } samples[] = {
        {{kArea.left() + kArea.width() / 4, middle}, qRgb(255, 0, 0)},
        {{kArea.left() + kArea.width() * 3 / 4, middle}, qRgb(0, 255, 0)},
        {{kArea.left() + kArea.width() / 2, kArea.top() + 5}, qRgb(0, 0, 0)},     // bar above
        {{kArea.left() + kArea.width() / 2, kArea.bottom() - 5}, qRgb(0, 0, 0)},  // bar below
    };
    for (const auto& sample : samples) {
        if (!IsNear(screen.pixel(sample.at), sample.colour))
            return "expected #" + QString::number(sample.colour & 0xffffff, 16).toStdString() + " at " +
                   Describe(sample.at, screen.pixel(sample.at));
    }
    return {};
}

// Why the area is not all black (the empty panel) with black around it.
std::string WhyNotTheBlackPanel(const QImage& screen)
{
    if (screen.isNull())
        return "no screenshot";
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            if (!IsBlack(screen.pixel(x, y)))
                return "not black: " + Describe({x, y}, screen.pixel(x, y));
    return {};
}

// Why the area is not a moving, many-coloured picture (a playing movie), with black around it.
std::string WhyNotAMovie(const QImage& screen)
{
    if (screen.isNull())
        return "no screenshot";
    QSet<QRgb> colours;
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            const QRgb pixel = screen.pixel(x, y);
            if (!kArea.contains(x, y) && !IsBlack(pixel))
                return "drawn outside the area: " + Describe({x, y}, pixel);
            if (kArea.contains(x, y))
                colours.insert(pixel);
        }
    }
    return colours.size() >= 50 ? std::string() : "only " + std::to_string(colours.size()) + " colours in the area";
}

class PreviewMode : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.IsRunning()) << server.Error().toStdString();
        folder = testfiles::MakeTempFolder();
        program = folder + "/Preview.scr";
        ASSERT_EQ(symlink(QFile::encodeName(testfiles::BuiltProgram("saver/ScreenSaver")).constData(),
                          QFile::encodeName(program).constData()),
                  0);
        area = std::make_unique<TestXWindow>(server.Display(), kArea, kAreaColour);
    }

    void TearDown() override
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    // Writes the package: settings changed by `change` from a sample file, and the media
    // archive with `archive` as its bytes.
    void WritePackage(const std::function<void(TMulitFile&)>& change, const QByteArray& archive = {})
    {
        const QString settings = folder + "/Preview.ssp";
        testfiles::WriteFile(settings, BuildSampleFile(0x10005, {}, {}));
        TMulitFile package;
        ASSERT_TRUE(package.OpenFile(settings, true));
        package.UsePreview = true;
        change(package);
        ASSERT_TRUE(package.Rewrite());
        testfiles::WriteFile(folder + "/Preview.mda", archive);
    }

    // A package whose preview is the red|green picture stored in the archive between
    // other bytes.
    void WriteStoredPicturePackage(bool usePreview = true)
    {
        const QByteArray jpeg = testpictures::MakeRedGreenPicture(folder + "/made.jpg", 160, 90);
        QFile::remove(folder + "/made.jpg");
        ASSERT_FALSE(jpeg.isEmpty());
        const QByteArray before(1000, 'x');
        WritePackage(
            [&](TMulitFile& package) {
                package.UsePreview = usePreview;
                package.PreviewFile = "preview.jpg";
                package.PreviewOffset = before.size();
                package.PreviewSize = jpeg.size();
            },
            before + jpeg + QByteArray(500, 'y'));
    }

    void StartPreview(const QString& windowId)
    {
        process.setProcessEnvironment(server.Environment());
        process.start(program, {"/p", windowId});
        ASSERT_TRUE(process.waitForStarted());
    }
    void StartPreview() { StartPreview(QString::number(area->Id())); }

    // Waits until `why` of the screen is empty; fails with the last reason otherwise.
    void ExpectScreen(const std::function<std::string(const QImage&)>& why)
    {
        std::string reason;
        const bool matched = testfiles::WaitUntil(
            [&] {
                reason = why(server.Screenshot());
                return reason.empty() || process.state() == QProcess::NotRunning;
            },
            15000);
        EXPECT_TRUE(matched && reason.empty()) << reason << "\n" << process.readAllStandardError().toStdString();
    }

    bool EndsWithin(int milliseconds)
    {
        return process.state() == QProcess::NotRunning || process.waitForFinished(milliseconds);
    }

    QString PreviewTempFile() const
    {
        return GetTempDir() + "/~static.jpg";  // the run's temp folder: it has our environment
    }

    testprocess::XvfbSession server{QSize(400, 300)};
    QString folder;
    QString program;
    std::unique_ptr<TestXWindow> area;
    QProcess process;
};

TEST_F(PreviewMode, StoredPictureFillsTheAreaAndItsCopyIsGone)
{
    WriteStoredPicturePackage();
    StartPreview();
    ExpectScreen(WhyNotThePicture);
    EXPECT_EQ(process.state(), QProcess::Running);
    EXPECT_FALSE(QFile::exists(PreviewTempFile()));
    EXPECT_TRUE(QFile::exists(folder + "/Preview.mda"));
}

TEST_F(PreviewMode, WindowIdInHexadecimalWorksAlike)
{
    WriteStoredPicturePackage();
    StartPreview("0x" + QString::number(area->Id(), 16));
    ExpectScreen(WhyNotThePicture);
}

TEST_F(PreviewMode, ExternalPictureIsShown)
{
    const QString picture = folder + "/outside.bmp";
    testpictures::MakeRedGreenPicture(picture, 320, 180);
    WritePackage([&](TMulitFile& package) {
        package.PreviewFile = QFile::encodeName(picture);
        package.PreviewOffset = -1;
    });
    StartPreview();
    ExpectScreen(WhyNotThePicture);
}

TEST_F(PreviewMode, ExternalFlashMoviePlaysWithoutControls)
{
    const QString movie = swffixtures::MakeFfmpegSwf(folder, "movie.swf", 160, 120, 10, 50);
    WritePackage([&](TMulitFile& package) {
        package.PreviewFile = QFile::encodeName(movie);
        package.PreviewOffset = -1;
    });
    StartPreview();
    ExpectScreen(WhyNotAMovie);
}

struct EmptyPanelCase {
    const char* name;
    std::function<void(TMulitFile&)> change;
};
void PrintTo(const EmptyPanelCase& c, std::ostream* out) { *out << c.name; }

class PreviewModeEmptyPanel : public PreviewMode, public ::testing::WithParamInterface<EmptyPanelCase> {};

// Preview media that cannot be played leaves the black panel over the whole area.
TEST_P(PreviewModeEmptyPanel, CoversTheArea)
{
    WritePackage(GetParam().change, QByteArray(100, 'z'));
    StartPreview();
    ExpectScreen(WhyNotTheBlackPanel);
    EXPECT_FALSE(QFile::exists(PreviewTempFile()));
}

const EmptyPanelCase kEmptyPanelCases[] = {
    {"MissingExternalFile",
     [](TMulitFile& p) {
         p.PreviewFile = "/nowhere/preview.jpg";
         p.PreviewOffset = -1;
     }},
    {"StoredRangeBeyondTheArchive",
     [](TMulitFile& p) {
         p.PreviewOffset = 50;
         p.PreviewSize = 5000;
     }},
    {"StoredBytesThatAreNoPicture",
     [](TMulitFile& p) {
         p.PreviewOffset = 0;
         p.PreviewSize = 100;
     }},
};

INSTANTIATE_TEST_SUITE_P(Previews, PreviewModeEmptyPanel, ::testing::ValuesIn(kEmptyPanelCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct EndCase {
    const char* name;
    std::function<void(TestXWindow& area)> leave;
};
void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class PreviewModeEnd : public PreviewMode, public ::testing::WithParamInterface<EndCase> {};

TEST_P(PreviewModeEnd, EndsWhenTheAreaGoes)
{
    WriteStoredPicturePackage();
    StartPreview();
    ExpectScreen(WhyNotThePicture);
    ASSERT_EQ(process.state(), QProcess::Running);
    GetParam().leave(*area);
    ASSERT_TRUE(EndsWithin(5000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

const EndCase kEndCases[] = {
    {"Unmapped", [](TestXWindow& area) { area.Unmap(); }},
    {"Destroyed", [](TestXWindow& area) { area.Destroy(); }},
};

INSTANTIATE_TEST_SUITE_P(Ways, PreviewModeEnd, ::testing::ValuesIn(kEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreviewMode, SecondPreviewEndsAtOnceAndLeavesTheFirstRunning)
{
    WriteStoredPicturePackage();
    StartPreview();
    ExpectScreen(WhyNotThePicture);
    TestXWindow other(server.Display(), QRect(0, 0, 50, 50), 0xffffff);
    testprocess::RunOptions options;
    options.environment = server.Environment();
    options.timeoutMs = 20000;
    const auto second = testprocess::RunProgram(program, {"/p", QString::number(other.Id())}, options);
    EXPECT_EQ(second.exitCode, 0) << second.ErrText();
    EXPECT_FALSE(second.timedOut);
    EXPECT_EQ(process.state(), QProcess::Running);
    // The second one drew nothing into its window.
    const QImage screen = server.Screenshot();
    EXPECT_TRUE(IsNear(screen.pixel(25, 25), qRgb(255, 255, 255)));
    EXPECT_TRUE(IsNear(screen.pixel(kArea.left() + kArea.width() / 4, kArea.center().y()), qRgb(255, 0, 0)));
}

struct NoWindowCase {
    const char* name;
    std::function<QString(std::uint32_t area)> id;
};
void PrintTo(const NoWindowCase& c, std::ostream* out) { *out << c.name; }

class PreviewModeNoWindow : public PreviewMode, public ::testing::WithParamInterface<NoWindowCase> {};

TEST_P(PreviewModeNoWindow, EndsTheRunWithoutTouchingAnyWindow)
{
    WriteStoredPicturePackage();
    TestChildWatch children(server.Display(), area->Id());
    StartPreview(GetParam().id(area->Id()));
    ASSERT_TRUE(EndsWithin(10000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_EQ(children.PlacedChildren(), 0);
    EXPECT_FALSE(QFile::exists(PreviewTempFile()));
}

const NoWindowCase kNoWindowCases[] = {
    {"UnusedId", [](std::uint32_t) { return QString::number(kUnusedWindowId); }},
    {"Zero", [](std::uint32_t) { return QString("0"); }},
    // Cut down to 32 bits this would be the area: it must not be taken for it.
    {"AreaIdBeyond32Bits", [](std::uint32_t area) { return QString::number((quint64(1) << 32) + area); }},
};

INSTANTIATE_TEST_SUITE_P(Ids, PreviewModeNoWindow, ::testing::ValuesIn(kNoWindowCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct UsePreviewCase {
    bool usePreview;
    bool childExpected;
};
void PrintTo(const UsePreviewCase& c, std::ostream* out) { *out << "UsePreview " << c.usePreview; }

class PreviewModeUsePreview : public PreviewMode, public ::testing::WithParamInterface<UsePreviewCase> {};

class PreviewModeBadId : public PreviewMode, public ::testing::WithParamInterface<const char*> {};

// An id that is no number is reported in an error box (which stays until the user closes
// it; the test ends the run itself).
TEST_P(PreviewModeBadId, IsReportedInAnErrorBox)
{
    WriteStoredPicturePackage();
    TestChildWatch children(server.Display(), area->Id());
    StartPreview(QString::fromLatin1(GetParam()));
    QByteArray errors;
    const auto boxShown = [&] {
        errors += process.readAllStandardError();
        const QImage screen = server.Screenshot();
        for (int y = 0; y < screen.height(); y += 4)
            for (int x = 0; x < screen.width(); x += 4)
                if (!kArea.contains(x, y) && !IsBlack(screen.pixel(x, y)))
                    return errors.contains("is not a valid integer value");
        return false;
    };
    EXPECT_TRUE(testfiles::WaitUntil(boxShown, 15000)) << errors.toStdString();
    EXPECT_EQ(children.PlacedChildren(), 0);  // no preview was set up
}

INSTANTIATE_TEST_SUITE_P(Ids, PreviewModeBadId, ::testing::Values("", "window", "12abc", "0x"),
                         [](const auto& info) {
                             return std::string(info.index == 0 ? "Empty" : "Index" + std::to_string(info.index));
                         });

// The area exists but is hidden when the run starts: the run sets the preview up, and its
// first look at the area ends it, so whatever it put into the area is there by its end.
TEST_P(PreviewModeUsePreview, DecidesWhetherTheAreaIsTouched)
{
    const UsePreviewCase& c = GetParam();
    WriteStoredPicturePackage(c.usePreview);
    area->Unmap();
    TestChildWatch children(server.Display(), area->Id());
    StartPreview();
    ASSERT_TRUE(EndsWithin(10000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_EQ(children.PlacedChildren() > 0, c.childExpected);
    EXPECT_FALSE(QFile::exists(PreviewTempFile()));
}

INSTANTIATE_TEST_SUITE_P(Settings, PreviewModeUsePreview,
                         ::testing::Values(UsePreviewCase{true, true}, UsePreviewCase{false, false}),
                         [](const auto& info) { return std::string(info.param.usePreview ? "On" : "Off"); });

}  // namespace
