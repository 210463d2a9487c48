// The start-up run in this process on setup files written to disk: the question, the
// windows it opens, and the temporary files it deletes whatever the answer.
#include "MessageBoxAnswer.h"
#include "TestFiles.h"
#include "TestPackage.h"
#include "TestWait.h"
#include "common/UnitGlobe.h"
#include "setup/SetupStart.h"
#include "setup/UnitBK.h"
#include "setup/UnitMain.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

using namespace setuptest;

namespace {

// A package "Start" with every start entry; the picture is a real JPEG.
TestPackage PackageWithEveryStartEntry(bool showBackdrop)
{
    TestPackage package = TestPackage::Minimal();
    package.Set("Name", "Start").Set("Copyright", "(c) Start makers");
    package.InstallEntries = {{"Start.scr", "#!/bin/sh\n"}, {"Start.ssp", "s"}, {"Start.mda", "m"}};
    package.Set("LicenseFile", "start-license.txt")
        .Set("InfoBeforeFile", "start-before.txt")
        .Set("InfoAfterFile", "start-after.txt")
        .Set("IconFile", "start.ico")
        .Set("BackdropPicture", "start-back.jpg")
        .SetInt("HasBackdropPicture", 1)
        .SetInt("ShowBackdrop", showBackdrop ? 1 : 0)
        .SetInt("GradientStartColor", 0x000000FF)
        .SetInt("GradientEndColor", 0x00FF0000)
        .SetInt("GradientDirection", 2);
    // The picture is drawn and encoded to JPEG in memory, so the backdrop entry holds an image
    // that decodes. The 40 by 30 size is what the Yes test later reads back from the backdrop's
    // picture.
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG");
    package.StartEntries = {"licence", "before", "after", "icon", jpeg};
    return package;
}

// These are the temporary-folder names the run extracts from the package above. Each test that
// runs it checks that every one of them is gone afterwards.
const QStringList kExtractedNames = {"start-license.txt", "start-before.txt", "start-after.txt", "start.ico",
                                     "start-back.jpg"};

// Returns the first visible top-level widget of type T, or null. A window that was shown and then
// closed or hidden no longer counts, so after a run this finds nothing unless a window is still
// up.
template <typename T>
T* FindTopLevel()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<T*>(widget); found && found->isVisible())
            return found;
    }
    return nullptr;
}

}  // namespace

// A watch timer polls every 5 ms while RunSetup runs. With the answer No, neither the wizard nor
// the backdrop may ever appear, exactly one question is asked, and no extracted file or installed
// program is left behind.
TEST(SetupStart, AnsweringNoInstallsNothingAndDeletesTheExtractedFiles)
{
    const QString file = WritePackage(PackageWithEveryStartEntry(true), testfiles::MakeTempFolder() + "/setup");
    bool windowSeen = false;
    QTimer watch;
    // The flag is or-ed, so a single sighting sticks even if the window closes again before
    // RunSetup returns.
    QObject::connect(&watch, &QTimer::timeout, [&] { windowSeen |= FindTopLevel<TFormMain>() || FindTopLevel<TFormBK>(); });
    watch.start(5);
    // The answer list holds one No for the start question. Asked() afterwards holds the boxes that
    // were put up, with their title, text and icon.
    MessageBoxAnswer answer({QMessageBox::No});
    EXPECT_EQ(RunSetup(file), 0);
    ASSERT_EQ(answer.Asked().size(), 1u);
    EXPECT_EQ(answer.Asked()[0].title, "Setup");
    EXPECT_EQ(answer.Asked()[0].text, "This will to install Start. Do you wish to continue?");
    EXPECT_EQ(answer.Asked()[0].icon, QMessageBox::Question);
    EXPECT_FALSE(windowSeen);
    for (const QString& name : kExtractedNames)
        EXPECT_FALSE(QFile::exists(GetTempDir() + "/" + name)) << name.toStdString();
    EXPECT_FALSE(QFile::exists(GetSystemDir() + "/Start.scr"));
}

// A name whose entry the package does not hold is never deleted: the picture named by a
// package without a picture entry may be someone else's file.
TEST(SetupStart, OnlyExtractedFilesAreDeleted)
{
    // The package names a backdrop picture but holds only the licence start entry. That means
    // keep-back.jpg is never extracted, and the file of that name that the test writes itself must
    // survive. The extracted licence must still be deleted.
    TestPackage package = TestPackage::Minimal();
    package.Set("Name", "Keep").Set("BackdropPicture", "keep-back.jpg").Set("LicenseFile", "keep-license.txt");
    package.InstallEntries = {{"Keep.scr", "x"}};
    package.StartEntries = {"licence"};
    const QString file = WritePackage(package, testfiles::MakeTempFolder() + "/setup");
    const QString unrelated = GetTempDir() + "/keep-back.jpg";
    testfiles::WriteFile(unrelated, "not ours");
    MessageBoxAnswer answer({QMessageBox::No});
    EXPECT_EQ(RunSetup(file), 0);
    EXPECT_EQ(testfiles::ReadFile(unrelated), "not ours");
    EXPECT_FALSE(QFile::exists(GetTempDir() + "/keep-license.txt"));
    // The test removes its own file so later runs do not find it.
    QFile::remove(unrelated);
}

