// The ScreenSaver program running its show on a real X server: pictures in order and on time
// (seen in screenshots), the X screen saver suspended while it runs and active again after, a
// key or SIGTERM ending it, and a show hosted inside a window this test creates.

#include "ProcessRun.h"
#include "TestFiles.h"
#include "TestWait.h"
#include "XvfbSession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/scrnsaver.h>
#include <X11/keysym.h>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace {

const QRgb Red = qRgb(255, 0, 0), Green = qRgb(0, 255, 0), Blue = qRgb(0, 0, 255), Black = qRgb(0, 0, 0);

bool Near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 24 && std::abs(qGreen(a) - qGreen(b)) <= 24 &&
           std::abs(qBlue(a) - qBlue(b)) <= 24;
}

// A connection of the test's own to its X server, for the screen saver and fake input.
class XConnection {
public:
    XConnection() : m_display(XOpenDisplay(qgetenv("DISPLAY").constData())) {}
    ~XConnection()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    Display* operator*() const { return m_display; }

    // The server's screen saver: on after `seconds` of idleness, blanking.
    void SetScreenSaverTimeout(int seconds)
    {
        XSetScreenSaver(m_display, seconds, 0, DontPreferBlanking, AllowExposures);
        XSync(m_display, False);
    }
    bool IsScreenSaverActive()
    {
        XScreenSaverInfo* info = XScreenSaverAllocInfo();
        XScreenSaverQueryInfo(m_display, DefaultRootWindow(m_display), info);
        const bool on = info->state == ScreenSaverOn;
        XFree(info);
        return on;
    }
    void PressKey(KeySym key)
    {
        const KeyCode code = XKeysymToKeycode(m_display, key);
        XTestFakeKeyEvent(m_display, code, True, 0);
        XTestFakeKeyEvent(m_display, code, False, 0);
        XSync(m_display, False);
    }

private:
    Display* m_display;
};

class ShowProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        Folder = testfiles::MakeTempFolder();
        DisplayName = qEnvironmentVariable("DISPLAY");
    }

    // A package of three stored solid-colour pictures, one second each, no transitions, black
    // background; and a link named after it to the program.
    QString MakePackage(const QString& extraSettings = {})
    {
        QString items;
        const QRgb colours[] = {Red, Green, Blue};
        for (int i = 0; i < 3; ++i) {
            QImage picture(64, 48, QImage::Format_RGB32);
            picture.fill(colours[i]);
            const QString path = QStringLiteral("%1/colour%2.jpg").arg(Folder).arg(i);
            EXPECT_TRUE(picture.save(path, "JPEG", 100));
            items += QStringLiteral("%1{\"File\": \"%2\"}").arg(i ? "," : "", path);
        }
        const QString manifest = QStringLiteral(
            "{\"Name\": \"Colours\", \"Title\": \"Colours\", \"ImageInterval\": 1, \"ImageEnlargeFit\": true,"
            " \"BackgroundMode\": 0, \"BackgroundColor\": 0, \"CaptionLocation\": 0 %1,"
            " \"MediaItems\": [%2]}").arg(extraSettings, items);
        testfiles::WriteFile(Folder + "/Colours.json", manifest.toUtf8());
        const auto build = testprocess::RunProgram(testfiles::BuiltProgram("tools/sspack/sspack"),
                                                   {"build", Folder + "/Colours.json", Folder});
        EXPECT_EQ(build.exitCode, 0) << build.ErrText();
        const QString link = Folder + "/Colours";
        QFile::link(testfiles::BuiltProgram("saver/ScreenSaver"), link);
        return link;
    }

    void Start(const QString& program, const QStringList& arguments,
               QProcessEnvironment environment = QProcessEnvironment::systemEnvironment())
    {
        environment.insert("QT_QPA_PLATFORM", "xcb");
        Show.setProcessEnvironment(environment);
        Show.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        Show.start(program, arguments);
        ASSERT_TRUE(Show.waitForStarted());
    }

    QRgb ScreenAt(QPoint point) const
    {
        const QImage screen = testprocess::GrabScreen(DisplayName);
        return screen.isNull() ? Black : screen.pixel(point);
    }

    bool Ends(int timeoutMs = 10000)
    {
        return testfiles::WaitUntil([&] { return Show.state() == QProcess::NotRunning; }, timeoutMs);
    }

    void TearDown() override
    {
        if (Show.state() != QProcess::NotRunning) {
            Show.kill();
            Show.waitForFinished();
        }
    }

    QString Folder, DisplayName;
    QProcess Show;
};

}  // namespace

