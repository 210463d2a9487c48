/*
 * Checks where GetTempDir puts its private folder: screensaver inside XDG_RUNTIME_DIR when that is
 * an absolute, existing folder of ours and not a link, otherwise screensaver-<euid> inside TMPDIR.
 * An existing name that is a link, a file or another user's folder gives a fresh folder beside it,
 * named with that name plus a dash, and the chosen folder is left at mode 0700. Each test sets
 * both variables through Environment and reads modes with lstat, so links are seen as links.
 * GetSystemDir is checked under XDG_DATA_HOME.
 */
#include "TestFiles.h"
#include "common/UnitGlobe.h"
#include "platform/system/PrivateTempDir.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs a test body with XDG_RUNTIME_DIR and TMPDIR set as given, restoring them after.
class Environment {
public:
    // A null runtime value unsets the variable while an empty one sets it empty, which keeps the
    // unset and empty cases below apart.
    Environment(const QByteArray& runtime, const QByteArray& tmp)
        : m_runtime(qgetenv("XDG_RUNTIME_DIR")), m_tmp(qgetenv("TMPDIR"))
    {
        runtime.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", runtime);
        qputenv("TMPDIR", tmp);
    }
    ~Environment()
    {
        // Restored in the destructor, so the variables revert when the test's scope ends, even
        // after an ASSERT returns early.
        qputenv("XDG_RUNTIME_DIR", m_runtime);
        qputenv("TMPDIR", m_tmp);
    }

private:
    QByteArray m_runtime, m_tmp;
};

mode_t ModeOf(const QString& path)
{
    struct stat info {};
    // lstat, not stat, so a link reports its own type rather than its target's.
    lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode;
}

QByteArray Encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// A fresh runtime folder of ours, closed to others as a session's runtime folder is.
QString MakeRuntimeFolder()
{
    const QString runtime = testfiles::MakeTempFolder();
    chmod(Encoded(runtime).constData(), 0700);
    return runtime;
}

TEST(TempDir, IsAPrivateFolderOfItsOwnInsideTheRuntimeFolder)
{
    const QString runtime = MakeRuntimeFolder();
    // The trailing slash is given on purpose: the result still joins with a single slash.
    Environment env((runtime + "/").toLocal8Bit(), testfiles::MakeTempFolder().toLocal8Bit());
    const QString expected = runtime + "/screensaver";
    EXPECT_EQ(GetTempDir(), expected);
    EXPECT_TRUE(S_ISDIR(ModeOf(expected)));
    // Masking with 0777 keeps the permission bits and drops the file-type bits.
    EXPECT_EQ(ModeOf(expected) & 0777, 0700u);
    EXPECT_EQ(GetTempDir(), expected);  // the second call finds it again
}

