/*
 * Builds media files for show tests by running ffmpeg on its generated colour and sine sources,
 * and also writes a file of seeded random bytes. Every ffmpeg builder goes through Run, which puts
 * the output path last and returns it. Callers therefore get a path even when ffmpeg fails, and
 * the failure is only recorded in the running test.
 */
#include "ShowMedia.h"

#include "ProcessRun.h"
#include "TestFiles.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace showmedia {
namespace {

QString Run(const QString& path, const QStringList& arguments)
{
    // -y overwrites an existing file, -nostdin keeps ffmpeg from waiting on input, and -v error
    // limits its messages to errors.
    const auto run = testprocess::RunProgram("ffmpeg", QStringList{"-nostdin", "-v", "error", "-y"} + arguments + QStringList{path});
    if (run.exitCode != 0)
        ADD_FAILURE() << "ffmpeg failed for " << path.toStdString() << ": " << run.ErrText();
    return path;
}

QString Colour(const QString& colour, int width, int height, double rate, double seconds)
{
    return QStringLiteral("color=c=%1:size=%2x%3:rate=%4:duration=%5").arg(colour).arg(width).arg(height).arg(rate).arg(seconds);
}

QString Sine(int frequency, double seconds)
{
    return QStringLiteral("sine=frequency=%1:sample_rate=44100:duration=%2").arg(frequency).arg(seconds);
}

}  // namespace

QString MakeSwf(const QString& folder, const QString& name, const QString& colour, int width, int height, int rate,
                int frames)
{
    // The colour source lasts 60 seconds, but -frames:v stops after the given count; with no -f,
    // ffmpeg picks the container from the file's extension.
    return Run(folder + "/" + name, {"-f", "lavfi", "-i", Colour(colour, width, height, rate, 60), "-frames:v",
                                     QString::number(frames), "-c:v", "mjpeg", "-q:v", "2"});
}

QString MakeSwfWithTone(const QString& folder, const QString& name, const QString& colour, int width, int height,
                        int rate, int frames, int frequency)
{
    // The tone lasts frames divided by rate seconds, so 50 frames at 25 gives 2 seconds, as long
    // as the pictures.
    return Run(folder + "/" + name,
               {"-f", "lavfi", "-i", Colour(colour, width, height, rate, 60), "-f", "lavfi", "-i",
                Sine(frequency, double(frames) / rate), "-frames:v", QString::number(frames), "-c:v", "mjpeg", "-q:v",
                "2", "-c:a", "libmp3lame", "-f", "swf"});
}

QString MakeMovie(const QString& folder, const QString& name, const QString& colour, int width, int height,
                  double seconds)
{
    return Run(folder + "/" + name, {"-f", "lavfi", "-i", Colour(colour, width, height, 25, seconds), "-f", "lavfi",
                                     "-i", Sine(440, seconds), "-c:v", "mpeg1video", "-q:v", "4", "-c:a", "mp2",
                                     "-b:a", "128k", "-f", "mpeg"});
}

QString MakeRealClip(const QString& folder, const QString& name, const QString& colour, int width, int height,
                     double seconds)
{
    // Same shape as MakeMovie, but with RealVideo 2 video and AC-3 audio in a RealMedia container.
    return Run(folder + "/" + name, {"-f", "lavfi", "-i", Colour(colour, width, height, 25, seconds), "-f", "lavfi",
                                     "-i", Sine(330, seconds), "-c:v", "rv20", "-q:v", "4", "-c:a", "ac3", "-b:a",
                                     "96k", "-f", "rm"});
}

QString MakeTone(const QString& folder, const QString& name, int frequency, double seconds)
{
    return Run(folder + "/" + name, {"-f", "lavfi", "-i", Sine(frequency, seconds), "-c:a", "libmp3lame", "-b:a", "64k"});
}

QString MakeNoise(const QString& folder, const QString& name, int bytes)
{
    QByteArray noise(bytes, '\0');
    // A fixed seed gives the same bytes on every run, and bounded(256) yields values from 0 to
    // 255.
    QRandomGenerator generator(7);
    for (char& byte : noise)
        byte = char(generator.bounded(256));
    const QString path = folder + "/" + name;
    testfiles::WriteFile(path, noise);
    return path;
}

}  // namespace showmedia
