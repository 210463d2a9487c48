// The ScreenSaver program run as a process, started through a link named after a package
// in a folder whose name holds dots, as an installed saver would be.
#include "../package/HandBuiltFile.h"
#include "ProcessRun.h"
#include "TestFiles.h"
#include "common/UnitGlobe.h"
#include "platform/system/LockFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

class SaverProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = testfiles::MakeTempFolder() + "/my.savers";
        QDir().mkpath(folder);
        // The dots in the folder and link names check that only the last extension is swapped: the
        // tests expect Night.Sky.ssp and Night.Sky.log beside the link.
        program = folder + "/Night.Sky.scr";
        // The program is started through this link so that it takes its package name from the
        // link, not from the built binary.
        ASSERT_EQ(symlink(QFile::encodeName(testfiles::BuiltProgram("saver/ScreenSaver")).constData(),
                          QFile::encodeName(program).constData()),
                  0);
    }

    // Runs the program with arguments; returns its exit code (-1 when it did not end).
    int Run(const QStringList& arguments, QByteArray* errors = nullptr,
            const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        testprocess::RunOptions options;
        options.environment = environment;
        options.timeoutMs = 20000;
        const auto run = testprocess::RunProgram(program, arguments, options);
        // The buffer is overwritten on each call, so a reused one holds only the latest run's
        // error output.
        if (errors)
            *errors = run.err;
        return run.exitCode;
    }

    QString folder;
    QString program;
};

TEST_F(SaverProgram, EndsAtOnceForAnUnknownLetterAfterOpeningItsPackage)
{
    testfiles::WriteFile(folder + "/Night.Sky.ssp", BuildSampleFile(0x10005, {}, {}));
    // Unknown switch letters, and a bare slash, still open the package first and then end with
    // exit code 0.
    EXPECT_EQ(Run({"/x"}), 0);
    EXPECT_EQ(Run({"/"}), 0);
}

TEST_F(SaverProgram, EndsWhenItsSettingsFileIsMissingOrDamaged)
{
    QByteArray errors;
    EXPECT_EQ(Run({"/s"}, &errors), 1);
    EXPECT_TRUE(errors.contains("Night.Sky.ssp")) << errors.constData();
    // Keeping only the first 100 bytes leaves a package that exists but is damaged, which gives a
    // different message from the missing file.
    testfiles::WriteFile(folder + "/Night.Sky.ssp", BuildSampleFile(0x10005, {}, {}).left(100));
    EXPECT_EQ(Run({"/s"}, &errors), 1);
    EXPECT_TRUE(errors.contains("settings file: ")) << errors.constData();
}

TEST_F(SaverProgram, ASecondPreviewEndsSilently)
{
    testfiles::WriteFile(folder + "/Night.Sky.ssp", BuildSampleFile(0x10005, {}, {}));
    // Holding the preview lock in the temp folder makes the program see a preview already running.
    ExclusiveLockFile running(GetTempDir() + "/ScreenSaver Preview Lock");
    ASSERT_TRUE(running.TryLock());
    QByteArray errors;
    // The id would give an integer error if parsed, so its absence shows the run ends before
    // reading it.
    EXPECT_EQ(Run({"/p", "not-a-window"}, &errors), 0);  // the id is not even read
    EXPECT_FALSE(errors.contains("not a valid integer")) << errors.constData();
}

TEST_F(SaverProgram, RunsWithoutAnyMediaPlugIns)
{
    testfiles::WriteFile(folder + "/Night.Sky.ssp", BuildSampleFile(0x10005, {}, {}));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString empty = testfiles::MakeTempFolder();
    // Pointing the GStreamer plugin paths and registry at an empty folder leaves no media plugins
    // to load.
    environment.insert("GST_PLUGIN_SYSTEM_PATH_1_0", empty);
    environment.insert("GST_PLUGIN_PATH_1_0", empty);
    environment.insert("GST_REGISTRY_1_0", empty + "/registry.bin");
    QByteArray errors;
    EXPECT_EQ(Run({"/x"}, &errors, environment), 0) << errors.constData();
}

TEST_F(SaverProgram, UninstallDoesNotNeedThePackage)
{
    QByteArray errors;
    // The error names the log and not the package, showing uninstall never opens the package.
    EXPECT_EQ(Run({"/u", "--silent"}, &errors), 1);  // no install log: nothing to do
    EXPECT_TRUE(errors.contains("Night.Sky.log")) << errors.constData();
    EXPECT_FALSE(errors.contains("Night.Sky.ssp")) << errors.constData();
    // The log lists the link's path, so uninstall removes that link.
    testfiles::WriteFile(folder + "/Night.Sky.log", QFile::encodeName(program) + "\n");
    EXPECT_EQ(Run({"/u", "--silent"}, &errors), 0) << errors.constData();
    EXPECT_FALSE(QFileInfo::exists(program));
}

}  // namespace
