/*
 * Reads a Real metafile as a list of addresses and picks the first playable one. ReadRamFile
 * rejects unreadable or oversized files and keeps each trimmed, non-empty line not starting with
 * '#'. It sets an error when no line remains. FirstPlayableAddress then tries the addresses in
 * order.
 */
#include "platform/media/RamFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

constexpr qint64 kMaxRamFileBytes = 64 * 1024;

QString LocalPathOf(const QString& address, const QString& baseFolder)
{
    // file: URLs are converted and other schemes give an empty path. Anything else resolves
    // against baseFolder, so "clip.rm" with base /media becomes /media/clip.rm.
    if (address.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive))
        return QUrl(address).toLocalFile();
    if (address.contains(QStringLiteral("://")))
        return {};
    return QDir(baseFolder).absoluteFilePath(address);
}

bool IsNetworkAddress(const QString& address)
{
    const QString scheme = QUrl(address).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("rtsp");
}

}  // namespace

bool IsRamFile(const QString& path) { return path.endsWith(QStringLiteral(".ram"), Qt::CaseInsensitive); }

RamContents ReadRamFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("Real metafile %1: cannot be read (%2).").arg(path, file.errorString())};
    if (file.size() > kMaxRamFileBytes)
        return {{}, QStringLiteral("Real metafile %1: %2 bytes is too large for a list of addresses.")
                        .arg(path).arg(file.size())};
    RamContents contents;
    // Splitting on '\n' leaves any trailing '\r', which trimmed removes.
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& raw : lines) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            contents.addresses.append(line);
    }
    if (contents.addresses.isEmpty())
        contents.error = QStringLiteral("Real metafile %1: holds no address.").arg(path);
    return contents;
}

QString FirstPlayableAddress(const QStringList& addresses, const QString& baseFolder)
{
    for (const QString& address : addresses) {
        // Network addresses are returned unchecked; local ones must name an existing regular file,
        // and an empty result means none qualified.
        if (IsNetworkAddress(address))
            return address;
        const QString local = LocalPathOf(address, baseFolder);
        if (!local.isEmpty() && QFileInfo(local).isFile())
            return local;
    }
    return {};
}
