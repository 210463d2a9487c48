#pragma once
#include <QString>

// An exclusive, non-blocking lock on a file, held until the object is destroyed or the
// process ends (the kernel frees a flock when its holder dies, even when killed).
class ExclusiveLockFile {
public:
    explicit ExclusiveLockFile(const QString& path);
    ~ExclusiveLockFile();
    ExclusiveLockFile(const ExclusiveLockFile&) = delete;
    ExclusiveLockFile& operator=(const ExclusiveLockFile&) = delete;

    // True when this object holds the lock; false when another holder has it or the
    // file cannot be opened (a symbolic link is never followed).
    bool TryLock();
    bool IsLocked() const { return m_fd >= 0; }

private:
    QString m_path;
    int m_fd = -1;
};
