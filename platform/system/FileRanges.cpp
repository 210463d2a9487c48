/*
 * Wraps raw file descriptors: RangeReader reads with pread at given offsets, and
 * ReplacingFileWriter makes a temporary file with mkostemp, fills it by Write or CopyFrom, and
 * renames it over the target in Commit. Failures are kept as strerror text in m_error.
 */
#include "platform/system/FileRanges.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

QString SystemError()
{
    return QString::fromLocal8Bit(strerror(errno));
}

bool WriteAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = write(fd, data, size_t(size));
        // write may take fewer bytes than asked, so the rest is written again; an interrupted call
        // is simply repeated.
        if (written < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too, or the loop could spin forever.
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

}  // namespace

RangeReader::RangeReader(const QString& path)
    : m_fd(open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
{
    if (m_fd < 0)
        m_error = SystemError();
}

RangeReader::~RangeReader()
{
    if (m_fd >= 0)
        close(m_fd);
}

qint64 RangeReader::Size() const
{
    struct stat info;
    if (m_fd < 0 || fstat(m_fd, &info) != 0)
        return -1;
    return info.st_size;
}

bool RangeReader::ReadAt(char* data, qint64 size, qint64 position) const
{
    while (size > 0) {
        // pread leaves the descriptor's offset alone, which lets ReadAt be const.
        const ssize_t got = pread(m_fd, data, size_t(size), off_t(position));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero bytes means end of file: fewer bytes exist than were asked for.
        if (got <= 0)
            return false;
        data += got;
        size -= got;
        position += got;
    }
    return true;
}

ReplacingFileWriter::ReplacingFileWriter(const QString& targetPath) : m_targetPath(targetPath)
{
    // Beside the target, so that the rename stays on one file system.
    const QFileInfo target(targetPath);
    m_temporaryPath = QFile::encodeName(target.path() + "/." + target.fileName() + ".XXXXXX");
    // mkostemp replaces XXXXXX in the buffer in place, so m_temporaryPath then names the real
    // file.
    m_fd = mkostemp(m_temporaryPath.data(), O_CLOEXEC);
    if (m_fd < 0) {
        m_error = SystemError();
        // Cleared so that Discard unlinks nothing that was never created.
        m_temporaryPath.clear();
    }
}

ReplacingFileWriter::~ReplacingFileWriter()
{
    Discard();
}

void ReplacingFileWriter::Discard()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    if (!m_temporaryPath.isEmpty())
        unlink(m_temporaryPath.constData());
    m_temporaryPath.clear();
}

bool ReplacingFileWriter::Write(const char* data, qint64 size)
{
    return m_fd >= 0 && WriteAll(m_fd, data, size);
}

bool ReplacingFileWriter::CopyFrom(const RangeReader& source, qint64 position, qint64 count)
{
    if (m_fd < 0 || source.m_fd < 0)
        return false;
    loff_t sourceOffset = position;
    while (count > 0) {
        // A null output offset writes at the descriptor's position, after anything Write put
        // there; the kernel advances sourceOffset.
        const ssize_t copied = copy_file_range(source.m_fd, &sourceOffset, m_fd, nullptr, size_t(count), 0);
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied <= 0)
            break;  // not supported here, or the source ended: the buffer copy tells which
        count -= copied;
    }
    constexpr qint64 kBufferSize = qint64(4) << 20;
    std::vector<char> buffer;
    if (count > 0)
        buffer.resize(size_t(std::min(count, kBufferSize)));
    // The buffer copy resumes where the kernel stopped: of 10 MiB with 3 MiB copied in the kernel,
    // the rest goes as chunks of 4 MiB and 3 MiB.
    qint64 offset = sourceOffset;
    while (count > 0) {
        const qint64 chunk = std::min<qint64>(count, qint64(buffer.size()));
        if (!source.ReadAt(buffer.data(), chunk, offset) || !Write(buffer.data(), chunk))
            return false;
        offset += chunk;
        count -= chunk;
    }
    return true;
}

bool ReplacingFileWriter::Commit()
{
    if (m_fd < 0)
        return false;
    // The close result is checked because delayed write errors can show up only there.
    const bool closed = close(m_fd) == 0;
    m_fd = -1;
    if (!closed || rename(m_temporaryPath.constData(), QFile::encodeName(m_targetPath).constData()) != 0) {
        m_error = SystemError();
        Discard();
        return false;
    }
    // Cleared so that the destructor's Discard leaves the renamed file alone.
    m_temporaryPath.clear();
    return true;
}

void PreferHugePages(char* data, qint64 size)
{
    constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
    if (size < qint64(4 * kHugePage))
        return;
    // Start is rounded up and end down to 2 MiB boundaries: data at 0x1000 with 10 MiB gives
    // 0x200000 to 0xA00000, so 8 MiB is advised.
    const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + std::uintptr_t(size)) & ~(kHugePage - 1);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}
