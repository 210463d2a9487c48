#include "saver/SaverMain.h"

#include "common/ErrorReportingApplication.h"
#include "common/UnitGlobe.h"
#include "platform/flash/FlashProbe.h"
#include "platform/media/MediaBackend.h"
#include "platform/media/MediaControlProbe.h"
#include "platform/system/LockFile.h"
#include "platform/system/ProgramPath.h"
#include "saver/SaverGlobals.h"
#include "saver/StartupRules.h"
#include "saver/package/UnitScreenSaverFile.h"

#include <cstdio>
#include <memory>

namespace {

// The lock that admits one preview process at a time, in the private temp folder.
QString PreviewLockPath()
{
    return TempDir + QStringLiteral("/ScreenSaver Preview Lock");
}

}  // namespace

int RunSaver(int argc, char** argv)
{
    ChooseMediaBackend();
    ErrorReportingApplication app(argc, argv);
    const QString programPath = ProgramPathFromArgv0(argc > 0 ? argv[0] : nullptr);
    const QStringList arguments = app.arguments().mid(1);

    // Which media controls can be created on this machine; the parts that show media
    // consult these flags, and a missing control only clears its flag.
    FlashAvailable = ProbeFlashControl();
    RealAvailable = ProbeRealControl();
    MediaPlayerAvailable = ProbeMediaPlayerControl();

    RunMode = ParseRunMode(arguments);
    if (RunMode == TRunMode::Uninstall)
        return 0;  // the uninstall run needs no package and no window

    auto package = std::make_unique<TMulitFile>();
    SaverFile = package.get();
    const bool writable = RunMode == TRunMode::Configure;
    const bool opened = SaverFile->OpenFile(BindSettingsFile(programPath), writable);
    if (!opened)
        std::fprintf(stderr, "%s\n", qPrintable(SaverFile->LastError()));
    TempDir = GetTempDir();
    MediaFileName = MediaArchiveFor(SaverFile->FileName);
    AppDir = ProgramFolder(programPath);

    std::unique_ptr<ExclusiveLockFile> previewLock;
    int exitCode = opened ? 0 : 1;
    if (RunMode == TRunMode::Preview) {
        previewLock = std::make_unique<ExclusiveLockFile>(PreviewLockPath());
        if (previewLock->TryLock()) {
            QString error;
            const std::optional<WId> parent = ParsePreviewParent(arguments.value(1), error);
            if (parent) {
                PreviewParent = *parent;
            } else {
                ErrorReportingApplication::ShowError(error);
                exitCode = 1;
            }
        }
        // else another preview runs: end silently
    }

    // The message loop runs only while a main window exists, and never when the settings
    // file could not be opened.
    if (opened && !QApplication::topLevelWidgets().isEmpty())
        exitCode = app.exec();

    SaverFile->Close();
    SaverFile = nullptr;
    return exitCode;
}
