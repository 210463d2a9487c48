/*
 * Collects new content in a hidden temporary file beside the destination and renames it over the
 * destination on Commit. A failed write or copy sets a flag that stays set, so every later write
 * and Commit refuse.
 */
#include "platform/system/ReplacingFile.h"

#include <QFileInfo>
#include <cstdio>
#include <unistd.h>

// The template ".<name>.XXXXXX" keeps the temporary file in the destination's folder, on the same
// file system, where the rename replaces the file in one step.
TReplacingFile::TReplacingFile(const QString& path)
    : m_path(path), m_temporary(QFileInfo(path).path() + QStringLiteral("/.") + QFileInfo(path).fileName() + QStringLiteral(".XXXXXX"))
{
}

bool TReplacingFile::Open()
{
    return m_temporary.open();
}

bool TReplacingFile::Write(const QByteArray& bytes)
{
    m_failed = m_failed || m_temporary.write(bytes) != bytes.size();
    return !m_failed;
}

bool TReplacingFile::CopyFrom(QIODevice& source, qint64 count)
{
    auto* file = qobject_cast<QFile*>(&source);
    // The flush hands bytes still buffered in the temporary QFile to its descriptor before the
    // kernel writes behind them; without it the bytes would land out of order.
    if (m_failed || !file || file->handle() < 0 || !m_temporary.flush()) {
        const QByteArray bytes = source.read(count);
        return bytes.size() == count && Write(bytes);
    }
    // Reads at the file's logical position (its read-ahead buffer is not the descriptor's).
    loff_t from = file->pos();
    qint64 copied = 0;
    while (copied < count) {
        // A null output offset makes the kernel use and advance the temporary file's own position;
        // a result of 0 or -1 ends the loop, and the rest goes through pread below.
        const ssize_t n = copy_file_range(file->handle(), &from, m_temporary.handle(), nullptr, size_t(count - copied), 0);
        if (n <= 0)
            break;
        copied += n;
    }
    if (copied < count) {
        // Where the kernel cannot copy between these files, the bytes go through memory.
        QByteArray bytes(count - copied, Qt::Uninitialized);
        m_failed = pread(file->handle(), bytes.data(), size_t(bytes.size()), from) != bytes.size()
                   || write(m_temporary.handle(), bytes.constData(), size_t(bytes.size())) != bytes.size();
        from += bytes.size();
    }
    // Leaves the source's QFile position just past the bytes taken, as a read would.
    file->seek(from);
    return !m_failed;
}

bool TReplacingFile::Commit()
{
    if (m_failed || !m_temporary.isOpen() || !m_temporary.flush())
        return false;
    const QFileInfo existing(m_path);
    const QFile::Permissions ordinary =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther;
    m_temporary.setPermissions(existing.isFile() ? existing.permissions() : ordinary);
    m_temporary.close();
    if (std::rename(QFile::encodeName(m_temporary.fileName()).constData(), QFile::encodeName(m_path).constData()) != 0)
        return false;
    // Keeps the QTemporaryFile from trying to remove its name, which now belongs to the
    // destination.
    m_temporary.setAutoRemove(false);
    return true;
}
