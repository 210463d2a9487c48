// Install: the setup program. It carries its package appended to its own file.
#include "common/ErrorReportingApplication.h"
#include "platform/system/HeadlessDisplay.h"
#include "setup/SetupStart.h"

#include <cstdio>
#include <cstring>

namespace {

const char kUsage[] = "usage: Install [--silent [--set-default]]\n";

}  // namespace

int main(int argc, char** argv)
{
    TSetupOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--silent") == 0) {
            options.Run = TSetupRun::Silent;
        } else if (std::strcmp(argv[i], "--set-default") == 0) {
            options.SetDefault = true;
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (options.SetDefault && options.Run != TSetupRun::Silent) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Unattended runs show nothing and may run where there is no display.
    if (options.Run == TSetupRun::Silent)
        PreferOffscreenPlatform(OffscreenWhen::NoPlatformChosen);
    ErrorReportingApplication app(argc, argv);
    // The title of message boxes without one of their own.
    app.setApplicationName(QStringLiteral("Setup"));
    // The package is read from the running program's file itself, wherever it was started from.
    return RunSetup(QStringLiteral("/proc/self/exe"), options);
}
