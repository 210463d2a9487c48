/*
 * Keeps the install log: Create opens a fresh file, Add appends one path and flushes at once,
 * Close checks that everything arrived, and RollBack deletes every listed item in log order before
 * the log itself.
 */
#include "setup/InstallLog.h"

#include <QDir>

namespace {

// The uninstall's rule: a line "folder" names a folder on the next line, every other line a file.
void RemoveListed(const QStringList& lines)
{
    // A "folder" line consumes the next line; as the last line it gives an empty path. QDir::rmdir
    // removes only empty folders.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i] == QLatin1String("folder"))
            QDir().rmdir(lines.value(++i));
        else
            QFile::remove(lines[i]);
    }
}

}  // namespace

bool TInstallLog::Create(const QString& path, QString& error)
{
    m_lines.clear();
    m_file.setFileName(path);
    if (m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return true;
    error = QStringLiteral("Cannot create the install log %1: %2").arg(path, m_file.errorString());
    return false;
}

bool TInstallLog::Add(const QString& line)
{
    // The line is kept in memory before writing, so RollBack also removes the item whose log line
    // failed.
    m_lines += line;
    const QByteArray bytes = QFile::encodeName(line) + '\n';
    return m_file.write(bytes) == bytes.size() && m_file.flush();
}

bool TInstallLog::AddFolder(const QString& folder)
{
    return Add(QStringLiteral("folder")) && Add(folder);
}

bool TInstallLog::Close(QString& error)
{
    const bool flushed = m_file.flush();
    m_file.close();
    if (flushed && m_file.error() == QFileDevice::NoError)
        return true;
    error = QStringLiteral("Cannot write the install log %1: %2").arg(m_file.fileName(), m_file.errorString());
    return false;
}

void TInstallLog::RollBack()
{
    m_file.close();
    RemoveListed(m_lines);
    QFile::remove(m_file.fileName());
}

bool FitsOnALogLine(const QString& path)
{
    for (QChar c : path) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}
