/*
 * Builds test inputs at run time by calling outside programs: ffmpeg writes test-pattern SWF
 * movies and matching PNG frames, and a Java program compiled against the FreeHEP jars writes a
 * vector SWF beside a Java2D PNG of the same picture. Both program paths go through small runners
 * that add a nonfatal gtest failure on a nonzero exit but still return the expected output paths,
 * so callers learn of a failure through the test result and not through the return value. The two
 * compress helpers take a stored FWS file, keep its first 8 bytes with only the signature letter
 * changed, and compress everything after them.
 */
#include "SwfFixtures.h"

#include "ProcessRun.h"

#include <QDir>
#include <QRegularExpression>
#include <QtEndian>
#include <gtest/gtest.h>
#include <lzma.h>
#include <zlib.h>

namespace swffixtures {
namespace {

// Adds quiet logging and -y so that a rerun into a folder holding an older file overwrites it
// instead of stopping at ffmpeg's prompt. A nonzero exit only records a nonfatal failure with
// ffmpeg's error text, so the test goes on and may then meet a missing or partial file.
bool RunFfmpeg(const QStringList& arguments)
{
    const auto run = testprocess::RunProgram("ffmpeg", QStringList{"-v", "error", "-y"} + arguments);
    if (run.exitCode != 0) {
        ADD_FAILURE() << "ffmpeg failed: " << run.ErrText();
        return false;
    }
    return true;
}

// Builds the lavfi test source description; for example 320, 240 and 12 give
// testsrc=size=320x240:rate=12, and the header test later reads that size and rate back out of the
// movie.
QString TestSource(int width, int height, int rate)
{
    return QStringLiteral("testsrc=size=%1x%2:rate=%3").arg(width).arg(height).arg(rate);
}

}  // namespace

// ffmpeg picks the container from the extension of `name`, and the frames are MJPEG at quality 2.
// The path is returned even when ffmpeg failed, and the failure is already recorded in the current
// test.
QString MakeFfmpegSwf(const QString& folder, const QString& name, int width, int height, int rate,
                      int frames)
{
    const QString path = folder + "/" + name;
    RunFfmpeg({"-f", "lavfi", "-i", TestSource(width, height, rate), "-frames:v", QString::number(frames),
               "-c:v", "mjpeg", "-q:v", "2", path});
    return path;
}

QString MakeFfmpegPng(const QString& folder, const QString& name, int width, int height, int rate,
                      int frame)
{
    const QString path = folder + "/" + name;
    // select=eq(n\,K) keeps only the frame with index K, counted from 0. The comma is escaped so
    // the filter graph parser does not take it as a filter separator, and -frames:v 1 then writes
    // that single frame as the PNG.
    RunFfmpeg({"-f", "lavfi", "-i", TestSource(width, height, rate), "-vf",
               QStringLiteral("select=eq(n\\,%1)").arg(frame), "-frames:v", "1", path});
    return path;
}

namespace {

// The pattern captures each whole jar name and wraps it as /usr/share/java/NAME.jar, then the
// names are joined with ':' into one classpath string that both javac and java receive.
const QString kFreeHepJars =
    QStringList{"freehep-graphicsio-swf", "freehep-graphics2d", "freehep-graphicsbase", "freehep-graphicsio",
                "freehep-io", "freehep-util"}
        .replaceInStrings(QRegularExpression("^(.*)$"), "/usr/share/java/\\1.jar")
        .join(':');

// Works like RunFfmpeg, with a 120-second timeout for the compiler and the JVM and the program
// name in the failure message.
bool RunJava(const QString& program, const QStringList& arguments)
{
    testprocess::RunOptions options;
    options.timeoutMs = 120000;
    const auto run = testprocess::RunProgram(program, arguments, options);
    if (run.exitCode != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << run.ErrText();
        return false;
    }
    return true;
}

// The drawing program, compiled once per test run.
QString CompiledDrawingFolder()
{
    // The function-local static runs the lambda once per process, so javac runs at most once
    // however many tests ask for the folder. A compile failure is recorded by RunJava in the test
    // that asked first; later tests see it as a failing java run.
    static const QString folder = [] {
        const QString out = QDir::tempPath() + "/freehep-drawing";
        QDir().mkpath(out);
        // SS_SOURCE_DIR must expand to a string literal for this adjacent-literal concatenation to
        // build the source path.
        RunJava("javac", {"-cp", kFreeHepJars, "-d", out, SS_SOURCE_DIR "/tests/flash/fixtures/FreeHepDrawing.java"});
        return out;
    }();
    return folder;
}

}  // namespace

FreeHepDrawing MakeFreeHepSwf(const QString& folder, const QString& name, int width, int height, int shapes,
                              bool text, int pngScale)
{
    // Both outputs share the stem `name` inside `folder`; the name scene, for example, gives
    // scene.swf and scene.png.
    FreeHepDrawing drawing{folder + "/" + name + ".swf", folder + "/" + name + ".png"};
    // Calling CompiledDrawingFolder here also triggers the one-time compile before java starts.
    // Headless mode lets Java2D draw the PNG without a display. The program arguments are
    // positional, and the text flag is passed as the word text or notext.
    QStringList arguments{"-Djava.awt.headless=true", "-cp", kFreeHepJars + ":" + CompiledDrawingFolder(),
                          "FreeHepDrawing", drawing.swf, drawing.png, QString::number(width),
                          QString::number(height), QString::number(shapes), text ? "text" : "notext",
                          QString::number(pngScale)};
    RunJava("java", arguments);
    return drawing;
}

QByteArray CompressZlib(const QByteArray& fws)
{
    // In CWS the signature, version and file length stay uncompressed, so only the bytes from
    // offset 8 go through zlib. The length field keeps the uncompressed file length.
    const QByteArray body = fws.mid(8);
    // compressBound gives the worst-case output size. compress2 at level 9 then lowers `size` to
    // the number of bytes it wrote, and the resize trims the buffer to that count.
    uLongf size = compressBound(static_cast<uLong>(body.size()));
    QByteArray packed(static_cast<qsizetype>(size), '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(body.constData()),
              static_cast<uLong>(body.size()), 9);
    packed.resize(static_cast<qsizetype>(size));
    QByteArray out = fws.left(8);
    // Only the first signature letter changes, so FWS becomes CWS with the version byte kept.
    out[0] = 'C';
    return out + packed;
}

QByteArray CompressLzma(const QByteArray& fws)
{
    // As with zlib, the 8-byte block stays as it is and only the body is compressed.
    const QByteArray body = fws.mid(8);
    lzma_options_lzma options;
    // Preset 6 fills the LZMA options. lzma_alone_encoder writes the .lzma format, whose 13-byte
    // header is reshaped below into the form SWF uses.
    lzma_lzma_preset(&options, 6);
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&stream, &options) != LZMA_OK) {
        ADD_FAILURE() << "lzma encoder unavailable";
        return {};
    }
    // The output buffer allows 1.5 times the body plus 1 KiB. A single lzma_code call with
    // LZMA_FINISH must end the stream within it, and total_out then gives the size that was
    // written.
    QByteArray alone(static_cast<qsizetype>(body.size() + body.size() / 2 + 1024), '\0');
    stream.next_in = reinterpret_cast<const uint8_t*>(body.constData());
    stream.avail_in = static_cast<size_t>(body.size());
    stream.next_out = reinterpret_cast<uint8_t*>(alone.data());
    stream.avail_out = static_cast<size_t>(alone.size());
    if (lzma_code(&stream, LZMA_FINISH) != LZMA_STREAM_END)
        ADD_FAILURE() << "lzma compression failed";
    alone.resize(static_cast<qsizetype>(stream.total_out));
    lzma_end(&stream);

    // .lzma header: 5 property bytes and an 8-byte size; SWF keeps only the properties,
    // after the signature block and a 4-byte compressed length.
    const QByteArray properties = alone.left(5);
    // Skips both the 5 property bytes and the 8-byte uncompressed size of the .lzma header.
    const QByteArray data = alone.mid(13);
    QByteArray out = fws.left(8);
    out[0] = 'Z';
    char length[4];
    // The ZWS length field counts only the compressed data, not the properties. With 1000
    // compressed bytes, for example, the value 1000 is stored little-endian, then the 5 property
    // bytes follow, then the data.
    qToLittleEndian<quint32>(static_cast<quint32>(data.size()), length);
    return out + QByteArray(length, 4) + properties + data;
}

}  // namespace swffixtures
