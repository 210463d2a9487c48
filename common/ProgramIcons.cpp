/*
 * Maps an icon index to its embedded PNG resource and copies the resource's bytes to a file.
 */
#include "common/ProgramIcons.h"

#include <QFile>
#include <QSaveFile>

QString ProgramIconResource(int index)
{
    return QStringLiteral(":/icons/screensaver-%1.png").arg(index);
}

bool WriteProgramIcon(int index, const QString& path)
{
    QFile icon(ProgramIconResource(index));
    if (index < 0 || index >= ProgramIconCount || !icon.open(QIODevice::ReadOnly))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(icon.readAll());
    // Nothing replaces `path` until commit succeeds, so a failed write leaves any earlier file
    // there.
    return file.commit();
}
