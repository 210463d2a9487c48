#include "platform/flash/FlashProbe.h"

#include "platform/flash/ShockwaveFlash.h"

#include <QApplication>
#include <exception>
#include <memory>

bool ProbeFlashControl()
{
    // A widget cannot exist without a widget application: creating one would abort.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    try {
        auto control = std::make_unique<TShockwaveFlash>();
        control.reset();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
