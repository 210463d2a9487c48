// sspack setup and unpack as processes: a setup built from manifests on disk, unpacked
// again, and installed by running it; manifests that cannot be built.
#include "ProcessRun.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// Runs the built sspack with the offscreen Qt platform, so no display is needed, and returns its
// exit code and output.
testprocess::ProcessResult Sspack(const QStringList& arguments)
{
    testprocess::RunOptions options;
    options.environment = testprocess::Environment({{"QT_QPA_PLATFORM", "offscreen"}});
    return testprocess::RunProgram(testfiles::BuiltProgram("tools/sspack/sspack"), arguments, options);
}

// A folder with a package manifest "Night.json" (one stored JPEG), texts, an icon and a
// backdrop JPEG, and the setup manifest "setup.json" naming them all.
struct SetupSources {
    // Each instance gets its own temporary folder, so no two cases share files.
    QString folder = testfiles::MakeTempFolder();
    QJsonObject setup;

    SetupSources()
    {
        // One picture is saved twice in different colours, first as the media item named in
        // Night.json and then as the backdrop, so the two JPEGs differ.
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(QColor(20, 40, 160));
        picture.save(folder + "/moon.jpg", "JPEG");
        picture.fill(QColor(200, 120, 0));
        picture.save(folder + "/backdrop.jpg", "JPEG");
        testfiles::WriteFile(folder + "/icon.ico", "icon bytes");
        testfiles::WriteFile(folder + "/license.txt", "Licence\r\nsecond line\r\n");
        testfiles::WriteFile(folder + "/before.txt", "Before\r\n");
        testfiles::WriteFile(folder + "/after.txt", "After\r\n");
        testfiles::WriteFile(folder + "/Night.json",
                             R"({"Name": "Night", "Title": "Night Sky", "MediaItems": [{"File": "moon.jpg"}]})");
        // Tests change or remove keys of this object before WriteManifest puts it on disk.
        setup = QJsonObject{{"Package", "Night.json"}, {"Copyright", QString::fromUtf8("© 2026 Night")},
                            {"WebAddress", "http://example.org/"}, {"License", "license.txt"},
                            {"InfoBefore", "before.txt"}, {"InfoAfter", "after.txt"}, {"Icon", "icon.ico"},
                            {"BackdropPicture", "backdrop.jpg"}, {"ShowBackdrop", true}, {"StartMenuFolder", true},
                            {"RunLink", true}, {"DesktopIcon", true}, {"DesktopLinkName", "Night Sky"},
                            {"GradientStartColor", 0x00FF8000}, {"GradientEndColor", 0x00000040},
                            {"GradientDirection", 3}, {"Readme", true}, {"ThemeName", "Luna"}};
    }
    // Writes the manifest as it stands at the call, so changes made to setup beforehand are
    // included, and returns its path.
    QString WriteManifest() const
    {
        testfiles::WriteFile(folder + "/setup.json", QJsonDocument(setup).toJson());
        return folder + "/setup.json";
    }
};

}  // namespace