// Red, green, blue, red: in list order, each on screen about its second, the screen saver
// suspended throughout, and a key ends the program with the screen saver active again.
TEST_F(ShowProgram, PicturesInOrderThenAKeyEndsIt)
{
    XConnection x;
    ASSERT_TRUE(*x);
    x.SetScreenSaverTimeout(1);
    Start(MakePackage(), {"/s"});

    // A change is seen at some screenshot; it happened after the screenshot before it.
    struct Seen {
        QRgb colour;
        qint64 atMs;
        qint64 previousLookMs;
    };
    std::vector<Seen> seen;
    QElapsedTimer clock;
    clock.start();
    qint64 previousLookMs = 0;
    const QPoint centre(400, 300);
    ASSERT_TRUE(testfiles::WaitUntil(
        [&] {
            const QRgb now = ScreenAt(centre);
            const qint64 lookMs = clock.elapsed();
            for (const QRgb colour : {Red, Green, Blue})
                if (Near(now, colour) && (seen.empty() || !Near(seen.back().colour, colour)))
                    seen.push_back({colour, lookMs, previousLookMs});
            previousLookMs = lookMs;
            return seen.size() >= 4;
        },
        20000));
    EXPECT_TRUE(Near(seen[0].colour, Red));
    EXPECT_TRUE(Near(seen[1].colour, Green));
    EXPECT_TRUE(Near(seen[2].colour, Blue));
    EXPECT_TRUE(Near(seen[3].colour, Red));
    for (int i = 1; i < 4; ++i)
        // The longest the predecessor can have stood: from just after the look before it
        // appeared to the look that saw its successor.
        EXPECT_GE(seen[i].atMs - seen[i - 1].previousLookMs, 900) << "picture " << i << " replaced its predecessor too early";

    // More than a second without input, and the server's screen saver has not come on.
    EXPECT_FALSE(x.IsScreenSaverActive());

    x.PressKey(XK_a);
    ASSERT_TRUE(Ends());
    EXPECT_EQ(Show.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Show.exitCode(), 0);
    EXPECT_TRUE(testfiles::WaitUntil([&] { return x.IsScreenSaverActive(); }, 6000))
        << "the screen saver works again after the show";
    x.SetScreenSaverTimeout(0);
}

// With keys disabled, a letter does not end the show but Escape does.
TEST_F(ShowProgram, EscapeEndsTheShowWhenKeysAreDisabled)
{
    XConnection x;
    Start(MakePackage(", \"DisableKeyPress\": true"), {"/s"});
    ASSERT_TRUE(testfiles::WaitUntil([&] { return Near(ScreenAt({400, 300}), Red); }, 10000));
    x.PressKey(XK_a);
    // The show goes on: the next picture still comes.
    EXPECT_TRUE(testfiles::WaitUntil([&] { return Near(ScreenAt({400, 300}), Green); }, 10000));
    EXPECT_EQ(Show.state(), QProcess::Running);
    x.PressKey(XK_Escape);
    ASSERT_TRUE(Ends());
    EXPECT_EQ(Show.exitCode(), 0);
}

// SIGTERM ends the show cleanly, as a screen-saver daemon stops its savers.
TEST_F(ShowProgram, TerminationSignalEndsTheShow)
{
    Start(MakePackage(), {"/z"});
    ASSERT_TRUE(testfiles::WaitUntil([&] { return Near(ScreenAt({400, 300}), Red); }, 10000));
    ::kill(pid_t(Show.processId()), SIGTERM);
    ASSERT_TRUE(Ends());
    EXPECT_EQ(Show.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Show.exitCode(), 0);
}

