// Composes whole transitions of every style at 1920x1080 and prints the frames per second
// of each, then the slowest style and the median. Two picture files may be given; without
// them the pictures are drawn here. Preparation (the per-transition tables) is timed apart.
// Time is the processor time of this thread, so that other work on a shared machine does
// not count against a style; it is the cost of composing on one core.

#include "platform/picshow/FrameComposer.h"
#include "platform/picshow/TransitionStyle.h"

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <vector>

namespace {

// The processor time this thread has used, as a std::chrono clock.
struct Clock {
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<Clock>;
    static time_point now()
    {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return time_point(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
    }
};
constexpr QSize kSize(1920, 1080);
constexpr int kStep = 4;                   // percent per frame, as the show uses
constexpr double kSecondsPerStyle = 0.25;  // least measuring time per style

QImage DrawnPicture(bool second)
{
    QImage image(kSize, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, kSize.width(), kSize.height());
    gradient.setColorAt(0, second ? QColor(20, 90, 200) : QColor(240, 200, 40));
    gradient.setColorAt(1, second ? QColor(250, 120, 30) : QColor(30, 150, 60));
    painter.fillRect(image.rect(), gradient);
    QRadialGradient spot(kSize.width() / 3.0, kSize.height() / 2.0, 400);
    spot.setColorAt(0, Qt::white);
    spot.setColorAt(1, Qt::transparent);
    painter.fillRect(image.rect(), spot);
    return image;
}

QImage Picture(const char* path, bool second)
{
    if (path) {
        QImage loaded(QString::fromLocal8Bit(path));
        if (!loaded.isNull())
            return loaded.scaled(kSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        std::fprintf(stderr, "cannot read %s, drawing a picture instead\n", path);
    }
    return DrawnPicture(second);
}

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

struct Result {
    int style;
    double fps;
    double prepareMs;
};

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QImage from = Picture(argc > 2 ? argv[1] : nullptr, false);
    const QImage to = Picture(argc > 2 ? argv[2] : nullptr, true);

    std::vector<Result> results;
    for (int style = 1; style <= picshow::kTransitionStyleCount; ++style) {
        picshow::FrameComposer composer(style, from, to, false);
        const auto prepareStart = Clock::now();
        composer.Prepare();
        const double prepareMs = Seconds(Clock::now() - prepareStart) * 1000;

        QImage frame = composer.NewFrame();
        long frames = 0;
        const auto start = Clock::now();
        double elapsed = 0;
        while (elapsed < kSecondsPerStyle) {
            for (int percent = kStep; percent <= 100; percent += kStep, ++frames)
                composer.Compose(percent / 100.0f, frame);
            elapsed = Seconds(Clock::now() - start);
        }
        results.push_back({style, frames / elapsed, prepareMs});
        std::printf("style %d: %.0f fps\n", style, frames / elapsed);
        std::fflush(stdout);
    }

    std::vector<Result> byFps = results;
    std::sort(byFps.begin(), byFps.end(), [](const Result& a, const Result& b) { return a.fps < b.fps; });
    const Result& slowest = byFps.front();
    const Result& median = byFps[byFps.size() / 2];
    const auto slowestPrepare = std::max_element(
        results.begin(), results.end(), [](const Result& a, const Result& b) { return a.prepareMs < b.prepareMs; });
    std::printf("slowest: style %d (%s): %.0f fps\n", slowest.style,
                picshow::FindTransitionStyle(slowest.style)->name, slowest.fps);
    std::printf("median: %.0f fps\n", median.fps);
    std::printf("longest preparation: style %d (%s): %.1f ms\n", slowestPrepare->style,
                picshow::FindTransitionStyle(slowestPrepare->style)->name, slowestPrepare->prepareMs);
    return 0;
}
