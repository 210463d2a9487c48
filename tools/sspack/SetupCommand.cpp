/*
 * Makes and unpacks setup programs. MakeSetup reads a setup manifest through SetupManifest, which
 * rejects unknown keys and fills the install header. It then builds the engine's data files from
 * the named package manifest into a temporary folder, the same way as the build command. The
 * output is the install program's bytes followed by the setup package, saved through QSaveFile and
 * marked executable. UnpackSetup does the reverse: it reads the header and entries through
 * TPackageReader, writes header.json, and copies each entry into a "start" or "install" folder.
 */
#include "tools/sspack/SetupCommand.h"

#include "common/Ansi1252.h"
#include "common/UnitGlobe.h"
#include "platform/graphics/JpegDecoder.h"
#include "setup/PackageReader.h"
#include "tools/sspack/BuildCommand.h"
#include "tools/sspack/JsonWriter.h"
#include "tools/sspack/ManifestReader.h"
#include "tools/sspack/SetupPackageWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cmath>
#include <limits>

namespace {

struct SetupManifestError {
    QString message;
};

[[noreturn]] void Fail(const QString& key, const QString& fault)
{
    throw SetupManifestError{QStringLiteral("setup manifest: %1: %2").arg(key, fault)};
}

// ReadHeader matches these arrays to its pointer arrays by index with fixed counts of 4, 3, 9 and
// 5, so adding a key means changing both places.
const char* const kStringKeys[] = {"Copyright", "WebAddress", "DesktopLinkName", "ThemeName"};
const char* const kColourKeys[] = {"GradientStartColor", "GradientEndColor", "GradientDirection"};
const char* const kFlagKeys[] = {"ShowBackdrop", "StartMenuFolder", "WebLink", "UninstallLink", "ConfigureLink",
                                 "RunLink", "DesktopIcon", "Readme", "ReadmeFromBefore"};
const char* const kFileKeys[] = {"License", "InfoBefore", "InfoAfter", "Icon", "BackdropPicture"};
const char* const kOtherKeys[] = {"Package", "Install", "Engine"};

class SetupManifest {
public:
    // The constructor throws SetupManifestError if the file cannot be read, is not a JSON object,
    // or has an unknown key. A manifest object that exists has therefore passed the key check.
    SetupManifest(const QString& path, const QString& toolFolder)
        : m_folder(QFileInfo(path).absoluteDir()), m_toolFolder(toolFolder)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            Fail(path, file.errorString());
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
        if (!document.isObject())
            Fail(path, parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                     : QStringLiteral("must be a JSON object"));
        m_root = document.object();
        CheckKeys();
    }

    QString PackageManifest() const
    {
        if (!m_root.value("Package").isString())
            Fail("Package", QStringLiteral("must name the package manifest"));
        return Path("Package");
    }
    // A given key is resolved from the manifest's folder and must exist. Otherwise builtPath is
    // taken from toolFolder and not checked here, so a missing program first shows up when
    // CopyProgram opens it.
    QString Program(const char* key, const QString& builtPath) const
    {
        return m_root.contains(QLatin1String(key)) ? Path(key) : QDir(m_toolFolder).absoluteFilePath(builtPath);
    }