TEST(TempDir, AnUntrustedNameInTheRuntimeFolderGivesAFreshFolderBesideIt)
{
    const struct {
        const char* name;
        std::function<void(const QString& named)> make;
    } cases[] = {
        {"a link to another folder",
         [](const QString& named) {
             ASSERT_EQ(symlink(Encoded(testfiles::MakeTempFolder()).constData(), Encoded(named).constData()), 0);
         }},
        {"a file", [](const QString& named) { testfiles::WriteFile(named, "not a folder"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString runtime = MakeRuntimeFolder();
        const QString named = runtime + "/screensaver";
        c.make(named);
        Environment env(runtime.toLocal8Bit(), testfiles::MakeTempFolder().toLocal8Bit());
        const QString chosen = GetTempDir();
        // Only the prefix is checked: the name plus a dash, whatever follows.
        EXPECT_TRUE(chosen.startsWith(named + "-")) << chosen.toStdString();
        EXPECT_TRUE(S_ISDIR(ModeOf(chosen)));
        EXPECT_EQ(ModeOf(chosen) & 0777, 0700u);
    }
}

TEST(TempDir, AnOwnFolderOpenToOthersIsClosed)
{
    const QString runtime = MakeRuntimeFolder();
    ASSERT_EQ(mkdir(Encoded(runtime + "/screensaver").constData(), 0755), 0);
    // mkdir's mode is cut by the umask, so chmod makes sure the folder really is 0755 before
    // GetTempDir must close it.
    chmod(Encoded(runtime + "/screensaver").constData(), 0755);
    Environment env(runtime.toLocal8Bit(), testfiles::MakeTempFolder().toLocal8Bit());
    // An existing folder of ours is reused at the same path, with its mode tightened to 0700.
    EXPECT_EQ(GetTempDir(), runtime + "/screensaver");
    EXPECT_EQ(ModeOf(runtime + "/screensaver") & 0777, 0700u);
}

TEST(TempDir, MakesAPrivateFolderWhenThereIsNoUsableRuntimeFolder)
{
    const struct {
        const char* name;
        std::function<QByteArray()> runtime;
    } cases[] = {
        {"unset", [] { return QByteArray(); }},
        {"empty", [] { return QByteArray(""); }},
        {"relative", [] { return QByteArray("relative/runtime"); }},
        {"missing", [] { return Encoded(testfiles::MakeTempFolder() + "/gone"); }},
        {"a link to a folder of ours",
         [] {
             // Even a link to a private runtime folder of ours is refused as the runtime folder.
             const QString link = testfiles::MakeTempFolder() + "/runtime";
             symlink(Encoded(MakeRuntimeFolder()).constData(), Encoded(link).constData());
             return Encoded(link);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString tmp = testfiles::MakeTempFolder();
        Environment env(c.runtime(), tmp.toLocal8Bit());
        // For TMPDIR /tmp/t and euid 1000 this is /tmp/t/screensaver-1000.
        const QString expected = QStringLiteral("%1/screensaver-%2").arg(tmp).arg(geteuid());
        EXPECT_EQ(GetTempDir(), expected);
        EXPECT_EQ(ModeOf(expected) & 0777, 0700u);
        EXPECT_EQ(GetTempDir(), expected);  // the second call finds it again
    }
}

TEST(TempDir, RefusesALinkInTheSystemTempFolder)
{
    const QString tmp = testfiles::MakeTempFolder();
    const QString named = QStringLiteral("%1/screensaver-%2").arg(tmp).arg(geteuid());
    const QString elsewhere = testfiles::MakeTempFolder();
    ASSERT_EQ(symlink(Encoded(elsewhere).constData(), Encoded(named).constData()), 0);
    // The relative runtime value forces the TMPDIR fallback, where the link then sits.
    Environment env(QByteArray("relative/runtime"), tmp.toLocal8Bit());
    const QString chosen = GetTempDir();
    EXPECT_NE(chosen, named);
    EXPECT_TRUE(chosen.startsWith(named + "-")) << chosen.toStdString();
    EXPECT_TRUE(S_ISDIR(ModeOf(chosen)));
    EXPECT_EQ(ModeOf(chosen) & 0777, 0700u);
}

TEST(TempDir, RefusesFoldersOwnedBySomeoneElse)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user to test the owner checks";
    // Any uid serves here as long as it differs from geteuid.
    constexpr uid_t kOther = 12345;
    const auto giveAway = [](const QString& path) {
        return chown(Encoded(path).constData(), kOther, kOther) == 0;
    };
    {
        SCOPED_TRACE("the folder in the system temp folder");
        const QString tmp = testfiles::MakeTempFolder();
        const QString named = QStringLiteral("%1/screensaver-%2").arg(tmp).arg(geteuid());
        ASSERT_TRUE(QDir().mkdir(named));
        ASSERT_TRUE(giveAway(named));
        Environment env(QByteArray(), tmp.toLocal8Bit());
        EXPECT_TRUE(GetTempDir().startsWith(named + "-")) << GetTempDir().toStdString();
    }
    {
        SCOPED_TRACE("the runtime folder");
        const QString tmp = testfiles::MakeTempFolder();
        const QString runtime = MakeRuntimeFolder();
        ASSERT_TRUE(giveAway(runtime));
        Environment env(runtime.toLocal8Bit(), tmp.toLocal8Bit());
        // A runtime folder owned by someone else is not used at all, so the folder falls back to
        // TMPDIR rather than going beside a screensaver folder in the runtime.
        EXPECT_EQ(GetTempDir(), QStringLiteral("%1/screensaver-%2").arg(tmp).arg(geteuid()));
    }
    {
        SCOPED_TRACE("the folder in the runtime folder");
        const QString runtime = MakeRuntimeFolder();
        ASSERT_TRUE(QDir().mkdir(runtime + "/screensaver"));
        ASSERT_TRUE(giveAway(runtime + "/screensaver"));
        Environment env(runtime.toLocal8Bit(), testfiles::MakeTempFolder().toLocal8Bit());
        // Inside a runtime folder of ours, another user's screensaver folder gives a fresh sibling
        // there.
        EXPECT_TRUE(GetTempDir().startsWith(runtime + "/screensaver-")) << GetTempDir().toStdString();
    }
}

TEST(SystemDir, IsCreatedUnderTheDataHome)
{
    // GetSystemDir creates the folder as well as naming it, as the isDir check shows.
    const QString dir = GetSystemDir();
    EXPECT_TRUE(dir.endsWith("/screensavers"));
    EXPECT_TRUE(dir.startsWith(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"))));
    EXPECT_TRUE(QFileInfo(dir).isDir());
}

}  // namespace
