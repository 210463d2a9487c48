// sspack: makes and inspects screen-saver packages.
#include "platform/system/HeadlessDisplay.h"
#include "saver/package/UnitScreenSaverFile.h"
#include "tools/sspack/BuildCommand.h"
#include "tools/sspack/DumpCommand.h"
#include "tools/sspack/SetupCommand.h"

#include <QGuiApplication>
#include <cstdio>

namespace {

// This text is printed to stderr whenever the arguments match no command, and the program then
// exits with status 2.
const char kUsage[] =
    "usage: sspack dump FILE.ssp                 print every field and item as JSON\n"
    "       sspack rewrite FILE.ssp              load the file and write it back\n"
    "       sspack build MANIFEST.json OUTDIR    make a .ssp and .mda from a manifest\n"
    "       sspack setup MANIFEST.json OUT       make a setup program carrying a package\n"
    "       sspack unpack SETUP OUTDIR           write a setup's header as JSON and its entries as files\n";

// Exit status 1 marks a failed command, keeping it apart from the usage error's 2.
int Fail(const QString& message)
{
    std::fprintf(stderr, "sspack: %s\n", qPrintable(message));
    return 1;
}

// Opens a settings file as the engine does, refusing files that are not settings files.
bool OpenPackage(TMulitFile& package, const QString& path, bool writable, QString& error)
{
    // The error comes from the package object itself, so the caller gets the reason from the
    // engine's own loader.
    if (!package.OpenFile(path, writable)) {
        error = package.LastError();
        return false;
    }
    // A file that opens but carries a different signature is refused, so dump and rewrite only
    // ever act on settings files.
    if (package.Signature != kSettingsSignature) {
        error = QStringLiteral("%1: not a settings file (it starts with 0x%2, not 0x%3)")
                    .arg(path)
                    .arg(~package.Signature, 8, 16, QLatin1Char('0'))
                    .arg(~kSettingsSignature, 8, 16, QLatin1Char('0'));
        return false;
    }
    return true;
}

int Dump(const QString& path)
{
    TMulitFile package;
    QString error;
    if (!OpenPackage(package, path, false, error))
        return Fail(error);
    const QByteArray json = DumpPackage(package);
    // fwrite sends the JSON bytes unchanged, with no format-string interpretation.
    std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
    return 0;
}

int Rewrite(const QString& path)
{
    TMulitFile package;
    QString error;
    // Rewrite opens the file writable, because it saves the loaded package back over the same
    // path.
    if (!OpenPackage(package, path, true, error))
        return Fail(error);
    if (!package.Rewrite())
        return Fail(package.LastError());
    return 0;
}

int Build(const QString& manifest, const QString& outDir)
{
    QString error;
    std::optional<BuildPlan> plan = ReadManifest(manifest, error);
    // ReadManifest signals failure with an empty optional and puts the reason in `error`.
    if (!plan)
        return Fail(error);
    const QStringList written = BuildPackage(*plan, outDir, error);
    // An empty list is the only failure signal from BuildPackage.
    if (written.isEmpty())
        return Fail(error);
    for (const QString& path : written)
        std::printf("%s\n", qPrintable(path));
    return 0;
}

int Setup(const QString& manifest, const QString& outPath)
{
    QString error;
    // The tool's own folder is passed so MakeSetup can look for the Install program in the build
    // folder around it.
    if (!MakeSetup(manifest, outPath, QCoreApplication::applicationDirPath(), error))
        return Fail(error);
    // On success only the output path is printed, matching how build and unpack list the files
    // they wrote.
    std::printf("%s\n", qPrintable(outPath));
    return 0;
}

int Unpack(const QString& setupPath, const QString& outDir)
{
    QString error;
    const QStringList written = UnpackSetup(setupPath, outDir, error);
    if (written.isEmpty())
        return Fail(error);
    for (const QString& path : written)
        std::printf("%s\n", qPrintable(path));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Metafiles are measured by drawing them, which needs a (never shown) GUI application.
    PreferOffscreenPlatform(OffscreenWhen::NoPlatformChosen);
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // Each command needs an exact argument count; a wrong count falls through to the usage text.
    if (args.size() == 2 && args[0] == "dump")
        return Dump(args[1]);
    if (args.size() == 2 && args[0] == "rewrite")
        return Rewrite(args[1]);
    if (args.size() == 3 && args[0] == "build")
        return Build(args[1], args[2]);
    if (args.size() == 3 && args[0] == "setup")
        return Setup(args[1], args[2]);
    if (args.size() == 3 && args[0] == "unpack")
        return Unpack(args[1], args[2]);
    std::fputs(kUsage, stderr);
    return 2;
}
