/*
 * Builds the setups that the wizard tests start from. OpenSetup reads a TestPackage from a memory
 * buffer and extracts its start entries into a fresh folder. PackageWithTexts makes a package with
 * three install entries and whichever texts are asked for.
 */
#include "SetupFixture.h"

#include "TestFiles.h"

namespace setuptest {

OpenSetup::OpenSetup(const TestPackage& package, QString systemFolder) : bytes(package.Bytes())
{
    stream.setData(bytes);
    stream.open(QIODevice::ReadOnly);
    reader = std::make_unique<TPackageReader>(stream);
    place.TempFolder = testfiles::MakeTempFolder();
    place.SystemFolder = systemFolder.isEmpty() ? testfiles::MakeTempFolder() : systemFolder;
    QStringList written;
    // Extraction runs only when Open succeeds. On success error stays empty, which is what Ok()
    // reports.
    if (!reader->Open(data) || !reader->ExtractStartEntries(place.TempFolder, written))
        error = reader->LastError();
}

TestPackage PackageWithTexts(const QByteArray& name, bool license, bool infoBefore, bool infoAfter)
{
    TestPackage package = TestPackage::Minimal();
    package.Set("Name", name);
    package.InstallEntries = {{name + ".scr", "#!/bin/sh\n"}, {name + ".ssp", "settings"}, {name + ".mda", "media"}};
    const std::tuple<bool, const char*, QByteArray> texts[] = {
        {license, "LicenseFile", "license"}, {infoBefore, "InfoBeforeFile", "before"}, {infoAfter, "InfoAfterFile", "after"}};
    // Texts are added in the order licence, before, after, which is the order their start entries
    // are read back.
    for (const auto& [present, field, kind] : texts) {
        if (!present)
            continue;
        package.Set(field, kind + ".txt");
        package.StartEntries.push_back(kind + " text of " + name + "\r\nsecond line\r\n");
    }
    return package;
}

}  // namespace setuptest
