// The uninstall record in the key store, and the removal of a running program's own file.
#include "TestFiles.h"
#include "TestWait.h"
#include "common/UninstallRecord.h"
#include "common/UnitGlobe.h"
#include "platform/system/KeyStore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// For each name the record holds exactly three values, with DisplayIcon the .scr path in the
// system folder, and removing it succeeds only the first time.
TEST(UninstallRecord, IsWrittenAndRemovedByProductName)
{
    for (const QString& name : {QString("Night Sky"), QString("Joe's \"Sky\""), QString("plain")}) {
        const QString program = GetSystemDir() + "/" + name + ".scr";
        ASSERT_TRUE(WriteUninstallRecord(name));
        const std::optional<TKeyValues> record = ReadKeyValues("Uninstall/" + name);
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->value("DisplayName"), name);
        EXPECT_EQ(record->value("DisplayIcon"), program);
        EXPECT_EQ(record->size(), 3);

        // The uninstall string is a command line that starts the uninstall of this program.
        const QString command = record->value("UninstallString");
        EXPECT_TRUE(command.endsWith(" u")) << command.toStdString();
        QProcess shell;
        // printf prints each word the shell makes of the command on its own line, so the expected
        // output shows the path, spaces and quotes included, staying one word followed by u.
        shell.start("/bin/sh", {"-c", "printf '%s\\n' " + command});
        ASSERT_TRUE(shell.waitForFinished(10000));
        EXPECT_EQ(QString::fromUtf8(shell.readAllStandardOutput()), program + "\nu\n");

        EXPECT_TRUE(RemoveUninstallRecord(name));
        EXPECT_FALSE(ReadKeyValues("Uninstall/" + name).has_value());
        EXPECT_FALSE(RemoveUninstallRecord(name));
    }
    // Once the last record is gone, the key store folder itself is removed.
    EXPECT_FALSE(QDir(KeyStoreFolder()).exists());  // nothing left behind
}

TEST(UninstallRecord, ASecondWriteReplacesTheValues)
{
    // A record that already holds other values is overwritten, with DisplayName changing from old
    // to the name.
    ASSERT_TRUE(WriteKeyValues("Uninstall/Night", {{"DisplayName", "old"}, {"InstallDate", "kept"}}));
    ASSERT_TRUE(WriteUninstallRecord("Night"));
    EXPECT_EQ(ReadKeyValues("Uninstall/Night")->value("DisplayName"), "Night");
    EXPECT_TRUE(RemoveUninstallRecord("Night"));
}

TEST(SelfDelete, RemovesTheFileOfARunningProgram)
{
    const QString program = testfiles::MakeTempFolder() + "/Night Sky.exe";
    // A copy of /bin/sleep, running for 30 seconds, is the running program whose file gets
    // deleted.
    ASSERT_TRUE(QFile::copy("/bin/sleep", program));
    QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
    QProcess running;
    running.start(program, {"30"});
    ASSERT_TRUE(running.waitForStarted());

    EXPECT_TRUE(SelfDelete(program));
    EXPECT_FALSE(QFile::exists(program));
    // The file is gone while the process keeps running; a second call fails because nothing is
    // left to delete.
    EXPECT_EQ(running.state(), QProcess::Running);
    running.kill();
    running.waitForFinished();
    EXPECT_FALSE(SelfDelete(program));
}

}  // namespace
