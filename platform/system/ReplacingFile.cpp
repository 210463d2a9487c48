#include "platform/system/ReplacingFile.h"

#include <QFileInfo>
#include <cstdio>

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
    m_temporary.setAutoRemove(false);
    return true;
}