// Hosted in a window of another program (here: this test), from the daemon's variable or the
// settings program's argument: the show draws inside it only, and ends when it goes away.
TEST_F(ShowProgram, HostedInAnotherProgramsWindow)
{
    const QString program = MakePackage();
    for (const bool byArgument : {false, true}) {
        QWidget host;
        host.setWindowFlag(Qt::FramelessWindowHint);
        host.setStyleSheet("background: #ffffff");
        host.setAutoFillBackground(true);
        host.setGeometry(100, 100, 320, 240);
        host.show();
        ASSERT_TRUE(testfiles::WaitUntil([&] { return ScreenAt({260, 220}) == qRgb(255, 255, 255); }));
        const QString id = QStringLiteral("0x%1").arg(host.winId(), 0, 16);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (byArgument)
            Start(program, {"/s", "--window-id", id}, environment);
        else {
            environment.insert("XSCREENSAVER_WINDOW", id);
            Start(program, {"/s"}, environment);
        }
        ASSERT_TRUE(testfiles::WaitUntil([&] { return Near(ScreenAt({260, 220}), Red); }, 10000)) << byArgument;
        EXPECT_EQ(ScreenAt({50, 50}), Black) << "nothing outside the host window";
        EXPECT_EQ(ScreenAt({600, 500}), Black) << "nothing outside the host window";
        host.hide();
        ASSERT_TRUE(Ends()) << "the show ends with its host window";
        EXPECT_EQ(Show.exitCode(), 0);
    }
}

// On a screen that scales by 2 the frame is composed in device pixels: a picture of one-pixel
// columns shows one-pixel columns, not doubled ones.
TEST_F(ShowProgram, ScaledScreenShowsPicturesInDevicePixels)
{
    QImage columns(100, 50, QImage::Format_RGB32);
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 50; ++y)
            columns.setPixel(x, y, x % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    const QString picture = Folder + "/columns.bmp";
    ASSERT_TRUE(columns.save(picture));
    const QString manifest = QStringLiteral(
        "{\"Name\": \"Columns\", \"ImageInterval\": 60, \"BackgroundMode\": 0, \"BackgroundColor\": 16711680,"
        " \"MediaItems\": [{\"External\": \"%1\"}]}").arg(picture);
    testfiles::WriteFile(Folder + "/Columns.json", manifest.toUtf8());
    const auto build = testprocess::RunProgram(testfiles::BuiltProgram("tools/sspack/sspack"),
                                               {"build", Folder + "/Columns.json", Folder});
    ASSERT_EQ(build.exitCode, 0) << build.ErrText();
    QFile::link(testfiles::BuiltProgram("saver/ScreenSaver"), Folder + "/Columns");

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_SCALE_FACTOR", "2");
    Start(Folder + "/Columns", {"/s"}, environment);
    // The 800x600 screen is 400x300 window pixels; the picture's 100 device columns sit in the
    // middle from x 350, over the blue background.
    ASSERT_TRUE(testfiles::WaitUntil([&] { return ScreenAt({350, 300}) == qRgb(255, 255, 255); }, 10000));
    const QImage screen = testprocess::GrabScreen(DisplayName);
    for (int x = 350; x < 450; ++x)
        EXPECT_EQ(screen.pixel(x, 300), x % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255)) << x;
    EXPECT_EQ(screen.pixel(349, 300), qRgb(0, 0, 255));
    EXPECT_EQ(screen.pixel(450, 300), qRgb(0, 0, 255));
    EXPECT_EQ(screen.pixel(5, 5), qRgb(0, 0, 255)) << "the window covers the whole screen";
}

namespace {

// A folder every user can read, for a run as another user; removed at the end.
struct SharedFolder {
    QString Path;
    SharedFolder()
    {
        // Not in this run's private temp folder, which other users cannot enter.
        QByteArray pattern = "/tmp/ss-xscreensaver-XXXXXX";
        if (::mkdtemp(pattern.data())) {
            Path = QString::fromLocal8Bit(pattern);
            QFile::setPermissions(Path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                            QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        }
    }
    ~SharedFolder()
    {
        if (!Path.isEmpty())
            QDir(Path).removeRecursively();
    }
};

// The process ids whose command line starts with `program`.
QList<qint64> ProcessesOf(const QString& program)
{
    QList<qint64> found;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile cmdline("/proc/" + entry + "/cmdline");
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().startsWith(QFile::encodeName(program) + '\0'))
            found << pid;
    }
    return found;
}

}  // namespace

