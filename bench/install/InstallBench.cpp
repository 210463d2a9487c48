// The install step on a package with a 200 MB media archive, beside `cp` of the same archive
// into the same folder, in one run; and the time the step spends in its pauses between blocks
// (1 ms and the processing of pending events after every 16384 bytes).
//   install_bench [WORK_FOLDER]
#include "setup/InstallActions.h"
#include "setup/InstallData.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <cstdio>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

// The spawned cp inherits this environment, including the HOME and XDG folders that main sets.
extern char** environ;

namespace {

// 200 << 20 is 209715200 bytes; it still fits in the qint32 size field that MakeFiles writes.
constexpr qint64 kArchiveBytes = qint64(200) << 20;
constexpr int kRuns = 5;

// Takes the upper middle for an even count; with kRuns = 5 it is the third of five sorted values.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void WriteInt32(QFile& file, qint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    file.write(bytes, 4);
}

// Bytes that no file system or disk compresses away.
QByteArray NoiseBlock(std::mt19937_64& random)
{
    // One MiB, filled eight bytes at a time; the size is a multiple of 8, so every byte gets
    // written.
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i + 8 <= block.size(); i += 8) {
        const quint64 value = random();
        memcpy(block.data() + i, &value, 8);
    }
    return block;
}

// The media archive alone, and a package that installs it with a small program and settings
// file: the install entries followed by the end marker and a trailer.
bool MakeFiles(const QString& archivePath, const QString& packagePath)
{
    QFile archive(archivePath), package(packagePath);
    if (!archive.open(QIODevice::WriteOnly) || !package.open(QIODevice::WriteOnly))
        return false;
    // A fixed seed makes every program run write the same package bytes.
    std::mt19937_64 random(17);
    // Each entry is written as a 32-bit name length, the name, a 32-bit size and then the data.
    auto entry = [&](const QByteArray& name, qint64 size, QFile* copy) {
        WriteInt32(package, qint32(name.size()));
        package.write(name);
        WriteInt32(package, qint32(size));
        for (qint64 written = 0; written < size;) {
            // Every pass draws a full fresh MiB and trims it to what is left. The 4096-byte entry
            // still uses up one MiB of the random stream.
            const QByteArray block = NoiseBlock(random).left(size - written);
            package.write(block);
            // The archive gets exactly the bytes of the Bench.mda entry, so cp copies the same
            // data that the install step writes.
            if (copy)
                copy->write(block);
            written += block.size();
        }
    };
    entry("Bench.scr", 1 << 20, nullptr);
    entry("Bench.ssp", 4096, nullptr);
    entry("Bench.mda", kArchiveBytes, &archive);
    WriteInt32(package, -1);
    WriteInt32(package, 0);
    WriteInt32(package, qint32(0xFFEEFFEE));
    // Only the flush results are checked; the files close when they go out of scope.
    return archive.flush() && package.flush();
}

void Cp(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from), target = QFile::encodeName(to);
    char* argv[] = {const_cast<char*>("cp"), const_cast<char*>(source.constData()), const_cast<char*>(target.constData()),
                    nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "cp", nullptr, nullptr, argv, environ) == 0)
        waitpid(pid, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is built, so that no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir temporary;
    const QString work = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    QDir().mkpath(work);
    // Home, data and runtime folders all point into the work folder, so the install writes nowhere
    // else.
    qputenv("HOME", QFile::encodeName(work + "/home"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(work + "/data"));
    QDir().mkpath(work + "/runtime");
    // Owner-only permissions, which Qt expects of a runtime folder.
    QFile::setPermissions(work + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(work + "/runtime"));
    QApplication app(argc, argv);

    const QString archive = work + "/Bench.mda", packagePath = work + "/setup.bin";
    if (!MakeFiles(archive, packagePath)) {
        std::fprintf(stderr, "cannot write into %s\n", qPrintable(work));
        return 1;
    }
    TInstallData data;
    data.Name = "Bench";
    TInstallPlace place;
    place.SystemFolder = work + "/data/screensavers";
    place.TempFolder = work;

    std::vector<double> installMs, pauseMs, restMs, cpMs;
    // kRuns+1 passes run, and the first one is dropped, so each vector ends up with kRuns values.
    for (int run = 0; run <= kRuns; ++run) {  // run 0 warms the page cache
        // Emptied before every pass, so each install writes its files anew.
        QDir(place.SystemFolder).removeRecursively();
        QFile package(packagePath);
        package.open(QIODevice::ReadOnly);
        QElapsedTimer timer;
        timer.start();
        const TInstallReport report = RunInstallStep(data, package, place, nullptr);
        const double total = double(timer.nsecsElapsed()) / 1e6;
        if (!report.Ok) {
            std::fprintf(stderr, "install failed: %s\n", qPrintable(report.Error));
            return 1;
        }
        // Removed before the copy, so cp always creates a new file rather than overwriting the
        // previous one.
        QFile::remove(place.SystemFolder + "/copy.mda");
        timer.restart();
        Cp(archive, place.SystemFolder + "/copy.mda");
        const double cp = double(timer.nsecsElapsed()) / 1e6;
        if (run == 0)
            continue;
        const double pauses = double(report.PauseNanoseconds) / 1e6;
        installMs.push_back(total);
        pauseMs.push_back(pauses);
        // The time outside the pauses is what the final ratio compares with cp.
        restMs.push_back(total - pauses);
        cpMs.push_back(cp);
    }
    QDir(place.SystemFolder).removeRecursively();

    const double rest = Median(restMs), cp = Median(cpMs);
    std::printf("install of a package with a %lld MB archive, median of %d runs:\n", kArchiveBytes >> 20, kRuns);
    std::printf("  install step        %9.1f ms\n", Median(installMs));
    std::printf("  pauses after blocks %9.1f ms (%lld blocks of 16384 bytes)\n", Median(pauseMs),
                (kArchiveBytes + (1 << 20) + 4096 + 16383) / 16384);
    std::printf("  step without pauses %9.1f ms\n", rest);
    std::printf("  cp of the archive   %9.1f ms\n", cp);
    std::printf("  without pauses / cp %9.2fx (goal 1.5x)\n", rest / cp);
    return 0;
}