// Runs once without and once with ShowBackdrop. The driver timer waits for the wizard, records
// what is on screen while setup is running, and then closes the wizard so RunSetup can return.
TEST(SetupStart, AnsweringYesShowsTheBackdropAndTheWizard)
{
    for (const bool showBackdrop : {false, true}) {
        const QString file =
            WritePackage(PackageWithEveryStartEntry(showBackdrop), testfiles::MakeTempFolder() + "/setup");
        QString wizardTitle;
        bool backdropShown = false, extractedWhileRunning = false;
        QSize pictureSize;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            TFormMain* wizard = FindTopLevel<TFormMain>();
            if (!wizard)
                return;
            // The timer is stopped first so the checks run only once; closing the wizard at the
            // end is what ends the run.
            driver.stop();
            wizardTitle = wizard->windowTitle();
            // The extracted licence must still exist while the wizard is open, so deletion happens
            // only after the wizard closes.
            extractedWhileRunning = QFile::exists(GetTempDir() + "/start-license.txt");
            if (TFormBK* backdrop = FindTopLevel<TFormBK>()) {
                // The backdrop counts as shown only when it is both visible and maximised. With
                // ShowBackdrop 0 it must not pass this check.
                backdropShown = backdrop->isVisible() && (backdrop->windowState() & Qt::WindowMaximized);
                pictureSize = backdrop->Picture().size();
            }
            wizard->close();
        });
        driver.start(5);
        MessageBoxAnswer answer({QMessageBox::Yes});
        EXPECT_EQ(RunSetup(file), 0);
        EXPECT_EQ(wizardTitle, "Setup - Start") << showBackdrop;
        EXPECT_TRUE(extractedWhileRunning);
        EXPECT_EQ(backdropShown, showBackdrop);
        if (showBackdrop) {
            EXPECT_EQ(pictureSize, QSize(40, 30));
        }
        // After the run no visible backdrop is left and every extracted file is gone. Closing the
        // wizard without installing leaves no Start.scr either.
        EXPECT_EQ(FindTopLevel<TFormBK>(), nullptr);
        for (const QString& name : kExtractedNames)
            EXPECT_FALSE(QFile::exists(GetTempDir() + "/" + name)) << name.toStdString();
        EXPECT_FALSE(QFile::exists(GetSystemDir() + "/Start.scr"));
    }
}

// A backdrop picture that does not decode is reported, and the wizard still comes up.
TEST(SetupStart, UndecodableBackdropPictureIsReportedAndTheWizardStillShows)
{
    TestPackage package = PackageWithEveryStartEntry(true);
    package.StartEntries.back() = "not a JPEG at all";
    const QString file = WritePackage(package, testfiles::MakeTempFolder() + "/setup");
    bool wizardShown = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (TFormMain* wizard = FindTopLevel<TFormMain>()) {
            wizardShown = true;
            wizard->close();
        }
    });
    driver.start(5);
    // Two answers are given: Yes to the start question, then Ok to the error box. The second box
    // must be critical and name the picture file.
    MessageBoxAnswer answer({QMessageBox::Yes, QMessageBox::Ok});
    EXPECT_EQ(RunSetup(file), 0);
    EXPECT_TRUE(wizardShown);
    ASSERT_EQ(answer.Asked().size(), 2u);
    EXPECT_EQ(answer.Asked()[1].icon, QMessageBox::Critical);
    EXPECT_TRUE(answer.Asked()[1].text.contains("start-back.jpg")) << answer.Asked()[1].text.toStdString();
}

// An install entry whose name climbs out with "../" makes RunSetup return 1 after exactly one
// critical box naming that entry. No start file exists afterwards, which shows the check ran
// before extraction.
TEST(SetupStart, HostilePackageIsReportedBeforeAnythingIsWritten)
{
    TestPackage package = PackageWithEveryStartEntry(true);
    package.InstallEntries.push_back({"../../escape", "x"});
    const QString file = WritePackage(package, testfiles::MakeTempFolder() + "/setup");
    MessageBoxAnswer answer({QMessageBox::Ok});
    EXPECT_EQ(RunSetup(file), 1);
    ASSERT_EQ(answer.Asked().size(), 1u);
    EXPECT_EQ(answer.Asked()[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(answer.Asked()[0].text.contains("install entry \"../../escape\"")) << answer.Asked()[0].text.toStdString();
    for (const QString& name : kExtractedNames)
        EXPECT_FALSE(QFile::exists(GetTempDir() + "/" + name)) << name.toStdString();
}

// A plain file with no package appended ends with 0 and asks nothing; the empty answer list is
// never used.
TEST(SetupStart, FileWithoutPackageEndsSilently)
{
    const QString file = testfiles::MakeTempFolder() + "/plain";
    testfiles::WriteFile(file, "just a program, no package at all");
    MessageBoxAnswer answer({});
    EXPECT_EQ(RunSetup(file), 0);
    EXPECT_TRUE(answer.Asked().empty());
}
