// media_play_bench [--runs N] [--movie FILE] [--mediaplay PATH]
// Processor time of whole player processes playing the same 1920x1080 movie to its end in
// a 640x480 window on a private Xvfb screen, in one run: mediaplay with our FFmpeg player,
// mediaplay with the backend player, and ffplay. Without --movie, a ten-second H.264/AAC
// movie is made with ffmpeg beside the program. No process has a sound device; ffplay
// gets SDL's dummy sound output so that it decodes its sound as the other two do.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Measure {
    double cpuSeconds = 0;
    double wallSeconds = 0;
    int exitCode = -1;
};

double Seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

pid_t Spawn(const std::vector<std::string>& args, bool quiet)
{
    std::fflush(stdout);  // or the child prints what the parent has buffered
    const pid_t pid = fork();
    if (pid == 0) {
        if (quiet) {
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
        }
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

Measure Run(const std::vector<std::string>& args)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = Spawn(args, true);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    Measure m;
    m.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    m.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return m;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

bool FileExists(const std::string& path)
{
    struct stat st{};
    return stat(path.c_str(), &st) == 0;
}

// A free display number and an Xvfb on it; the server's pid.
pid_t StartXvfb(std::string* display)
{
    for (int n = 140; n < 200; ++n) {
        if (FileExists("/tmp/.X11-unix/X" + std::to_string(n)) || FileExists("/tmp/.X" + std::to_string(n) + "-lock"))
            continue;
        *display = ":" + std::to_string(n);
        const pid_t pid = Spawn({"Xvfb", *display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, true);
        for (int i = 0; i < 100; ++i) {
            if (FileExists("/tmp/.X11-unix/X" + std::to_string(n)))
                return pid;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    return -1;
}

std::string ProgramDir(const char* argv0)
{
    std::string path = argv0;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = 5;
    const std::string dir = ProgramDir(argv[0]);
    std::string movie;
    std::string mediaplay = dir + "/../../tools/mediaplay/mediaplay";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--runs"))
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--movie"))
            movie = argv[i + 1];
        else if (!std::strcmp(argv[i], "--mediaplay"))
            mediaplay = argv[i + 1];
    }
    if (movie.empty()) {
        movie = dir + "/movie-1080p.mp4";
        if (!FileExists(movie)) {
            std::printf("making %s\n", movie.c_str());
            const Measure made = Run({"ffmpeg", "-nostdin", "-y", "-f", "lavfi", "-i",
                                      "testsrc2=size=1920x1080:rate=25:duration=10", "-f", "lavfi", "-i",
                                      "sine=frequency=440:sample_rate=44100:duration=10", "-c:v", "libx264",
                                      "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-ac", "2",
                                      movie});
            if (made.exitCode != 0) {
                std::fprintf(stderr, "ffmpeg could not make the movie\n");
                return 1;
            }
        }
    }
    std::string display;
    const pid_t xvfb = StartXvfb(&display);
    if (xvfb < 0) {
        std::fprintf(stderr, "no Xvfb could be started\n");
        return 1;
    }
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("QT_QPA_PLATFORM");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("GST_PLUGIN_FEATURE_RANK", "jackaudiosink:NONE,openalsink:NONE", 1);

    struct Player {
        const char* name;
        std::vector<std::string> args;
        std::vector<double> cpu, wall;
        int failures = 0;
    };
    std::vector<Player> players = {
        {"mediaplay, FFmpeg player", {mediaplay, movie, "--player", "ffmpeg"}, {}, {}, 0},
        {"mediaplay, backend player", {mediaplay, movie, "--player", "backend"}, {}, {}, 0},
        {"ffplay", {"ffplay", "-autoexit", "-loglevel", "error", "-x", "640", "-y", "480", movie}, {}, {}, 0},
    };
    // Rounds interleave the players, so a busy moment of the machine falls on all of them.
    for (int r = 0; r < runs; ++r) {
        for (Player& p : players) {
            const Measure m = Run(p.args);
            if (m.exitCode != 0) {
                ++p.failures;
                continue;
            }
            p.cpu.push_back(m.cpuSeconds);
            p.wall.push_back(m.wallSeconds);
        }
    }
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);

    std::printf("%s, %d runs each, whole processes, medians\n", movie.c_str(), runs);
    std::printf("%-28s %12s %12s %9s\n", "player", "cpu s", "wall s", "failed");
    for (const Player& p : players) {
        if (p.cpu.empty())
            std::printf("%-28s %12s %12s %9d\n", p.name, "-", "-", p.failures);
        else
            std::printf("%-28s %12.2f %12.2f %9d\n", p.name, Median(p.cpu), Median(p.wall), p.failures);
    }
    return 0;
}
