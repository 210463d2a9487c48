/*
 * Takes an advisory flock on a file through a descriptor that stays open for the object's life, so
 * destruction or the end of the process releases it.
 */
#include "platform/system/LockFile.h"

#include <QFile>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

ExclusiveLockFile::ExclusiveLockFile(const QString& path) : m_path(path) {}

ExclusiveLockFile::~ExclusiveLockFile()
{
    if (m_fd >= 0)
        close(m_fd);  // closing the descriptor releases the flock
}

bool ExclusiveLockFile::TryLock()
{
    if (m_fd >= 0)
        return true;
    const int fd = open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    // LOCK_NB makes the call fail at once while another holder has the lock, instead of waiting.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}
