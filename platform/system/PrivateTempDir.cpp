#include "platform/system/PrivateTempDir.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The mode of a real folder (not a link) owned by us; nothing for anything else.
std::optional<mode_t> OwnFolderMode(const QByteArray& path)
{
    struct stat info;
    if (lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        return std::nullopt;
    return info.st_mode;
}

// A folder we may keep private files in: our own, and closed to everyone else.
bool IsOwnPrivateFolder(const QByteArray& path)
{
    const std::optional<mode_t> mode = OwnFolderMode(path);
    return mode && ((*mode & 077) == 0 || chmod(path.constData(), 0700) == 0);
}

QString WithoutTrailingSeparator(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// The private folder `named`, made when missing; when that name is taken by something we
// must not trust, a fresh folder with a unique name beside it.
QString OwnPrivateFolder(const QString& named)
{
    const QByteArray encoded = QFile::encodeName(named);
    if ((mkdir(encoded.constData(), 0700) == 0 || errno == EEXIST) && IsOwnPrivateFolder(encoded))
        return named;
    QByteArray pattern = encoded + "-XXXXXX";
    if (mkdtemp(pattern.data()))
        return QFile::decodeName(pattern);
    return {};
}

}  // namespace

QString PrivateTempDir(const QString& product)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && OwnFolderMode(runtime))
        return OwnPrivateFolder(WithoutTrailingSeparator(QFile::decodeName(runtime)) + QLatin1Char('/') + product);

    const QString base = WithoutTrailingSeparator(QDir::tempPath());
    return OwnPrivateFolder(QStringLiteral("%1/%2-%3").arg(base, product).arg(geteuid()));
}
