#include "platform/media/MediaBackend.h"

#include <QByteArray>
#include <QtGlobal>

void ChooseMediaBackend()
{
    // Read once when Qt Multimedia first loads; an unknown name would abort the program.
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
}
