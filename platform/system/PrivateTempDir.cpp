#include "platform/system/PrivateTempDir.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder we may keep private files in: a real folder (not a link) owned by us.
bool IsOwnPrivateFolder(const QByteArray& path)
{
    struct stat info;
    if (lstat(path.constData(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        return false;
    if ((info.st_mode & 077) != 0 && chmod(path.constData(), 0700) != 0)
        return false;
    return true;
}

QString WithoutTrailingSeparator(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

}  // namespace

QString PrivateTempDir(const QString& product)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && runtime.startsWith('/') && IsOwnPrivateFolder(runtime))
        return WithoutTrailingSeparator(QFile::decodeName(runtime));

    const QString base = WithoutTrailingSeparator(QDir::tempPath());
    const QString named = QStringLiteral("%1/%2-%3").arg(base, product).arg(geteuid());
    const QByteArray encoded = QFile::encodeName(named);
    if (mkdir(encoded.constData(), 0700) == 0 || errno == EEXIST) {
        if (IsOwnPrivateFolder(encoded))
            return named;
    }
    // The expected name is taken by something we must not trust: use a unique folder.
    QByteArray pattern = encoded + "-XXXXXX";
    if (mkdtemp(pattern.data()))
        return QFile::decodeName(pattern);
    return {};
}
