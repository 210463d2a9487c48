// How fast a preview run ends once its area goes, and how fast a second preview run ends
// while one is running: whole processes of the built engine on a private X server.
//
//   build/bench/preview/preview_end_bench [runs]
#include "../../tests/package/HandBuiltFile.h"
#include "../../tests/playback/TwoColourPicture.h"
#include "ProcessRun.h"
#include "TestFiles.h"
#include "TestXWindow.h"
#include "XvfbSession.h"
#include "saver/package/UnitScreenSaverFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

// Sorts a copy and takes the element at size/2, so an even count gives the upper of the two middle
// values: {3,1,4,2} gives 3. An empty list gives 0.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Each step stops at its first failure and returns false. The settings file is closed before the
// package reopens it, so its bytes are on disk. The preview is then marked as the whole JPEG from
// offset 0 of the archive.
bool WriteStoredPreviewPackage(const QString& folder)
{
    const QByteArray jpeg = testpictures::MakeRedGreenPicture(folder + "/made.jpg", 640, 360);
    const QString settings = folder + "/Bench.ssp";
    QFile file(settings);
    if (jpeg.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(BuildSampleFile(0x10005, {}, {})) < 0)
        return false;
    file.close();
    TMulitFile package;
    if (!package.OpenFile(settings, true))
        return false;
    package.UsePreview = true;
    package.PreviewOffset = 0;
    package.PreviewSize = jpeg.size();
    QFile archive(folder + "/Bench.mda");
    // The archive holds only the JPEG bytes, matching offset 0 and the size recorded above. A
    // short write counts as failure.
    return package.Rewrite() && archive.open(QIODevice::WriteOnly) && archive.write(jpeg) == jpeg.size();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // At least one run, since min_element and max_element below need an element. A non-numeric
    // argument gives 0 and so becomes 1.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    QTemporaryDir folder;
    const QString program = folder.filePath("Bench.scr");
    if (!folder.isValid() || !WriteStoredPreviewPackage(folder.path()) ||
        symlink(QFile::encodeName(testfiles::BuiltProgram("saver/ScreenSaver")).constData(),
                QFile::encodeName(program).constData()) != 0) {
        std::fprintf(stderr, "cannot prepare the package\n");
        return 1;
    }
    testprocess::XvfbSession server(QSize(640, 480));
    if (!server.IsRunning()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.Error()));
        return 1;
    }
    // The area is blue so the screenshot test below can tell when the preview has painted over it.
    // The small white window is the target of the second preview run.
    TestXWindow area(server.Display(), QRect(100, 100, 320, 240), 0x0000ff);
    TestXWindow other(server.Display(), QRect(0, 0, 50, 50), 0xffffff);

    std::vector<double> endMs, secondMs;
    for (int run = 0; run < runs; ++run) {
        // The previous run unmapped the area to end its preview, so each run maps it again.
        area.Map();
        TestChildWatch children(server.Display(), area.Id());
        QProcess preview;
        preview.setProcessEnvironment(server.Environment());
        preview.start(program, {"/p", QString::number(area.Id())});
        QElapsedTimer waiting;
        waiting.start();
        // Both waits share one 20-second budget from the same timer, so a run that never shows its
        // picture still moves on.
        while (children.PlacedChildren() == 0 && waiting.elapsed() < 20000)
            QThread::msleep(5);
        // Wait until the picture is on the screen, so the run is fully set up.
        while (qBlue(server.Screenshot().pixel(260, 220)) > 128 && waiting.elapsed() < 20000)
            QThread::msleep(5);

        testprocess::RunOptions options;
        options.environment = server.Environment();
        QElapsedTimer second;
        second.start();
        // The second run is started and waited for to completion while the first preview is still
        // up, so this measures its whole life.
        testprocess::RunProgram(program, {"/p", QString::number(other.Id())}, options);
        secondMs.push_back(second.nsecsElapsed() / 1e6);

        QElapsedTimer ending;
        ending.start();
        // Ending is timed from the unmap to the process exit. A preview that never ends records
        // about 20000 ms instead of stopping the benchmark.
        area.Unmap();
        preview.waitForFinished(20000);
        endMs.push_back(ending.nsecsElapsed() / 1e6);
    }
    std::printf("preview ends after its area is hidden: median %.1f ms of %d (min %.1f, max %.1f)\n",
                Median(endMs), runs, *std::min_element(endMs.begin(), endMs.end()),
                *std::max_element(endMs.begin(), endMs.end()));
    std::printf("second preview run, start to end: median %.1f ms of %d (min %.1f, max %.1f)\n",
                Median(secondMs), runs, *std::min_element(secondMs.begin(), secondMs.end()),
                *std::max_element(secondMs.begin(), secondMs.end()));
    return 0;
}
