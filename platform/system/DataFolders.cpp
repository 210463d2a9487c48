/*
 * Builds the screensavers folder under the writable generic data location and creates it before
 * returning it.
 */
#include "platform/system/DataFolders.h"

#include <QDir>
#include <QStandardPaths>

QString ScreenSaverInstallFolder()
{
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/screensavers");
    QDir().mkpath(folder);
    return folder;
}
