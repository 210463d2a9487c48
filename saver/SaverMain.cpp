#include "saver/SaverMain.h"

#include "common/ErrorReportingApplication.h"
#include "common/UnitGlobe.h"
#include "platform/flash/FlashProbe.h"
#include "platform/media/MediaBackend.h"
#include "platform/media/MediaControlProbe.h"
#include "platform/system/LockFile.h"
#include "platform/system/ProgramPath.h"
#include "platform/system/TerminationSignal.h"
#include "saver/SaverGlobals.h"
#include "saver/StartupRules.h"
#include "saver/UninstallMode.h"
#include "saver/UnitFormPreview.h"
#include "saver/package/UnitScreenSaverFile.h"
#include "saver/settings/UnitOption.h"
#include "saver/show/ShowHost.h"
#include "saver/show/UnitMain.h"

#include <QPushButton>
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
    if (RunMode == TRunMode::Uninstall) {  // needs no package and no window
        const bool silent = arguments.value(1) == QLatin1String("--silent");
        return RunUninstall(programPath, silent ? TUninstallQuestion::Skip : TUninstallQuestion::Ask);
    }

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
    std::unique_ptr<TForm1> previewForm;  // never shown; freed before the lock
    int exitCode = opened ? 0 : 1;
    if (RunMode == TRunMode::Preview) {
        previewLock = std::make_unique<ExclusiveLockFile>(PreviewLockPath());
        if (previewLock->TryLock()) {
            QString error;
            const std::optional<WId> parent = ParsePreviewParent(arguments.value(1), error);
            if (parent) {
                PreviewParent = *parent;
                previewForm = std::make_unique<TForm1>();
            } else {
                ErrorReportingApplication::ShowError(error);
                exitCode = 1;
            }
        }
        // else another preview runs: end silently
    }

    // The settings dialog: editable in Configure mode, read-only (OK disabled) in ViewOnly.
    std::unique_ptr<TFormOption> optionForm;
    if (RunMode == TRunMode::Configure || RunMode == TRunMode::ViewOnly) {
        optionForm = std::make_unique<TFormOption>(*SaverFile, MediaFileName, TempDir);
        optionForm->VtyButton1->setEnabled(RunMode == TRunMode::Configure);
        if (opened)
            optionForm->show();
    }

    // The show: only with an opened package, and gone before the package is closed.
    std::unique_ptr<TFormMain> show;
    if (RunMode == TRunMode::Show && opened) {
        show = std::make_unique<TFormMain>(ShowHostWindow(arguments).value_or(0));
        CallOnTermination(show.get(), [form = show.get()] { form->close(); });
        // The loop ends with the show, also when it was shown inside another program's window.
        QObject::connect(show.get(), &TFormMain::Closed, &app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        show->show();
    }

    // The message loop runs only while a main window exists, and never when the settings
    // file could not be opened.
    if (opened && !QApplication::topLevelWidgets().isEmpty())
        exitCode = app.exec();
    show.reset();

    SaverFile->Close();
    SaverFile = nullptr;
    return exitCode;
}
