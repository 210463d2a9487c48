#pragma once
// Reading ranges of a file, and writing a file that replaces another only once complete.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// A file open for reading at any position; other processes may read and write it meanwhile.
class RangeReader {
public:
    explicit RangeReader(const QString& path);
    ~RangeReader();
    RangeReader(const RangeReader&) = delete;
    RangeReader& operator=(const RangeReader&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    // Why the file could not be opened, as the system put it.
    QString ErrorString() const { return m_error; }
    // The file's size in bytes now; -1 when it cannot be told.
    qint64 Size() const;
    // Reads exactly `size` bytes from `position` into `data`; false when fewer are there.
    bool ReadAt(char* data, qint64 size, qint64 position) const;

private:
    friend class ReplacingFileWriter;
    int m_fd = -1;
    QString m_error;
};

// Writes a new file under a temporary name beside the target and renames it into place
// on Commit(), so the target is either left as it was or replaced whole: a link at the
// target is replaced, never followed. The temporary file (mode 0600) is removed when the
// writer goes without a commit.
class ReplacingFileWriter {
public:
    explicit ReplacingFileWriter(const QString& targetPath);
    ~ReplacingFileWriter();
    ReplacingFileWriter(const ReplacingFileWriter&) = delete;
    ReplacingFileWriter& operator=(const ReplacingFileWriter&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    // Why the temporary file could not be made, as the system put it.
    QString ErrorString() const { return m_error; }
    bool Write(const char* data, qint64 size);
    // Appends `count` bytes from `position` of `source`: copied inside the kernel where the
    // file systems allow it, else through a buffer. False when they cannot all be copied.
    bool CopyFrom(const RangeReader& source, qint64 position, qint64 count);
    // Renames the written file over the target; false (and the target untouched) on failure.
    bool Commit();

private:
    void Discard();

    QString m_targetPath;
    QByteArray m_temporaryPath;
    int m_fd = -1;
    QString m_error;
};

// Asks the kernel to back a large, untouched buffer with huge pages: a fresh 256 MiB buffer
// otherwise costs 65 536 page faults as it is filled. Small buffers are left alone.
void PreferHugePages(char* data, qint64 size);
