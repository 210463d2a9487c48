#include "platform/system/Shell.h"

#include <QProcess>
#include <QUrl>

void OpenWithDesktop(const QString& address)
{
    // The freedesktop opener works whatever Qt platform plugin the program runs on
    // (the offscreen and minimal plugins cannot open addresses themselves).
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    if (url.isValid())
        QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString()});
}

bool HasFolderViewer()
{
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("inode/directory")});
    if (!query.waitForFinished(5000)) {
        query.kill();
        query.waitForFinished();
        return false;
    }
    return query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0
           && !query.readAllStandardOutput().trimmed().isEmpty();
}
