/*
 * Builds package files on disk for the settings tests. WritePackage writes a hand-built sample,
 * lets `change` edit it through a TMulitFile, and rewrites it. OpenPackage opens such a file for a
 * dialog.
 */
#include "SettingsFixture.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

namespace settingsfixture {

SampleItem Item(std::uint32_t kind)
{
    return {kind, "caption", "item.bin", ".bin", 0, 10, 0, 0, 0};
}

QString WritePackage(const QString& folder, std::initializer_list<SampleItem> mediaItems,
                     std::initializer_list<SampleItem> musicItems,
                     const std::function<void(TScreenSaverFile&)>& change)
{
    const QString path = folder + "/Test.ssp";
    testfiles::WriteFile(path, BuildSampleFile(0x10005, mediaItems, musicItems));
    TMulitFile package;
    EXPECT_TRUE(package.OpenFile(path, true)) << package.LastError().toStdString();
    if (change)
        change(package);
    // Rewrite runs even without a `change`, so the file on disk is always the package writer's own
    // output.
    EXPECT_TRUE(package.Rewrite()) << package.LastError().toStdString();
    package.Close();
    return path;
}

std::unique_ptr<TMulitFile> OpenPackage(const QString& path, bool writable)
{
    auto package = std::make_unique<TMulitFile>();
    EXPECT_TRUE(package->OpenFile(path, writable)) << package->LastError().toStdString();
    return package;
}

}  // namespace settingsfixture
