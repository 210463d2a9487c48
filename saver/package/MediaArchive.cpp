// Copying stored media out of the media archive.
#include "saver/package/UnitScreenSaverFile.h"

#include "common/UnitGlobe.h"

#include <QBuffer>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A POSIX file descriptor closed when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// Opens the archive for reading; other processes may read and write it meanwhile.
FileDescriptor OpenArchive(const QString& path)
{
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw EFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, QString::fromLocal8Bit(strerror(errno))).toStdString());
    return FileDescriptor(fd);
}

// The byte range to copy, with a count of 0 meaning the whole archive. False when the
// range is negative or reaches past the archive's end.
bool ResolveRange(int archive, qint64& position, qint64& count)
{
    struct stat info;
    if (fstat(archive, &info) != 0)
        return false;
    if (count == 0) {
        position = 0;
        count = info.st_size;
    }
    return position >= 0 && count >= 0 && count <= info.st_size && position <= info.st_size - count;
}

bool WriteAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = write(fd, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

bool ReadAllAt(int fd, char* data, qint64 size, qint64 position)
{
    while (size > 0) {
        const ssize_t got = pread(fd, data, size_t(size), off_t(position));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        data += got;
        size -= got;
        position += got;
    }
    return true;
}

// Copies in the kernel where the file systems allow it, else through a large buffer.
bool CopyRange(int source, int target, qint64 position, qint64 count)
{
    loff_t sourceOffset = position;
    while (count > 0) {
        const ssize_t copied = copy_file_range(source, &sourceOffset, target, nullptr, size_t(count), 0);
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied <= 0)
            break;
        count -= copied;
    }
    constexpr qint64 kBufferSize = qint64(4) << 20;
    std::vector<char> buffer;
    if (count > 0)
        buffer.resize(size_t(std::min(count, kBufferSize)));
    qint64 offset = sourceOffset;
    while (count > 0) {
        const qint64 chunk = std::min<qint64>(count, qint64(buffer.size()));
        if (!ReadAllAt(source, buffer.data(), chunk, offset) || !WriteAll(target, buffer.data(), chunk))
            return false;
        offset += chunk;
        count -= chunk;
    }
    return true;
}

// Asks the kernel to back a large, untouched buffer with huge pages: a fresh 256 MiB buffer
// otherwise costs 65 536 page faults as it is filled.
void PreferHugePages(char* data, qint64 size)
{
    constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
    if (size < qint64(4 * kHugePage))
        return;
    const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + std::uintptr_t(size)) & ~(kHugePage - 1);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

}  // namespace

QString TScreenSaverFile::ExtractToFile(const QString& archivePath, const QString& targetPath, qint64 position,
                                        qint64 count)
{
    if (targetPath.isEmpty())
        return {};
    const FileDescriptor archive = OpenArchive(archivePath);
    if (FileExists(targetPath))
        QFile::remove(targetPath);
    const FileDescriptor target(
        open(QFile::encodeName(targetPath).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (target.Get() < 0)
        throw EFileError(QStringLiteral("Cannot create file \"%1\". %2")
                             .arg(targetPath, QString::fromLocal8Bit(strerror(errno)))
                             .toStdString());
    if (!ResolveRange(archive.Get(), position, count) || !CopyRange(archive.Get(), target.Get(), position, count))
        return {};
    return targetPath;
}

bool TScreenSaverFile::ExtractToStream(const QString& archivePath, QBuffer& stream, qint64 position, qint64 count)
{
    const FileDescriptor archive = OpenArchive(archivePath);
    QByteArray& bytes = stream.buffer();
    bytes.clear();
    if (!stream.isOpen())
        stream.open(QIODevice::ReadWrite);
    stream.seek(0);
    if (!ResolveRange(archive.Get(), position, count))
        return false;
    bytes.resize(count);  // checked against the archive's real size above
    PreferHugePages(bytes.data(), count);
    if (!ReadAllAt(archive.Get(), bytes.data(), count, position)) {
        bytes.clear();
        return false;
    }
    stream.seek(count);
    return true;
}
