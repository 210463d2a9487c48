#include "platform/system/Shell.h"

#include <QDesktopServices>
#include <QUrl>

void OpenWithDesktop(const QString& address)
{
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    if (url.isValid())
        QDesktopServices::openUrl(url);
}
