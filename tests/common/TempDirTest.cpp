#include "TestFiles.h"
#include "common/UnitGlobe.h"
#include "platform/system/PrivateTempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs a test body with XDG_RUNTIME_DIR and TMPDIR set as given, restoring them after.
class Environment {
public:
    Environment(const QByteArray& runtime, const QByteArray& tmp)
        : m_runtime(qgetenv("XDG_RUNTIME_DIR")), m_tmp(qgetenv("TMPDIR"))
    {
        runtime.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", runtime);
        qputenv("TMPDIR", tmp);
    }
    ~Environment()
    {
        qputenv("XDG_RUNTIME_DIR", m_runtime);
        qputenv("TMPDIR", m_tmp);
    }

private:
    QByteArray m_runtime, m_tmp;
};

mode_t ModeOf(const QString& path)
{
    struct stat info {};
    lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode;
}

TEST(TempDir, IsTheRuntimeFolderWithoutATrailingSeparator)
{
    const QString runtime = testfiles::MakeTempFolder();
    chmod(QFile::encodeName(runtime).constData(), 0700);
    Environment env((runtime + "/").toLocal8Bit(), testfiles::MakeTempFolder().toLocal8Bit());
    EXPECT_EQ(GetTempDir(), runtime);
}

TEST(TempDir, MakesAPrivateFolderWhenThereIsNoRuntimeFolder)
{
    const QString tmp = testfiles::MakeTempFolder();
    Environment env(QByteArray(), tmp.toLocal8Bit());
    const QString expected = QStringLiteral("%1/screensaver-%2").arg(tmp).arg(geteuid());
    EXPECT_EQ(GetTempDir(), expected);
    EXPECT_EQ(ModeOf(expected) & 0777, 0700u);
    EXPECT_EQ(GetTempDir(), expected);  // the second call finds it again
}

TEST(TempDir, RefusesALinkOrAFolderOwnedBySomeoneElse)
{
    const QString tmp = testfiles::MakeTempFolder();
    const QString named = QStringLiteral("%1/screensaver-%2").arg(tmp).arg(geteuid());
    const QString elsewhere = testfiles::MakeTempFolder();
    ASSERT_EQ(symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(named).constData()), 0);
    {
        Environment env(QByteArray("relative/runtime"), tmp.toLocal8Bit());
        const QString chosen = GetTempDir();
        EXPECT_NE(chosen, named);
        EXPECT_TRUE(chosen.startsWith(named + "-")) << chosen.toStdString();
        EXPECT_TRUE(S_ISDIR(ModeOf(chosen)));
        EXPECT_EQ(ModeOf(chosen) & 0777, 0700u);
    }
    if (geteuid() == 0) {  // only root can give a folder away to test the owner check
        QFile::remove(named);
        ASSERT_TRUE(QDir().mkdir(named));
        ASSERT_EQ(chown(QFile::encodeName(named).constData(), 12345, 12345), 0);
        Environment env(QByteArray(), tmp.toLocal8Bit());
        EXPECT_NE(GetTempDir(), named);
        const QString runtimeOfOther = testfiles::MakeTempFolder();
        ASSERT_EQ(chown(QFile::encodeName(runtimeOfOther).constData(), 12345, 12345), 0);
        Environment env2(runtimeOfOther.toLocal8Bit(), tmp.toLocal8Bit());
        EXPECT_NE(GetTempDir(), runtimeOfOther);
    }
}

TEST(SystemDir, IsCreatedUnderTheDataHome)
{
    const QString dir = GetSystemDir();
    EXPECT_TRUE(dir.endsWith("/screensavers"));
    EXPECT_TRUE(dir.startsWith(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"))));
    EXPECT_TRUE(QFileInfo(dir).isDir());
}

}  // namespace
