/*
 * Drives the whole setup from the program's own file. It opens the file, checks it for a package
 * and reads the package into the shared InstallData. It then makes a temporary folder, extracts
 * the start entries and either installs silently or asks the user and runs the wizard. The one
 * QFile opened here is the stream that the reader, the silent install and the wizard read from in
 * turn, so its position after ExtractStartEntries is where install reading begins. Every extracted
 * path is deleted at the end whichever branch ran, including when extraction failed partway.
 */
#include "setup/SetupStart.h"

#include "common/ErrorReportingApplication.h"
#include "common/UnitGlobe.h"
#include "setup/PackageReader.h"
#include "setup/SilentInstall.h"
#include "setup/UnitBK.h"
#include "setup/UnitMain.h"
#include "setup/WizardTexts.h"

#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <cstdio>
#include <memory>

namespace {

void Report(const TSetupOptions& options, const QString& message)
{
    // A silent run has no window to show a message in, so the message goes to standard error
    // instead of a dialog.
    if (options.Run == TSetupRun::Silent)
        std::fprintf(stderr, "Install: %s\n", qPrintable(message));
    else
        ErrorReportingApplication::ShowError(message);
}

// Deletes what the start-up extracted; failures are of no consequence.
void DeleteExtracted(const QStringList& written)
{
    for (const QString& path : written)
        QFile::remove(path);
}

bool AskToInstall(const QString& name)
{
    const auto answer = QMessageBox::question(nullptr, QLatin1String(kSetupTitle),
                                              QString::fromLatin1(kConfirmInstallText).arg(name),
                                              QMessageBox::Yes | QMessageBox::No);
    // Only an explicit Yes counts as consent. Any other answer ends the setup with exit code 0 and
    // nothing installed.
    return answer == QMessageBox::Yes;
}

// The backdrop (when the package asks for one) and the wizard, until the wizard closes.
void RunWizard(QIODevice& package, const TWizardPlace& place)
{
    std::unique_ptr<TFormBK> backdrop;
    // When no backdrop is wanted, the wizard receives a null backdrop pointer and is shown
    // directly.
    if (InstallData.ShowBackdrop)
        backdrop = std::make_unique<TFormBK>(InstallData, place.TempFolder);
    TFormMain wizard(InstallData, package, place, backdrop.get());
    QEventLoop loop;
    // The wizard emits Closed only from its accepted close, so the loop below returns exactly when
    // the wizard is gone.
    QObject::connect(&wizard, &TFormMain::Closed, &loop, &QEventLoop::quit);
    if (backdrop) {
        backdrop->SetWizard(&wizard);
        backdrop->showMaximized();  // shows the wizard once it is up
    } else {
        wizard.show();
    }
    loop.exec();
}

}  // namespace

int RunSetup(const QString& ownFile, const TSetupOptions& options)
{
    QFile packageStream(ownFile);
    if (!packageStream.open(QIODevice::ReadOnly)) {
        Report(options, QStringLiteral("Cannot open %1: %2").arg(ownFile, packageStream.errorString()));
        return 1;
    }
    // In an interactive run, a file without a package ends quietly with exit code 0. Only a silent
    // run reports it as a failure.
    if (!TPackageReader::HasPackage(packageStream)) {
        if (options.Run == TSetupRun::Silent) {
            Report(options, QStringLiteral("%1 carries no package").arg(ownFile));
            return 1;
        }
        return 0;
    }
    TPackageReader reader(packageStream);
    // On failure Open leaves InstallData untouched, so nothing half-read is used.
    if (!reader.Open(InstallData)) {
        Report(options, reader.LastError());
        return 1;
    }
    // The install folder is made only when the user goes on (GetSystemDir creates it).
    TWizardPlace place{GetTempDir(), {}};
    // An empty path means GetTempDir could not make a folder.
    if (place.TempFolder.isEmpty()) {
        Report(options, QStringLiteral("No private temporary folder can be made"));
        return 1;
    }

    QStringList extracted;
    int exitCode = 0;
    // After successful extraction the stream stands at the first install entry, which is where
    // both the silent install and the wizard expect it.
    if (!reader.ExtractStartEntries(place.TempFolder, extracted)) {
        Report(options, reader.LastError());
        exitCode = 1;
    } else if (options.Run == TSetupRun::Silent) {
        place.SystemFolder = GetSystemDir();
        exitCode = InstallSilently(InstallData, packageStream, place, options.SetDefault);
    } else if (AskToInstall(InstallData.Name)) {
        place.SystemFolder = GetSystemDir();
        RunWizard(packageStream, place);
    }
    // Runs after every branch, so a failed extraction also removes the files it had already
    // written.
    DeleteExtracted(extracted);
    return exitCode;
}
