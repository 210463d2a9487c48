// The preview lock admits one holder and is freed when its holder is killed.
#include "TestFiles.h"
#include "platform/system/LockFile.h"

#include <QFile>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(PreviewLock, OneHolderAtATime)
{
    const QString path = testfiles::MakeTempFolder() + "/ScreenSaver Preview Lock";
    ExclusiveLockFile first(path);
    // The first holder must get the lock, or the rest of the test means nothing.
    ASSERT_TRUE(first.TryLock());
    {
        // A second lock object on the same path, even in the same process, is refused, and
        // destroying it at the end of the scope must not free the first.
        ExclusiveLockFile second(path);
        EXPECT_FALSE(second.TryLock());
    }
    EXPECT_TRUE(first.IsLocked());
}

TEST(PreviewLock, IsFreedWhenItsHolderIsKilled)
{
    const QString path = testfiles::MakeTempFolder() + "/ScreenSaver Preview Lock";
    int ready[2];
    // The pipe lets the parent wait until the child really holds the lock before trying it.
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ExclusiveLockFile held(path);
        const char answer = held.TryLock() ? 'y' : 'n';
        (void)!write(ready[1], &answer, 1);
        // The child keeps the lock until it is killed; SIGKILL runs no destructors, so only the
        // process ending can free it.
        pause();
        _exit(0);
    }
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');
    ExclusiveLockFile waiting(path);
    EXPECT_FALSE(waiting.TryLock());

    kill(child, SIGKILL);
    int status = 0;
    // Reaps the child so it has surely ended before the lock is tried again.
    waitpid(child, &status, 0);
    EXPECT_TRUE(waiting.TryLock());
    close(ready[0]);
    close(ready[1]);
}

TEST(PreviewLock, NeverFollowsASymbolicLink)
{
    const QString folder = testfiles::MakeTempFolder();
    // The lock path is a dangling link; taking the lock must fail and must not create its target.
    ASSERT_EQ(symlink(QFile::encodeName(folder + "/target").constData(), QFile::encodeName(folder + "/lock").constData()), 0);
    ExclusiveLockFile lock(folder + "/lock");
    EXPECT_FALSE(lock.TryLock());
    EXPECT_FALSE(QFile::exists(folder + "/target"));
}

}  // namespace
