// Processor time of the show's media items, as whole processes on a private 1920x1080 X
// server (Xvfb):
//  1. the ScreenSaver program playing a 1920x1080 movie full screen, against ffplay showing
//     the same movie in a borderless 1920x1080 window on the same server, alternating in the
//     same run (goal: at most 1.5 times ffplay's);
//  2. the ScreenSaver program playing a 550x400 Flash movie at its frame rate (reported).
// Each run measures the processor time (user + system, all threads) the process uses over a
// window of playback that starts once it is under way, read from /proc.
//   media_bench [WORKDIR] [RUNS]

#include "ProcessRun.h"
#include "XvfbSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWarmUpMs = 2000;
constexpr int kWindowMs = 6000;

void RunOrDie(const QString& program, const QStringList& arguments)
{
    testprocess::RunOptions options;
    options.timeoutMs = 300000;
    const auto run = testprocess::RunProgram(program, arguments, options);
    if (run.exitCode != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), run.ErrText().c_str());
        std::exit(1);
    }
}

// User + system processor time of a running process, all its threads, in milliseconds.
double ProcessorMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // Fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();  // utime, stime
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// Starts the program, lets it warm up, and returns the processor time it uses over the window.
double MeasureWindow(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        std::fprintf(stderr, "%s did not start\n", qPrintable(program));
        std::exit(1);
    }
    QThread::msleep(kWarmUpMs);
    const double start = ProcessorMs(process.processId());
    QThread::msleep(kWindowMs);
    const double end = ProcessorMs(process.processId());
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
    if (start < 0 || end < 0) {
        std::fprintf(stderr, "%s ended during the measurement\n", qPrintable(program));
        std::exit(1);
    }
    return end - start;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A package of one item with the given settings, and the link to the program named after it.
QString MakePackage(const QString& folder, const QString& name, const QString& file, const QString& settings)
{
    const QString manifest = QStringLiteral("{\"Name\": \"%1\", \"Title\": \"%1\", \"BackgroundMode\": 0, "
                                            "\"CaptionLocation\": 0, %2, \"MediaItems\": [{\"File\": \"%3\"}]}")
                                 .arg(name, settings, file);
    QFile json(folder + "/" + name + ".json");
    json.open(QIODevice::WriteOnly | QIODevice::Truncate);
    json.write(manifest.toUtf8());
    json.close();
    RunOrDie(SSPACK_PROGRAM, {"build", json.fileName(), folder});
    const QString link = folder + "/" + name;
    QFile::remove(link);
    QFile::link(SCREENSAVER_PROGRAM, link);
    return link;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath() + "/media-bench";
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    QDir().mkpath(folder);

    // Twelve seconds, so that neither player reaches the end inside the window.
    const QString movie = folder + "/movie1080.mov";
    if (!QFile::exists(movie))
        RunOrDie("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25:duration=12",
                            "-c:v", "libx264", "-preset", "fast", "-pix_fmt", "yuv420p", "-an", "-f", "mov", movie});
    const QString flash = folder + "/flash550.swf";
    if (!QFile::exists(flash))
        RunOrDie("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=550x400:rate=24", "-frames:v",
                            "288", "-c:v", "mjpeg", "-q:v", "3", flash});

    const QString moviePackage = MakePackage(folder, "MovieBench", movie, "\"MovieDisplaySize\": 6, \"MovieMute\": true");
    const QString flashPackage = MakePackage(folder, "FlashBench", flash, "\"FlashDisplaySize\": 0");

    testprocess::XvfbSession server(QSize(1920, 1080));
    if (!server.IsRunning()) {
        std::fprintf(stderr, "Xvfb: %s\n", qPrintable(server.Error()));
        return 1;
    }
    QProcessEnvironment environment = server.Environment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("SDL_AUDIODRIVER", "dummy");

    std::vector<double> show, ffplay, flashTimes;
    for (int run = 0; run < runs; ++run) {
        show.push_back(MeasureWindow(moviePackage, {"/s"}, environment));
        ffplay.push_back(MeasureWindow("ffplay", {"-v", "error", "-noborder", "-left", "0", "-top", "0", "-x", "1920",
                                                  "-y", "1080", "-an", "-loop", "0", movie},
                                       environment));
        flashTimes.push_back(MeasureWindow(flashPackage, {"/s"}, environment));
        std::fprintf(stderr, "run %d: show %.0f ms, ffplay %.0f ms, flash %.0f ms\n", run + 1, show.back(),
                     ffplay.back(), flashTimes.back());
    }
    const double seconds = kWindowMs / 1000.0;
    std::printf("1920x1080 movie, processor time over %.0f s of playback (whole process, median of %d):\n", seconds,
                runs);
    std::printf("  show   %.0f ms (%.0f ms a second)\n", Median(show), Median(show) / seconds);
    std::printf("  ffplay %.0f ms (%.0f ms a second)\n", Median(ffplay), Median(ffplay) / seconds);
    std::printf("  ratio  %.2f (goal: at most 1.5)\n", Median(show) / Median(ffplay));
    std::printf("550x400 Flash movie at 24 frames a second: %.0f ms over %.0f s (%.0f ms a second)\n",
                Median(flashTimes), seconds, Median(flashTimes) / seconds);
    return 0;
}
