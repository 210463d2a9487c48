/*
 * Checks FileExists against a fresh temp folder holding a file, two folders and a dangling
 * symlink, using plain paths, ? and * patterns, and the empty path; a pattern counts only when
 * some entry matches it.
 */
#include "TestFiles.h"
#include "common/UnitGlobe.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(FileExists, FindsFilesFoldersAndWildcardMatches)
{
    const QString folder = testfiles::MakeTempFolder();
    testfiles::WriteFile(folder + "/photo.jpg", "x");
    QDir(folder).mkdir("sub");
    QDir(folder).mkdir("empty");
    // The link points at nothing, so it counts as existing only because the entry itself, not its
    // target, is checked.
    ASSERT_EQ(symlink("nowhere", QFile::encodeName(folder + "/dangling").constData()), 0);
    struct {
        QString path;
        bool exists;
    } cases[] = {
        {folder + "/photo.jpg", true},
        {folder + "/sub", true},
        {folder, true},
        {folder + "/dangling", true},  // the link itself is an entry
        {folder + "/missing.jpg", false},
        {folder + "/*.jpg", true},
        {folder + "/ph?to.*", true},
        {folder + "/*.png", false},
        {folder + "/empty/*", false},
        {folder + "/s*/x", false},     // wildcards only in the last component
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileExists(c.path), c.exists) << c.path.toStdString();
}

}  // namespace