TEST(SspackSetup, BuildsUnpacksAndInstalls)
{
    const SetupSources sources;
    const QString out = sources.folder + "/NightSetup";
    const auto made = Sspack({"setup", sources.WriteManifest(), out});
    ASSERT_EQ(made.exitCode, 0) << made.ErrText();
    EXPECT_TRUE(QFileInfo(out).isExecutable());

    const QString unpacked = sources.folder + "/unpacked";
    const auto unpack = Sspack({"unpack", out, unpacked});
    ASSERT_EQ(unpack.exitCode, 0) << unpack.ErrText();
    const QJsonObject header = QJsonDocument::fromJson(testfiles::ReadFile(unpacked + "/header.json")).object();
    // Fields the manifest leaves out (WebLink, UninstallLink, ConfigureLink, ReadmeFromBefore)
    // come back false. HasBackdropPicture is true because a backdrop picture was given, and the
    // License, InfoBefore, InfoAfter and Icon keys come back under the header's own field names.
    const QJsonObject expected{
        {"Name", "Night"}, {"Copyright", QString::fromUtf8("© 2026 Night")}, {"WebAddress", "http://example.org/"},
        {"LicenseFile", "license.txt"}, {"InfoBeforeFile", "before.txt"}, {"InfoAfterFile", "after.txt"},
        {"GradientStartColor", 0x00FF8000}, {"GradientEndColor", 0x00000040}, {"GradientDirection", 3},
        {"ShowBackdrop", true}, {"StartMenuFolder", true}, {"WebLink", false}, {"UninstallLink", false},
        {"ConfigureLink", false}, {"RunLink", true}, {"DesktopIcon", true}, {"DesktopLinkName", "Night Sky"},
        {"IconFile", "icon.ico"}, {"BackdropPicture", "backdrop.jpg"}, {"HasBackdropPicture", true},
        {"Readme", true}, {"ReadmeFromBefore", false}, {"ThemeName", "Luna"}};
    EXPECT_EQ(header, expected) << QJsonDocument(header).toJson().toStdString();
    // The keys come in the package's field order.
    const QByteArray text = testfiles::ReadFile(unpacked + "/header.json");
    // Comparing positions in the raw text checks key order, which the JSON object comparison above
    // ignores.
    EXPECT_LT(text.indexOf("\"InfoAfterFile\""), text.indexOf("\"GradientStartColor\""));
    EXPECT_LT(text.indexOf("\"HasBackdropPicture\""), text.indexOf("\"ThemeName\""));

    // Each start entry is unpacked byte for byte equal to its source file.
    for (const char* name : {"license.txt", "before.txt", "after.txt", "icon.ico", "backdrop.jpg"})
        EXPECT_EQ(testfiles::ReadFile(unpacked + "/start/" + name), testfiles::ReadFile(sources.folder + "/" + name)) << name;
    // Install entries take the package's Name, Night, with three extensions, and the program entry
    // is the built screen saver itself.
    EXPECT_EQ(QDir(unpacked + "/install").entryList(QDir::Files, QDir::Name),
              QStringList({"Night.mda", "Night.scr", "Night.ssp"}));
    EXPECT_EQ(testfiles::ReadFile(unpacked + "/install/Night.scr"),
              testfiles::ReadFile(testfiles::BuiltProgram("saver/ScreenSaver")));
    // The data files are those `sspack build` makes from the same manifest.
    const QString built = sources.folder + "/built";
    // Building the package manifest on its own gives the reference files for the two data entries.
    ASSERT_EQ(Sspack({"build", sources.folder + "/Night.json", built}).exitCode, 0);
    for (const char* name : {"Night.ssp", "Night.mda"})
        EXPECT_EQ(testfiles::ReadFile(unpacked + "/install/" + name), testfiles::ReadFile(built + "/" + name)) << name;

    // The setup installs them.
    const QString home = testfiles::MakeTempFolder();
    QDir().mkpath(home + "/runtime");
    // The runtime folder gets owner-only permissions, as Qt expects of XDG_RUNTIME_DIR. Together
    // with HOME and XDG_DATA_HOME, this points the install into the temporary folder.
    QFile::setPermissions(home + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    testprocess::RunOptions options;
    options.environment = testprocess::Environment({{"XDG_DATA_HOME", home + "/data"}, {"HOME", home},
                                                    {"XDG_RUNTIME_DIR", home + "/runtime"},
                                                    {"QT_QPA_PLATFORM", "offscreen"}});
    // With --silent the setup must exit with 0 and leave the data file and an executable program
    // under XDG_DATA_HOME/screensavers.
    const auto install = testprocess::RunProgram(out, {"--silent"}, options);
    ASSERT_EQ(install.exitCode, 0) << install.ErrText();
    EXPECT_EQ(testfiles::ReadFile(home + "/data/screensavers/Night.ssp"), testfiles::ReadFile(built + "/Night.ssp"));
    EXPECT_TRUE(QFileInfo(home + "/data/screensavers/Night.scr").isExecutable());
}

TEST(SspackSetup, ManifestsThatCannotBeBuiltLeaveNothing)
{
    // Each case changes or removes one key of an otherwise valid manifest. 1e12 needs more than 32
    // bits, and U+4E2D has no Windows-1252 byte. The last case names a text file as the package
    // manifest, so the error names that file.
    const struct {
        const char* name;
        const char* key;
        QJsonValue value;  // undefined: the key is removed
        const char* fault;
    } cases[] = {
        {"unknown key", "Colour", 1, "Colour: unknown key"},
        {"no package", "Package", QJsonValue::Undefined, "Package: must name the package manifest"},
        {"missing licence", "License", "nowhere.txt", "License: "},
        {"backdrop not a JPEG", "BackdropPicture", "license.txt", "BackdropPicture: must be a JPEG picture"},
        {"flag as a number", "ShowBackdrop", 1, "ShowBackdrop: must be true or false"},
        {"colour too large", "GradientEndColor", 1e12, "GradientEndColor: must be a whole 32-bit number"},
        {"text outside Windows-1252", "Copyright", QString::fromUtf8("\u4e2d"), "Copyright: holds a character"},
        {"package manifest that fails", "Package", "license.txt", "license.txt"},
    };
    for (const auto& c : cases) {
        SetupSources sources;
        if (c.value.isUndefined())
            sources.setup.remove(c.key);
        else
            sources.setup[c.key] = c.value;
        const QString out = sources.folder + "/Out";
        const auto run = Sspack({"setup", sources.WriteManifest(), out});
        // A failed build means exit code 1, the fault in the error output and no output file left
        // behind.
        EXPECT_EQ(run.exitCode, 1) << c.name;
        EXPECT_TRUE(run.err.contains(c.fault)) << c.name << ": " << run.ErrText();
        EXPECT_FALSE(QFile::exists(out)) << c.name;
    }
}

TEST(SspackSetup, UnpackRefusesFilesWithoutSoundPackage)
{
    const QString folder = testfiles::MakeTempFolder();
    testfiles::WriteFile(folder + "/plain", "no package here");
    // "image" is five bytes long, so a start offset of 5 in the trailer points just past it, at
    // the header.
    QByteArray hostile = "image";
    // Header with the name "../x", then a trailer pointing at offset 5.
    const auto appendInt = [&](qint32 v) { hostile.append(reinterpret_cast<const char*>(&v), 4); };
    appendInt(4);
    hostile.append("../x");
    // Forty zero words stand for the remaining fields, each read as an empty string or zero.
    for (int i = 0; i < 40; ++i)
        appendInt(0);
    appendInt(5);
    appendInt(qint32(0xFFEEFFEE));
    testfiles::WriteFile(folder + "/hostile", hostile);
    const struct {
        const char* file;
        const char* fault;
    } cases[] = {{"plain", "no package"}, {"hostile", "Name \"../x\" is not a bare file name"}, {"missing", "missing"}};
    for (const auto& c : cases) {
        const QString out = folder + "/out-" + c.file;
        const auto run = Sspack({"unpack", folder + "/" + c.file, out});
        EXPECT_EQ(run.exitCode, 1) << c.file;
        EXPECT_TRUE(run.err.contains(c.fault)) << c.file << ": " << run.ErrText();
        // A refused unpack creates no output folder.
        EXPECT_FALSE(QFile::exists(out)) << c.file;
    }
}
