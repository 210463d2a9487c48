#pragma once
// A file written under a temporary name beside its destination and renamed over it once it is
// complete: nobody sees half of it, a failure leaves the destination as it was, and a running
// program's file can be replaced. Unlike QSaveFile it does not wait for the disk to confirm
// (no fdatasync): an install writes hundreds of megabytes that the system flushes by itself.

#include <QByteArray>
#include <QString>
#include <QTemporaryFile>

class TReplacingFile {
public:
    explicit TReplacingFile(const QString& path);

    // Creates the temporary file. False when the destination's folder cannot take it.
    bool Open();
    // False once any write has failed.
    bool Write(const QByteArray& bytes);
    // Copies `count` bytes from `source`'s position on and moves `source` past them. From a
    // file the kernel copies them without passing them through this process, as cp does.
    // False when `source` ends first or a write fails.
    bool CopyFrom(QIODevice& source, qint64 count);
    // Renames the complete file over the destination. It gets the replaced file's permissions,
    // or ordinary ones (rw-r--r--) when there was none. False on failure; the temporary file
    // is then removed and the destination left alone.
    bool Commit();

private:
    QString m_path;
    QTemporaryFile m_temporary;  // removed with this object unless committed
    bool m_failed = false;
};
