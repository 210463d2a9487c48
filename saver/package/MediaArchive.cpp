#include "saver/package/MediaArchive.h"

#include "platform/system/FileRanges.h"

#include <QBuffer>

namespace {

// An archive that could not be opened is an error for the caller.
void ThrowUnlessOpen(const RangeReader& archive, const QString& path)
{
    if (!archive.IsOpen())
        throw EFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, archive.ErrorString()).toStdString());
}

// The byte range to copy, with a count of 0 meaning the whole archive. False when the
// range is negative or reaches past the archive's end.
bool ResolveRange(const RangeReader& archive, qint64& position, qint64& count)
{
    const qint64 size = archive.Size();
    if (size < 0)
        return false;
    if (count == 0) {
        position = 0;
        count = size;
    }
    return position >= 0 && count >= 0 && count <= size && position <= size - count;
}

}  // namespace

namespace MediaArchive {

QString ExtractToFile(const QString& archivePath, const QString& targetPath, qint64 position, qint64 count)
{
    if (targetPath.isEmpty())
        return {};
    const RangeReader archive(archivePath);  // others may read and write it meanwhile
    ThrowUnlessOpen(archive, archivePath);
    if (!ResolveRange(archive, position, count))
        return {};
    ReplacingFileWriter target(targetPath);
    if (!target.IsOpen())
        throw EFileError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(targetPath, target.ErrorString()).toStdString());
    if (!target.CopyFrom(archive, position, count) || !target.Commit())
        return {};
    return targetPath;
}

bool ExtractToStream(const QString& archivePath, QBuffer& stream, qint64 position, qint64 count)
{
    const RangeReader archive(archivePath);
    ThrowUnlessOpen(archive, archivePath);
    QByteArray& bytes = stream.buffer();
    bytes.clear();
    if (!stream.isOpen())
        stream.open(QIODevice::ReadWrite);
    stream.seek(0);
    if (!ResolveRange(archive, position, count))
        return false;
    bytes.resize(count);  // checked against the archive's real size above
    PreferHugePages(bytes.data(), count);
    if (!archive.ReadAt(bytes.data(), count, position)) {
        bytes.clear();
        return false;
    }
    stream.seek(count);
    return true;
}

}  // namespace MediaArchive
