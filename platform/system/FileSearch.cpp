/*
 * Decides whether a path names an entry: a plain path is checked with lstat, and a last component
 * with wildcards is matched against the folder's names with fnmatch.
 */
#include "platform/system/FileSearch.h"

#include <QFileInfo>
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

namespace {

bool HasWildcard(const QString& text)
{
    return text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?'));
}

bool FolderHasMatch(const QString& folder, const QString& pattern)
{
    DIR* dir = opendir(QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder).constData());
    if (!dir)
        return false;
    const QByteArray encodedPattern = QFile::encodeName(pattern);
    bool found = false;
    while (dirent* entry = readdir(dir)) {
        const QByteArray name(entry->d_name);
        // Skipped because "*" would otherwise match them, fnmatch being called without FNM_PERIOD.
        if (name == "." || name == "..")
            continue;
        if (fnmatch(encodedPattern.constData(), entry->d_name, 0) == 0) {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

}  // namespace

bool PathHasEntry(const QString& path)
{
    if (path.isEmpty())
        return false;
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    // For "/x" the folder is "/"; for "x" it is empty, which is read as the current folder.
    const QString folder = slash < 0 ? QString() : path.left(slash == 0 ? 1 : slash);
    const QString name = path.mid(slash + 1);
    if (HasWildcard(folder))
        return false;  // wildcards match in the last component only
    if (HasWildcard(name))
        return FolderHasMatch(folder, name);
    struct stat info;
    // lstat does not follow links, so a dangling link counts.
    return lstat(QFile::encodeName(path).constData(), &info) == 0;
}
