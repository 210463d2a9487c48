// Entry point of every test executable: an offscreen application and private per-run
// XDG folders, so tests never touch the real desktop, temp folder or data folders.
// Built a second time with SS_TEST_ON_XSERVER for executables whose windows must live on a
// real X server: those start a private Xvfb first and run the application on it.
#include "platform/media/MediaBackend.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

#ifdef SS_TEST_ON_XSERVER
#include "XvfbSession.h"
#endif

int main(int argc, char** argv)
{
#ifdef SS_TEST_ON_XSERVER
    // Listing the tests needs no server.
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    std::unique_ptr<testprocess::XvfbSession> server;
    if (!listing) {
        server = std::make_unique<testprocess::XvfbSession>();
        if (!server->IsRunning()) {
            fprintf(stderr, "%s\n", qPrintable(server->Error()));
            return 2;
        }
        qputenv("DISPLAY", server->Display().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("QT_XCB_GL_INTEGRATION", "none");
        qunsetenv("WAYLAND_DISPLAY");
    }
#endif
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ChooseMediaBackend();
    // GStreamer's automatic sound output would load the JACK and OpenAL clients, whose
    // threads LeakSanitizer cannot scan; with no sound device they are of no use anyway.
    // Programs the tests start inherit this.
    qputenv("GST_PLUGIN_FEATURE_RANK", "jackaudiosink:NONE,openalsink:NONE");

    QTemporaryDir home;  // removed with everything in it when the run ends
    if (!home.isValid())
        return 2;
    const QString runtimeDir = home.filePath("runtime");
    QDir().mkpath(runtimeDir);
    QFile::setPermissions(runtimeDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtimeDir.toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath("data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());
    qputenv("TMPDIR", home.filePath("tmp").toLocal8Bit());
    QDir().mkpath(home.filePath("tmp"));
    // A private home too: the desktop folder and dot files such as ~/.xscreensaver. Caches
    // stay where they were, so GStreamer's plug-in registry is not rebuilt by every program.
    if (qEnvironmentVariableIsEmpty("XDG_CACHE_HOME") && !qEnvironmentVariableIsEmpty("HOME"))
        qputenv("XDG_CACHE_HOME", qgetenv("HOME") + "/.cache");
    qputenv("HOME", home.filePath("home").toLocal8Bit());
    QDir().mkpath(home.filePath("home"));

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
