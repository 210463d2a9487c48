// Time to draw one frame at 1920x1080 on one core, for the two kinds of movie the show
// plays: a bitmap movie made by ffmpeg and a vector-heavy movie written by FreeHEP.
#include "ProcessRun.h"
#include "platform/flash/SwfMovieReader.h"
#include "platform/flash/SwfPlayer.h"
#include "platform/flash/SwfRenderer.h"
#include "platform/system/HeadlessDisplay.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

QTemporaryDir* g_folder = nullptr;

bool Run(const QString& program, const QStringList& arguments)
{
    testprocess::RunOptions options;
    options.timeoutMs = 180000;
    const testprocess::ProcessResult run = testprocess::RunProgram(program, arguments, options);
    if (run.exitCode != 0)
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), run.err.constData());
    return run.exitCode == 0;
}

QString FfmpegMovie()
{
    const QString path = g_folder->filePath("testsrc.swf");
    Run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=640x480:rate=25", "-frames:v", "10",
                   "-c:v", "mjpeg", path});
    return path;
}

// 3000 small shapes, a gradient, strokes and text, written by the FreeHEP SWF writer.
QString VectorMovie()
{
    const QString jars = "/usr/share/java/freehep-graphicsio-swf.jar:/usr/share/java/freehep-graphics2d.jar:"
                         "/usr/share/java/freehep-graphicsbase.jar:/usr/share/java/freehep-graphicsio.jar:"
                         "/usr/share/java/freehep-io.jar:/usr/share/java/freehep-util.jar";
    Run("javac", {"-cp", jars, "-d", g_folder->path(), SS_SOURCE_DIR "/tests/flash/fixtures/FreeHepDrawing.java"});
    const QString path = g_folder->filePath("vector.swf");
    Run("java", {"-Djava.awt.headless=true", "-cp", jars + ":" + g_folder->path(), "FreeHepDrawing", path,
                 g_folder->filePath("vector.png"), "640", "480", "3000", "text", "1"});
    return path;
}

std::shared_ptr<const swf::Movie> Load(const QString& path)
{
    QString error;
    auto movie = swf::LoadMovie(path, &error);
    if (!movie) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return nullptr;
    }
    return std::make_shared<const swf::Movie>(std::move(*movie));
}

enum class Mode { Redraw, Play, ColdRedraw };

// Redraw: the same frame again (the renderer's shape images are warm); Play: the clock
// ticks before each frame; ColdRedraw: a fresh renderer for each frame, no cache.
void RenderFrames(benchmark::State& state, const QString& path, Mode mode)
{
    const auto movie = Load(path);
    if (!movie) {
        state.SkipWithError("movie not available");
        return;
    }
    swf::Player player(movie);
    auto renderer = std::make_unique<swf::Renderer>();
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    const QRectF target = swf::FitStage(movie->stageTwips.size().toSizeF(), QRectF(image.rect()));
    for (auto _ : state) {
        if (mode == Mode::Play)
            player.Tick();
        if (mode == Mode::ColdRedraw)
            renderer = std::make_unique<swf::Renderer>();
        image.fill(player.Background());
        QPainter painter(&image);
        renderer->Render(painter, player, target);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    // Wall time: Qt's raster engine may hand work to helper threads, so run pinned to
    // one core (taskset -c 0) for a one-core figure.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

int main(int argc, char** argv)
{
    PreferOffscreenPlatform(OffscreenWhen::NoPlatformChosen);
    QGuiApplication app(argc, argv);
    QTemporaryDir folder;
    g_folder = &folder;
    const QString ffmpeg = FfmpegMovie();
    const QString vector = VectorMovie();
    const struct {
        const char* name;
        QString path;
        Mode mode;
    } cases[] = {
        {"RenderFrame1080p/ffmpeg_mjpeg_640x480", ffmpeg, Mode::Redraw},
        {"PlayFrame1080p/ffmpeg_mjpeg_640x480", ffmpeg, Mode::Play},
        {"RenderFrame1080p/freehep_3000_shapes", vector, Mode::Redraw},
        {"ColdRenderFrame1080p/freehep_3000_shapes", vector, Mode::ColdRedraw},
    };
    for (const auto& c : cases)
        benchmark::RegisterBenchmark(c.name, [&c](benchmark::State& s) { RenderFrames(s, c.path, c.mode); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MeasureProcessCPUTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
