// The show's picture work, measured:
//  1. the whole preparation of the next frame for a 24-megapixel JPEG (decode at scale, fit,
//     compose into a 1920x1080 frame over the background), as a whole process, beside
//     vipsthumbnail fitting the same file into 1920x1080, alternating in the same run;
//  2. the peak resident memory of the ScreenSaver program showing ten such pictures on a
//     private 1920x1080 X server.
//   show_bench [WORKDIR] [RUNS]
//   show_bench --compose FILE     (one preparation, used by case 1)

#include "saver/package/ItemList.h"
#include "saver/show/PicturePreparation.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct TTimes {
    std::vector<double> Milliseconds;
    double Median() const
    {
        std::vector<double> sorted = Milliseconds;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
    double Min() const { return *std::min_element(Milliseconds.begin(), Milliseconds.end()); }
};

void RunOrDie(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment = {})
{
    QProcess process;
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
        std::exit(1);
    }
}

double TimeOnce(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// One preparation of a frame, as the show does it for an external picture file.
int Compose(const QString& file)
{
    TPictureJob job;
    job.Background = QImage(1920, 1080, QImage::Format_RGB32);
    job.Background.fill(Qt::darkBlue);
    job.Item.Kind = ItemKindPicture;
    job.Item.Offset = OffsetExternalFile;
    job.Item.FileName = QFile::encodeName(file);
    job.EnlargeFit = true;
    const TPreparedPicture prepared = PreparePicture(job);
    if (!prepared) {
        std::fprintf(stderr, "%s\n", qPrintable(prepared.Error));
        return 1;
    }
    return prepared.Frame.size() == QSize(1920, 1080) ? 0 : 1;
}

// Peak resident memory in kB of a running process (VmHWM).
long PeakResidentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

void MeasureShowMemory(const QString& work, const QStringList& photos)
{
    // Ten stored pictures, one second each, no transitions.
    QString items;
    for (int i = 0; i < 10; ++i)
        items += QStringLiteral("%1{\"File\": \"%2\", \"Caption\": \"%3\"}").arg(i ? "," : "").arg(photos[i % 2]).arg(i);
    const QString manifest = QStringLiteral("{\"Name\": \"Bench\", \"ImageInterval\": 1, \"ImageEnlargeFit\": true,"
                                            " \"BackgroundMode\": 1, \"CaptionLocation\": 5, \"MediaItems\": [%1]}")
                                 .arg(items);
    QFile json(work + "/Bench.json");
    json.open(QIODevice::WriteOnly);
    json.write(manifest.toUtf8());
    json.close();
    RunOrDie(QStringLiteral(SSPACK_PROGRAM), {"build", json.fileName(), work});
    QFile::remove(work + "/Bench");
    QFile::link(QStringLiteral(SCREENSAVER_PROGRAM), work + "/Bench");

    QProcess xvfb;
    xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"});
    if (!xvfb.waitForReadyRead(15000)) {
        std::fprintf(stderr, "Xvfb did not start\n");
        std::exit(1);
    }
    const QString display = ":" + QString::fromLatin1(xvfb.readAllStandardOutput()).trimmed();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", display);
    environment.insert("QT_QPA_PLATFORM", "xcb");
    QProcess show;
    show.setProcessEnvironment(environment);
    show.start(work + "/Bench", {"/s"});
    show.waitForStarted();
    // Ten pictures: each about its second plus its preparation; watch the peak meanwhile.
    QElapsedTimer clock;
    clock.start();
    long peak = 0;
    while (clock.elapsed() < 16000 && show.state() == QProcess::Running) {
        peak = std::max(peak, PeakResidentKb(show.processId()));
        QThread::msleep(100);
    }
    peak = std::max(peak, PeakResidentKb(show.processId()));
    ::kill(pid_t(show.processId()), SIGTERM);
    show.waitForFinished(10000);
    xvfb.terminate();
    xvfb.waitForFinished();
    std::printf("\nScreenSaver showing ten 24-megapixel stored JPEGs fitted to 1920x1080 (16 s):\n");
    std::printf("  peak resident memory (VmHWM, whole process)   %8.1f MB\n", double(peak) / 1024.0);
}

}  // namespace

int main(int argc, char* argv[])
{
    // A JPEG frame needs no application object: none is made, as the show's own start-up is
    // not what is measured here.
    if (argc == 3 && std::string(argv[1]) == "--compose")
        return Compose(QString::fromLocal8Bit(argv[2]));
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    const QString work = args.size() > 1 ? args[1] : QDir::tempPath() + "/show-bench";
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 9;
    QDir().mkpath(work);
    RunOrDie(QStringLiteral(BENCH_PICTURE_SCRIPT), {work});
    const QString self = QCoreApplication::applicationFilePath();
    const QString thumbnail = work + "/thumbnail.v";
    std::printf("show benchmark, %d runs each, %d threads\n", runs, QThread::idealThreadCount());

    const QStringList photos = {work + "/photo24-grain.jpg", work + "/photo24-smooth.jpg"};
    for (const QString& photo : photos) {
        std::printf("\n%s (6000x4000) into a 1920x1080 frame:\n", qPrintable(QFileInfo(photo).fileName()));
        RunOrDie(self, {"--compose", photo});
        RunOrDie("vipsthumbnail", {photo, "-s", "1920x1080", "-o", thumbnail});
        TTimes ours, vips;
        for (int i = 0; i < runs; ++i) {
            ours.Milliseconds.push_back(TimeOnce([&] { RunOrDie(self, {"--compose", photo}); }));
            vips.Milliseconds.push_back(
                TimeOnce([&] { RunOrDie("vipsthumbnail", {photo, "-s", "1920x1080", "-o", thumbnail}); }));
        }
        std::printf("  frame preparation (whole process)   min %7.1f ms  median %7.1f ms\n", ours.Min(), ours.Median());
        std::printf("  vipsthumbnail (whole process)       min %7.1f ms  median %7.1f ms\n", vips.Min(), vips.Median());
        std::printf("  ratio of the medians                %.2f (goal at most 0.6)\n", ours.Median() / vips.Median());
    }
    MeasureShowMemory(work, photos);
    return 0;
}
