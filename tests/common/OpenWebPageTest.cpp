// The default browser is reached through the desktop's opener; a stand-in opener on
// PATH records what it was asked to open.
#include "TestFiles.h"
#include "TestWait.h"
#include "common/UnitGlobe.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(OpenWebPage, HandsTheAddressToTheDesktopsOpener)
{
    const QString folder = testfiles::MakeTempFolder();
    const QString record = folder + "/opened.txt";
    testfiles::WriteFile(folder + "/xdg-open", QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n").arg(record).toUtf8());
    QFile::setPermissions(folder + "/xdg-open", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", folder.toLocal8Bit() + ":" + oldPath);

    OpenWebPage("http://127.0.0.1:8123/about?x=1");

    const bool opened = testfiles::WaitUntil([&] { return !testfiles::ReadFile(record).isEmpty(); }, 10000);
    qputenv("PATH", oldPath);
    ASSERT_TRUE(opened);
    EXPECT_EQ(testfiles::ReadFile(record), "http://127.0.0.1:8123/about?x=1");
}

}  // namespace
