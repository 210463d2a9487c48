// Times the picture loader on large JPEGs against vipsthumbnail and djpeg in the same run.
//   graphics_bench [WORKDIR] [RUNS]
// Every case runs RUNS times (default 9), alternating with its yardstick, and reports the
// minimum and the median in milliseconds.

#include "ProcessRun.h"
#include "common/UnitGlobe.h"
#include "platform/graphics/JpegDecoder.h"
#include "platform/graphics/PictureLoader.h"
#include "platform/graphics/Resampler.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Min and Median need at least one sample, which main guarantees by keeping runs at one or more.
// With an even count, Median takes the upper middle: with four samples it returns the third
// smallest.
struct TTimes {
    std::vector<double> Milliseconds;
    double Min() const { return *std::min_element(Milliseconds.begin(), Milliseconds.end()); }
    double Median() const
    {
        std::vector<double> sorted = Milliseconds;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

double TimeOnce(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    // Converts nanoseconds to milliseconds, keeping the fraction.
    return double(timer.nsecsElapsed()) / 1e6;
}

// Runs a program to its end; aborts the benchmark when it fails.
void RunProgram(const QString& program, const QStringList& arguments)
{
    testprocess::RunOptions options;
    options.timeoutMs = 120000;
    const testprocess::ProcessResult run = testprocess::RunProgram(program, arguments, options);
    if (run.exitCode != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), run.err.constData());
        // Ends the whole process, so a failing helper or yardstick stops every later case too.
        std::exit(1);
    }
}

// Runs two cases in turn, A B A B ..., after one warm-up run of each.
std::pair<TTimes, TTimes> Alternate(int runs, const std::function<void()>& a, const std::function<void()>& b)
{
    // The warm-up runs are untimed, so the first timed A does not pay alone for a cold page cache.
    a();
    b();
    TTimes ta, tb;
    for (int i = 0; i < runs; ++i) {
        ta.Milliseconds.push_back(TimeOnce(a));
        tb.Milliseconds.push_back(TimeOnce(b));
    }
    return {ta, tb};
}

void Report(const char* label, const TTimes& times, double megapixels = 0)
{
    std::printf("  %-58s min %8.1f ms  median %8.1f ms", label, times.Min(), times.Median());
    if (megapixels > 0) {
        // Divides megapixels by the median in seconds; for example, 2.0736 MP decoded in a 10 ms
        // median gives 207.4 MP/s.
        std::printf("  (%6.1f MP/s at the median)", megapixels / (times.Median() / 1000));
    }
    std::printf("\n");
}

// Returns a target-size callback: for each picture size it gives the size of FitRect's rectangle
// inside box.
TTargetSize FitInto(QSize box)
{
    return [box](QSize picture) {
        return FitRect(picture.width(), picture.height(), box.width(), box.height()).ToQRect().size();
    };
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    const QString work = args.size() > 1 ? args[1] : QDir::tempPath() + "/graphics-bench";
    // A runs count of zero, a negative one or an unparsable one is raised to one, so TTimes never
    // holds an empty list.
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 9;
    // Runs the preparation script with the work folder before anything in that folder is read;
    // every later path points into it.
    RunProgram(QStringLiteral(BENCH_PICTURE_SCRIPT), {work});
    const QString thumbnail = work + "/thumbnail.v";  // vips' own format: the cheapest to write
    std::printf("picture loader benchmark, %d runs each, %d threads\n", runs, QThread::idealThreadCount());

    for (const char* name : {"photo24-grain.jpg", "photo24-smooth.jpg"}) {
        const QString photo = work + "/" + name;
        std::printf("\n%s (6000x4000) fitted into 1920x1080:\n", name);
        const auto [ours, vips] = Alternate(
            runs, [&] { RunProgram(QStringLiteral(PICLOAD_PROGRAM), {photo, "--fit", "1920x1080"}); },
            [&] { RunProgram("vipsthumbnail", {photo, "-s", "1920x1080", "-o", thumbnail}); });
        Report("picload --fit 1920x1080 (whole process)", ours);
        Report("vipsthumbnail -s 1920x1080 (whole process)", vips);
        // The in-process load is neither warmed up nor alternated with a yardstick, and a failed
        // load ends the process.
        TTimes inProcess;
        for (int i = 0; i < runs; ++i) {
            inProcess.Milliseconds.push_back(TimeOnce([&] {
                if (!LoadPicture(photo, FitInto(QSize(1920, 1080)))) std::exit(1);
            }));
        }
        Report("LoadPicture with FitRect target (in process)", inProcess);
    }

    const QString hd = work + "/hd.jpg";
    QFile file(hd);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    std::printf("\nhd.jpg (1920x1080, %lld bytes) decoded at full size:\n", qint64(bytes.size()));
    // A 1920x1080 picture is 2.0736 megapixels, the figure behind the MP/s column.
    const double megapixels = 1920.0 * 1080.0 / 1e6;
    const auto [decode, djpeg] = Alternate(
        runs, [&] { if (!DecodeJpeg(bytes)) std::exit(1); },
        [&] { RunProgram("djpeg", {"-outfile", "/dev/null", hd}); });
    Report("DecodeJpeg (in process, from memory)", decode, megapixels);
    Report("djpeg -outfile /dev/null (whole process)", djpeg, megapixels);

    // The callback asks for 3840x2160 whatever the source size is, so that the resampler gets a 4K
    // input. This decode is done once and is not timed.
    const QImage large = DecodeJpeg(bytes, [](QSize) { return QSize(3840, 2160); }).Image;
    TTimes resample;
    for (int i = 0; i < runs; ++i) {
        resample.Milliseconds.push_back(TimeOnce([&] { ResamplePicture(large, QSize(1920, 1080)); }));
    }
    std::printf("\nresampler alone:\n");
    Report("ResamplePicture 3840x2160 -> 1920x1080", resample, 3840.0 * 2160.0 / 1e6);
    return 0;
}
