// flash_probe_program [none|core|widgets]
// Runs the Flash control's start-up probe in a program with no application object, with a
// core application only (as a command-line tool has), or with a widget application, and
// prints "FlashAvailable=0" or "=1". Creating a widget without a widget application would
// abort the program, so the probe must answer 0 in the first two.
#include "platform/flash/FlashProbe.h"

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char** argv)
{
    const char* kind = argc > 1 ? argv[1] : "none";
    std::unique_ptr<QCoreApplication> app;
    if (std::strcmp(kind, "core") == 0)
        app = std::make_unique<QCoreApplication>(argc, argv);
    else if (std::strcmp(kind, "widgets") == 0)
        app = std::make_unique<QApplication>(argc, argv);
    std::printf("FlashAvailable=%d\n", ProbeFlashControl() ? 1 : 0);
    return 0;
}
