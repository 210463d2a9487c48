/*
 * Finds the program's path the way a shell found argv[0], and falls back to the kernel's link to
 * the running executable.
 */
#include "platform/system/ProgramPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

QString ProgramPathFromArgv0(const char* argv0)
{
    const QString started = argv0 ? QFile::decodeName(argv0) : QString();
    if (started.contains(QLatin1Char('/')))
        return QDir::cleanPath(QDir::current().absoluteFilePath(started));
    if (!started.isEmpty()) {
        const QStringList folders = QString::fromLocal8Bit(qgetenv("PATH")).split(QLatin1Char(':'));
        for (const QString& folder : folders) {
            // An empty PATH element stands for the current folder; only an executable regular file
            // matches.
            const QString candidate = QDir(folder.isEmpty() ? QStringLiteral(".") : folder).absoluteFilePath(started);
            if (access(QFile::encodeName(candidate).constData(), X_OK) == 0 && QFileInfo(candidate).isFile())
                return QDir::cleanPath(candidate);
        }
    }
    // Reached when argv[0] is null, empty or not found in any PATH folder.
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}
