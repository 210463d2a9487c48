/*
 * Runs the install without windows or questions. It copies the wizard's place into a
 * TInstallPlace, runs the install step with a progress sink that ignores every event, and prints
 * the step's log lines. The finish actions run only after the step succeeds, and any failure
 * becomes exit code 1 with its reason on standard error.
 */
#include "setup/SilentInstall.h"

#include "setup/InstallActions.h"

#include <cstdio>

namespace {

// Nobody watches a bar; the installed items are printed from the log at the end.
class NoProgress : public TInstallProgress {
public:
    void InstallStarted(qint64) override {}
    void FileStarted(const QString&) override {}
    void BytesWritten(qint64) override {}
};

}  // namespace

int InstallSilently(const TInstallData& data, QIODevice& package, const TWizardPlace& place, bool setDefault)
{
    TInstallPlace installPlace;
    installPlace.SystemFolder = place.SystemFolder;
    installPlace.TempFolder = place.TempFolder;
    installPlace.HasInfoBefore = !data.InfoBeforeFile.isEmpty();
    installPlace.HasInfoAfter = !data.InfoAfterFile.isEmpty();
    // Nobody is there to look at an opened folder, so this callback does nothing.
    installPlace.OpenFolder = [](const QString&) {};  // nobody is there to look at it
    NoProgress progress;
    const TInstallReport report = RunInstallStep(data, package, installPlace, &progress);
    for (const QString& line : report.LogLines)
        std::printf("%s\n", qPrintable(line));
    // Flushing before any error is printed keeps the log lines ahead of the message when both
    // streams go to the same console.
    std::fflush(stdout);
    if (!report.Ok) {
        std::fprintf(stderr, "Install: %s\n", qPrintable(report.Error));
        return 1;
    }
    // Reached only when the install step succeeded, so this message can truthfully say the saver
    // was installed.
    if (!RunFinishActions(data, place.SystemFolder, setDefault)) {
        std::fprintf(stderr, "Install: %s was installed, but its uninstall record could not be written%s\n",
                     qPrintable(data.Name), setDefault ? " or it could not be made the default screen saver" : "");
        return 1;
    }
    return 0;
}