    // Missing strings become empty, colours 0 and flags false. An absent or empty ThemeName
    // becomes "MetalLuna".
    void ReadHeader(TSetupPackage& package) const
    {
        TInstallData& h = package.Header;
        QString* strings[] = {&h.Copyright, &h.WebAddress, &h.DesktopLinkName, &h.ThemeName};
        for (int i = 0; i < 4; ++i)
            *strings[i] = Text(kStringKeys[i]);
        std::int32_t* colours[] = {&h.GradientStartColor, &h.GradientEndColor, &h.GradientDirection};
        for (int i = 0; i < 3; ++i)
            *colours[i] = Int(kColourKeys[i]);
        bool* flags[] = {&h.ShowBackdrop, &h.StartMenuFolder, &h.WebLink, &h.UninstallLink, &h.ConfigureLink,
                         &h.RunLink, &h.DesktopIcon, &h.Readme, &h.ReadmeFromBefore};
        for (int i = 0; i < 9; ++i)
            *flags[i] = Flag(kFlagKeys[i]);
        if (h.ThemeName.isEmpty())
            h.ThemeName = QStringLiteral("MetalLuna");
        QString* paths[] = {&package.LicensePath, &package.InfoBeforePath, &package.InfoAfterPath, &package.IconPath,
                            &package.BackdropPath};
        QString* names[] = {&h.LicenseFile, &h.InfoBeforeFile, &h.InfoAfterFile, &h.IconFile, &h.BackdropPicture};
        // Each file key sets two values: the source path read at build time, and the bare name
        // stored in the header.
        for (int i = 0; i < 5; ++i) {
            if (!m_root.contains(QLatin1String(kFileKeys[i])))
                continue;
            *paths[i] = Path(kFileKeys[i]);
            *names[i] = StoredName(kFileKeys[i], *paths[i]);
        }
        // The backdrop flag follows from the BackdropPicture key alone, and a given backdrop must
        // decode fully as JPEG here.
        h.HasBackdropPicture = !package.BackdropPath.isEmpty();
        if (h.HasBackdropPicture)
            CheckJpeg(package.BackdropPath);
    }

private:
    void CheckKeys() const
    {
        QStringList allowed;
        for (const char* key : kStringKeys)
            allowed << QLatin1String(key);
        for (const char* key : kFileKeys)
            allowed << QLatin1String(key);
        for (const char* key : kColourKeys)
            allowed << QLatin1String(key);
        for (const char* key : kFlagKeys)
            allowed << QLatin1String(key);
        for (const char* key : kOtherKeys)
            allowed << QLatin1String(key);
        for (const QString& key : m_root.keys()) {
            if (!allowed.contains(key))
                Fail(key, QStringLiteral("unknown key"));
        }
    }
    QString Path(const char* key) const
    {
        const QJsonValue value = m_root.value(QLatin1String(key));
        if (!value.isString() || value.toString().isEmpty())
            Fail(QLatin1String(key), QStringLiteral("must be a file path"));
        const QString path = m_folder.absoluteFilePath(value.toString());
        if (!QFileInfo(path).isFile())
            Fail(QLatin1String(key), QStringLiteral("%1 is not a file").arg(path));
        return path;
    }
    // The Windows-1252 conversion only checks that the text can be stored; the bytes are dropped
    // and the QString is returned.
    QString Text(const char* key) const
    {
        const QJsonValue value = m_root.value(QLatin1String(key));
        if (value.isUndefined())
            return {};
        QByteArray bytes;
        if (!value.isString())
            Fail(QLatin1String(key), QStringLiteral("must be a string"));
        if (!TextToAnsi(value.toString(), bytes))
            Fail(QLatin1String(key), QStringLiteral("holds a character that Windows-1252 cannot store"));
        return value.toString();
    }
    // Accepts INT32_MIN to UINT32_MAX and keeps the low 32 bits: 4294967295 goes to uint32
    // 0xFFFFFFFF and so to -1, while -1 stays -1.
    std::int32_t Int(const char* key) const
    {
        const QJsonValue value = m_root.value(QLatin1String(key));
        if (value.isUndefined())
            return 0;
        const double number = value.toDouble(std::nan(""));
        if (!value.isDouble() || std::floor(number) != number || number < std::numeric_limits<std::int32_t>::min() ||
            number > std::numeric_limits<std::uint32_t>::max())
            Fail(QLatin1String(key), QStringLiteral("must be a whole 32-bit number"));
        return std::int32_t(std::uint32_t(std::int64_t(number)));
    }
    // A missing key reads as false, but null or any other non-boolean fails.
    bool Flag(const char* key) const
    {
        const QJsonValue value = m_root.value(QLatin1String(key));
        if (!value.isUndefined() && !value.isBool())
            Fail(QLatin1String(key), QStringLiteral("must be true or false"));
        return value.toBool();
    }
    // Only the file-name part of the path is checked and returned, and it must be storable and
    // pass IsBareFileName.
    static QString StoredName(const char* key, const QString& path)
    {
        const QString name = QFileInfo(path).fileName();
        QByteArray bytes;
        if (!TextToAnsi(name, bytes) || !IsBareFileName(bytes))
            Fail(QLatin1String(key), QStringLiteral("the file name \"%1\" cannot be stored").arg(name));
        return name;
    }
    static void CheckJpeg(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            Fail("BackdropPicture", file.errorString());
        const TPictureResult picture = DecodeJpeg(file.readAll(), {}, path);
        if (!picture)
            Fail("BackdropPicture", QStringLiteral("must be a JPEG picture: %1").arg(picture.Error));
    }

