// Entry point of every test executable: an offscreen application and private per-run
// XDG folders, so tests never touch the real desktop, temp folder or data folders.
#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
    // GStreamer's automatic sound output would load the JACK and OpenAL clients, whose
    // threads LeakSanitizer cannot scan; with no sound device they are of no use anyway.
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

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
