/*
 * Sets QT_QPA_PLATFORM to offscreen unless it is already set, and for NoDisplay only when neither
 * DISPLAY nor WAYLAND_DISPLAY is set.
 */
#include "platform/system/HeadlessDisplay.h"

#include <QByteArray>
#include <QtGlobal>

void PreferOffscreenPlatform(OffscreenWhen when)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    if (when == OffscreenWhen::NoDisplay &&
        (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")))
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
}