    QDir m_folder;
    QString m_toolFolder;
    QJsonObject m_root;
};

// Copies in 1 MiB blocks. An empty read before the end, or a write shorter than the block, fails
// with one generic message.
bool CopyProgram(const QString& path, QIODevice& out, QString& error)
{
    QFile program(path);
    if (!program.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: %2").arg(path, program.errorString());
        return false;
    }
    while (!program.atEnd()) {
        const QByteArray block = program.read(1 << 20);
        if (block.isEmpty() || out.write(block) != block.size()) {
            error = QStringLiteral("cannot copy %1").arg(path);
            return false;
        }
    }
    return true;
}

}  // namespace

// The engine is pushed first so that front() refers to it once the package name is known. Its
// stored name is set below.
bool MakeSetup(const QString& manifestPath, const QString& outPath, const QString& toolFolder, QString& error)
{
    TSetupPackage package;
    QString installProgram;
    QString packageManifest;
    try {
        const SetupManifest manifest(manifestPath, toolFolder);
        manifest.ReadHeader(package);
        packageManifest = manifest.PackageManifest();
        installProgram = manifest.Program("Install", QStringLiteral("../../setup/Install"));
        package.InstallFiles.push_back(
            {{}, manifest.Program("Engine", QStringLiteral("../../saver/ScreenSaver"))});
    } catch (const SetupManifestError& failure) {
        error = failure.message;
        return false;
    }

    // The engine's two data files, made as `sspack build` makes them.
    std::optional<BuildPlan> plan = ReadManifest(packageManifest, error);
    if (!plan)
        return false;
    // The built data files live in this folder, which QTemporaryDir removes when it leaves scope,
    // so WriteSetupPackage must read them before this function returns.
    QTemporaryDir built;
    if (!built.isValid()) {
        error = QStringLiteral("cannot make a temporary folder");
        return false;
    }
    const QStringList dataFiles = BuildPackage(*plan, built.path(), error);
    if (dataFiles.isEmpty())
        return false;
    package.Header.Name = plan->name;
    QByteArray name;
    // The package name must be storable as a bare name; a plan named "Aquarium" installs the
    // engine as "Aquarium.scr".
    if (!TextToAnsi(plan->name, name) || !IsBareFileName(name)) {
        error = QStringLiteral("the package name \"%1\" cannot be stored").arg(plan->name);
        return false;
    }
    package.InstallFiles.front().StoredName = name + ".scr";
    for (const QString& path : dataFiles) {
        QByteArray stored;
        TextToAnsi(QFileInfo(path).fileName(), stored);
        package.InstallFiles.push_back({stored, path});
    }

    // QSaveFile replaces outPath only on commit, so each early return below leaves any earlier
    // file untouched.
    QSaveFile out(outPath);
    if (!out.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("%1: %2").arg(outPath, out.errorString());
        return false;
    }
    if (!CopyProgram(installProgram, out, error) || !WriteSetupPackage(package, out, error))
        return false;
    if (!out.commit()) {
        error = QStringLiteral("%1: %2").arg(outPath, out.errorString());
        return false;
    }
    // Execute bits are added for owner, group and others on top of the existing permissions.
    QFile::setPermissions(outPath, QFile::permissions(outPath) | QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                       QFileDevice::ExeOther);
    return true;
}

