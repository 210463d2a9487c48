// Time to decode and mix a movie's soundtrack offline, per second of sound, for a long MP3
// stream written by ffmpeg's SWF writer (10 minutes, 44.1 kHz stereo, 128 kbit/s) and for
// ten event sounds of raw 22 kHz sound playing over each other.
#include "ProcessRun.h"
#include "platform/flash/SwfMovieReader.h"
#include "platform/flash/SwfSoundtrack.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtEndian>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

// Sets the length of the generated sound: 600 seconds goes into the aevalsrc duration below, which
// gives the ten minutes in the benchmark's name.
constexpr int kMp3Seconds = 600;

// Parses the movie from bytes already in memory. On failure it prints the reader's message and
// returns null, and MixSoundtrack then skips the benchmark.
std::shared_ptr<const swf::Movie> Load(const QByteArray& file)
{
    QString error;
    auto movie = swf::ReadMovie(file, &error);
    if (!movie) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return nullptr;
    }
    return std::make_shared<const swf::Movie>(std::move(*movie));
}

// Builds a stereo MP3 stream as an SWF file: 440 Hz on the left channel and 554 Hz on the right,
// at 44100 Hz and 128 kbit/s. A failed ffmpeg run is only reported, and whatever file exists is
// still read; an empty array comes back when it cannot be opened.
QByteArray Mp3Movie(const QTemporaryDir& folder)
{
    const QString path = folder.filePath("long.swf");
    testprocess::RunOptions options;
    // Allows five minutes, because ffmpeg must encode all ten minutes of sound before the
    // benchmark starts.
    options.timeoutMs = 300000;
    const auto run = testprocess::RunProgram(
        "ffmpeg",
        {"-v", "error", "-y", "-f", "lavfi", "-i",
         QStringLiteral("aevalsrc=0.3*sin(2*PI*440*t)|0.3*sin(2*PI*554*t):s=44100:d=%1").arg(kMp3Seconds), "-c:a",
         "libmp3lame", "-b:a", "128k", "-f", "swf", path},
        options);
    if (run.exitCode != 0)
        std::fprintf(stderr, "ffmpeg failed: %s\n", run.err.constData());
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Keeps only the low 16 bits, so negative samples come out in two's complement; for example, -1000
// becomes 0xFC18 and is written as the bytes 18 FC.
QByteArray Le16(int value)
{
    char bytes[2];
    qToLittleEndian<quint16>(quint16(value), bytes);
    return QByteArray(bytes, 2);
}

QByteArray Le32(quint32 value)
{
    char bytes[4];
    qToLittleEndian<quint32>(value, bytes);
    return QByteArray(bytes, 4);
}

// Builds an SWF long-form tag: the code sits in the upper ten bits, and 0x3f in the length field
// means a 32-bit length follows. For code 14 the header word is 14*64+63 = 959.
QByteArray LongTag(int code, const QByteArray& body)
{
    return Le16((code << 6) | 0x3f) + Le32(quint32(body.size())) + body;
}

// Ten raw 22 kHz mono sounds of 10 s each, all started in the first frame; 100 frames at
// 10 a second.
QByteArray EventSoundMovie()
{
    QByteArray tags;
    for (int id = 1; id <= 10; ++id) {
        QByteArray samples;
        // 220500 samples at 22050 Hz give the 10 s; each value lies in -1000..999, and id varies
        // the waveform per sound.
        for (int i = 0; i < 220500; ++i)
            samples += Le16((i * id * 7) % 2000 - 1000);
        // DefineSound (code 14): id, a format byte 0x3A (uncompressed little-endian, 22 kHz,
        // 16-bit, mono), the sample count, then 441000 sample bytes. That is far above 62 bytes,
        // hence the long form.
        tags += LongTag(14, Le16(id) + QByteArray(1, char((3 << 4) | (2 << 2) | 2)) + Le32(220500) + samples);
    }
    for (int id = 1; id <= 10; ++id)
        tags += Le16((15 << 6) | 3) + Le16(id) + QByteArray(1, '\0');
    for (int i = 0; i < 100; ++i)
        tags += Le16(1 << 6);
    tags += Le16(0);
    // Stage 1 x 1 pixel (a 5-bit rectangle of 20 twips), 10 frames a second.
    const QByteArray header = QByteArray::fromHex("28140500") + Le16(10 << 8) + Le16(100);
    const QByteArray body = header + tags;
    // Uncompressed signature and version 8; the length counts the 8 header bytes as well.
    return QByteArray("FWS\x08", 4) + Le32(quint32(body.size() + 8)) + body;
}

void MixSoundtrack(benchmark::State& state, const QByteArray& file)
{
    const auto movie = Load(file);
    if (!movie) {
        state.SkipWithError("movie not available");
        return;
    }
    std::int64_t frames = 0;
    for (auto _ : state) {
        // The callback only hands each mixed block to DoNotOptimize, so the decoding and mixing
        // still count as work while nothing is kept.
        const auto summary = swf::RenderSoundtrack(movie, 0, [](const std::int16_t* samples, int count) {
            benchmark::DoNotOptimize(samples);
            benchmark::DoNotOptimize(count);
        });
        frames += summary.frames;
    }
    // The accumulated frames over 44100 give seconds of sound, and kIsRate divides by elapsed
    // time. For example, 600 s mixed in 2 s reports 300.
    state.counters["sound_seconds_per_second"] = benchmark::Counter(double(frames) / 44100, benchmark::Counter::kIsRate);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    // Both movies are built once, before any timing; the lambdas capture them by reference, which
    // holds because they live until main returns.
    const QByteArray mp3 = Mp3Movie(folder);
    const QByteArray events = EventSoundMovie();
    // Fixed at three iterations, since each pass mixes ten minutes of sound; the event-sound case
    // lets the library choose.
    benchmark::RegisterBenchmark("Soundtrack/mp3_stream_10min_stereo", [&](benchmark::State& s) { MixSoundtrack(s, mp3); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
    benchmark::RegisterBenchmark("Soundtrack/ten_event_sounds_22k", [&](benchmark::State& s) { MixSoundtrack(s, events); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
