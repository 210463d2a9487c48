// Loading a settings file of 100 000 items and extracting a 256 MiB range to a file and
// to memory, each beside the time `cat` takes to merely read the same bytes, in one run.
//   package_bench [WORK_FOLDER]
#include "saver/package/UnitScreenSaverFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kItems = 100000;
constexpr qint64 kRange = qint64(256) << 20;
constexpr int kRuns = 9;

// Wall-clock and processor time (user + system, of this process and its finished
// children) in milliseconds. The machine may be shared: processor time is the steadier
// figure, wall time the one a user feels.
struct Timing {
    double wallMedian, cpuMinimum, cpuMedian;
};

double ProcessorMilliseconds()
{
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(self.ru_utime) + ms(self.ru_stime) + ms(children.ru_utime) + ms(children.ru_stime);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

Timing Measure(const std::function<void()>& work)
{
    work();  // warm-up: page cache and allocator
    std::vector<double> wall, cpu;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = ProcessorMilliseconds();
        work();
        cpu.push_back(ProcessorMilliseconds() - cpuStart);
        wall.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return {Median(wall), *std::min_element(cpu.begin(), cpu.end()), Median(cpu)};
}

// `cat FILE > /dev/null`, as its own process.
void Cat(const QString& path)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const QByteArray file = QFile::encodeName(path);
    char* argv[] = {const_cast<char*>("cat"), const_cast<char*>(file.constData()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "cat", &actions, nullptr, argv, environ) == 0)
        waitpid(pid, nullptr, 0);
    posix_spawn_file_actions_destroy(&actions);
}

void MakeSettingsFile(const QString& path)
{
    TPackageFields package;
    for (int i = 0; i < kItems; ++i) {
        TItemRecord& item = package.MediaItems.Add();
        item.Kind = ItemKindPicture;
        item.Caption = "Picture number " + QByteArray::number(i);
        item.FileName = "picture" + QByteArray::number(i) + ".jpg";
        item.FileType = ".jpg";
        item.Offset = i * 1000;
        item.Size = 1000;
        item.Width = 1920;
        item.Height = 1080;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(SerializeSettings(package)) <= 0)
        std::abort();
}

void MakeArchive(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(i * 31);
    for (qint64 written = 0; written < kRange + (1 << 20); written += block.size())
        file.write(block);
}

void Report(const char* what, Timing ours, Timing cat, double goal)
{
    std::printf("%-27s cpu min %7.1f median %7.1f, wall median %7.1f ms | cat: cpu min %6.1f median %6.1f, "
                "wall median %6.1f ms | cpu ratio %.2f, wall ratio %.2f (goal %.1f)\n",
                what, ours.cpuMinimum, ours.cpuMedian, ours.wallMedian, cat.cpuMinimum, cat.cpuMedian, cat.wallMedian,
                ours.cpuMedian / cat.cpuMedian, ours.wallMedian / cat.wallMedian, goal);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    const QString settings = folder + "/Bench.ssp";
    const QString archive = folder + "/Bench.mda";
    const QString target = folder + "/extracted.bin";
    MakeSettingsFile(settings);
    MakeArchive(archive);
    std::printf("settings file: %lld bytes, %d items; archive range: %lld bytes\n",
                QFileInfo(settings).size(), kItems, kRange);

    // Freeing the loaded package is not part of loading it.
    std::vector<std::unique_ptr<TMulitFile>> loaded;
    const Timing load = Measure([&] {
        auto package = std::make_unique<TMulitFile>();
        if (!package->OpenFile(settings, false) || package->MediaItems.Count() != kItems)
            std::abort();
        loaded.push_back(std::move(package));
    });
    loaded.clear();
    Report("load 100000 items", load, Measure([&] { Cat(settings); }), 3.0);

    // The range starts 1 MiB in, as an item deep inside an archive would.
    const Timing catArchive = Measure([&] { Cat(archive); });
    const Timing toFile = Measure([&] {
        if (TScreenSaverFile::ExtractToFile(archive, target, 1 << 20, kRange).isEmpty())
            std::abort();
    });
    Report("extract 256 MiB to a file", toFile, catArchive, 1.5);
    QBuffer buffer;
    const Timing toMemory = Measure([&] {
        if (!TScreenSaverFile::ExtractToStream(archive, buffer, 1 << 20, kRange))
            std::abort();
    });
    Report("extract 256 MiB to memory", toMemory, catArchive, 1.5);
    QFile::remove(target);
    return 0;
}