namespace {

// Writes the install header with keys in a fixed order, colours as signed numbers and texts as
// JSON strings.
QByteArray HeaderJson(const TInstallData& h)
{
    JsonWriter json;
    json.BeginObject();
    const auto text = [&](const char* key, const QString& value) {
        json.Key(key);
        json.String(value);
    };
    const auto number = [&](const char* key, qint64 value) {
        json.Key(key);
        json.Number(value);
    };
    const auto flag = [&](const char* key, bool value) {
        json.Key(key);
        json.Bool(value);
    };
    text("Name", h.Name);
    text("Copyright", h.Copyright);
    text("WebAddress", h.WebAddress);
    text("LicenseFile", h.LicenseFile);
    text("InfoBeforeFile", h.InfoBeforeFile);
    text("InfoAfterFile", h.InfoAfterFile);
    number("GradientStartColor", h.GradientStartColor);
    number("GradientEndColor", h.GradientEndColor);
    number("GradientDirection", h.GradientDirection);
    flag("ShowBackdrop", h.ShowBackdrop);
    flag("StartMenuFolder", h.StartMenuFolder);
    flag("WebLink", h.WebLink);
    flag("UninstallLink", h.UninstallLink);
    flag("ConfigureLink", h.ConfigureLink);
    flag("RunLink", h.RunLink);
    flag("DesktopIcon", h.DesktopIcon);
    text("DesktopLinkName", h.DesktopLinkName);
    text("IconFile", h.IconFile);
    text("BackdropPicture", h.BackdropPicture);
    flag("HasBackdropPicture", h.HasBackdropPicture);
    flag("Readme", h.Readme);
    flag("ReadmeFromBefore", h.ReadmeFromBefore);
    text("ThemeName", h.ThemeName);
    json.EndObject();
    return json.Text();
}

bool WriteEntry(TPackageReader& reader, QFile& setup, const TPackageEntry& entry, const QString& path, QString& error)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error = QStringLiteral("%1: %2").arg(path, out.errorString());
        return false;
    }
    setup.seek(entry.Offset);
    if (!reader.CopyEntryData(entry.Size, out)) {
        error = reader.LastError();
        return false;
    }
    return true;
}

}  // namespace

// Returns every file written, with header.json first. Any failure returns an empty list with error
// set, though files already written remain.
QStringList UnpackSetup(const QString& setupPath, const QString& outDir, QString& error)
{
    QFile setup(setupPath);
    if (!setup.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: %2").arg(setupPath, setup.errorString());
        return {};
    }
    TPackageReader reader(setup);
    TInstallData header;
    if (!reader.Open(header)) {
        error = QStringLiteral("%1: %2").arg(setupPath, reader.LastError());
        return {};
    }
    QStringList written;
    const QDir out(outDir);
    if (!out.mkpath(QStringLiteral("start")) || !out.mkpath(QStringLiteral("install"))) {
        error = QStringLiteral("cannot make folders in %1").arg(outDir);
        return {};
    }
    QFile json(out.filePath(QStringLiteral("header.json")));
    if (!json.open(QIODevice::WriteOnly | QIODevice::Truncate) || json.write(HeaderJson(header)) < 0) {
        error = QStringLiteral("%1: %2").arg(json.fileName(), json.errorString());
        return {};
    }
    written << json.fileName();
    // Start entries go to "start" and install entries to "install", and each is named by its
    // stored entry name.
    const std::pair<const char*, const std::vector<TPackageEntry>*> groups[] = {
        {"start", &reader.StartEntries()}, {"install", &reader.InstallEntries()}};
    for (const auto& [folder, entries] : groups) {
        for (const TPackageEntry& entry : *entries) {
            const QString path = out.filePath(QLatin1String(folder) + QLatin1Char('/') + entry.Name);
            if (!WriteEntry(reader, setup, entry, path, error))
                return {};
            written << path;
        }
    }
    return written;
}