// The real XScreenSaver daemon (it refuses to run as root, so a root run switches to the user
// nobody) runs the show in its own window when it blanks, and stops it with SIGTERM when it
// unblanks. Skipped where the daemon is not installed or no unprivileged user can be taken.
TEST_F(ShowProgram, RunByTheXScreenSaverDaemon)
{
    const QString daemon = QStandardPaths::findExecutable("xscreensaver");
    const QString command = QStandardPaths::findExecutable("xscreensaver-command");
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    const bool root = ::geteuid() == 0;
    if (daemon.isEmpty() || command.isEmpty() || (root && setpriv.isEmpty()))
        GTEST_SKIP() << "xscreensaver (and, as root, setpriv) is needed";

    SharedFolder shared;
    ASSERT_FALSE(shared.Path.isEmpty());
    Folder = shared.Path;
    const QString program = MakePackage();
    const QString home = Folder + "/home";
    QDir().mkpath(home + "/.cache/gstreamer-1.0");
    testfiles::WriteFile(home + "/.xscreensaver",
                         QStringLiteral("mode: one\nselected: 0\nlock: False\nfade: False\nunfade: False\n"
                                        "splash: False\ntimeout: 0:30:00\nprograms: \"Colours\" %1 /s \\n\n")
                             .arg(program)
                             .toUtf8());
    // The media stack's plugin registry of this user, so the saver need not build one first.
    const QString registry = QDir::homePath() + "/.cache/gstreamer-1.0/registry.x86_64.bin";
    if (QFile::exists(registry))
        QFile::copy(registry, home + "/.cache/gstreamer-1.0/registry.x86_64.bin");
    if (root) {
        ASSERT_EQ(testprocess::RunProgram("chown", {"-R", "nobody:nogroup", Folder}).exitCode, 0);
    }

    // The daemon's command lines, as the unprivileged user when this test runs as root.
    QStringList environment = {"HOME=" + home, "DISPLAY=" + DisplayName, "PATH=/usr/bin:/bin",
                               "QT_QPA_PLATFORM=xcb", "QT_XCB_GL_INTEGRATION=none"};
    // A sanitized build keeps its sanitizer settings.
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
        if (qEnvironmentVariableIsSet(name))
            environment << QString::fromLatin1(name) + "=" + qEnvironmentVariable(name);
    const auto asUser = [&](const QString& program, const QStringList& arguments) {
        const QStringList line = QStringList{"-i"} + environment + QStringList{program} + arguments;
        if (!root)
            return std::make_pair(QStringLiteral("/usr/bin/env"), line);
        return std::make_pair(setpriv, QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups", "env"} + line);
    };
    QProcess daemonProcess;
    const auto [daemonProgram, daemonArguments] = asUser(daemon, {"-no-splash"});
    daemonProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    daemonProcess.start(daemonProgram, daemonArguments);
    ASSERT_TRUE(daemonProcess.waitForStarted());
    const auto tell = [&](const QString& what) {
        const auto [p, a] = asUser(command, {what});
        return testprocess::RunProgram(p, a).exitCode == 0;
    };
    EXPECT_TRUE(testfiles::WaitUntil([&] { return tell("-activate"); }, 15000)) << "the daemon takes commands";

    // The show appears inside the daemon's window.
    EXPECT_TRUE(testfiles::WaitUntil(
        [&] {
            const QRgb centre = ScreenAt({400, 300});
            return Near(centre, Red) || Near(centre, Green) || Near(centre, Blue);
        },
        90000))
        << "the show did not appear";
    const QList<qint64> savers = ProcessesOf(program);
    EXPECT_EQ(savers.size(), 1) << program.toStdString();

    // Unblanking stops it.
    EXPECT_TRUE(tell("-deactivate"));
    EXPECT_TRUE(testfiles::WaitUntil([&] { return ProcessesOf(program).isEmpty(); }, 15000))
        << "the show did not end with SIGTERM";

    daemonProcess.terminate();
    if (!daemonProcess.waitForFinished(5000)) {
        daemonProcess.kill();
        daemonProcess.waitForFinished();
    }
}
