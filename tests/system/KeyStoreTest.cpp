// The key store: one INI file per key in the private data folder of the test run.
#include "TestFiles.h"
#include "platform/system/KeyStore.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// The folder is the XDG data folder plus "screensaver-keys". A slash in the key name becomes a
// subfolder, and a space stays as it is in the file name. The file holds one "[Values]" section
// with a name=value line for each value.
TEST(KeyStore, KeysLiveInTheDataFolderAsIniFiles)
{
    EXPECT_EQ(KeyStoreFolder(), QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + "/screensaver-keys");
    ASSERT_TRUE(WriteKeyValues("Uninstall/Night Sky", {{"DisplayName", "Night Sky"}}));
    const QByteArray text = testfiles::ReadFile(KeyStoreFolder() + "/Uninstall/Night Sky.ini");
    EXPECT_EQ(text, "[Values]\nDisplayName=Night Sky\n");
    EXPECT_TRUE(DeleteKey("Uninstall/Night Sky"));
}

TEST(KeyStore, ValuesRoundTripWhateverTheyHold)
{
    // Each value holds something the INI syntax treats specially: surrounding spaces, equals
    // signs, line breaks of both kinds, backslashes, a section header, quotes, an empty string and
    // non-ASCII text.
    const TKeyValues values = {
        {"Plain", "value"},
        {"Spaces", "  padded  "},
        {"Equals", "a=b=c"},
        {"Lines", "one\ntwo\r\nthree"},
        {"Backslashes", "C:\\Windows\\n\\\\"},
        {"Section", "[Values]"},
        {"Empty", ""},
        {"Unicode", "Nuit étoilée ✨"},
        {"Quotes", "\"it's\""},
    };
    ASSERT_TRUE(WriteKeyValues("Round/Trip", values));
    // The whole map is compared, so a value that is lost or added on the way fails the test just
    // as a changed one does.
    EXPECT_EQ(ReadKeyValues("Round/Trip"), values);
    EXPECT_TRUE(DeleteKey("Round/Trip"));
}

TEST(KeyStore, WritingKeepsValuesNotGivenAndReplacesGivenOnes)
{
    ASSERT_TRUE(WriteKeyValues("Merge", {{"A", "1"}, {"B", "2"}}));
    // The second write merges with the first: A is untouched, B is overwritten with "two" and C is
    // new.
    ASSERT_TRUE(WriteKeyValues("Merge", {{"B", "two"}, {"C", "3"}}));
    EXPECT_EQ(ReadKeyValues("Merge"), (TKeyValues{{"A", "1"}, {"B", "two"}, {"C", "3"}}));
    EXPECT_TRUE(DeleteKey("Merge"));
}

TEST(KeyStore, DeletedAndMissingKeysReadAsNothing)
{
    // A key that was never written reads as no value at all, which is not the same as an empty
    // map, and deleting it reports false.
    EXPECT_FALSE(ReadKeyValues("Never/Written").has_value());
    EXPECT_FALSE(DeleteKey("Never/Written"));
    ASSERT_TRUE(WriteKeyValues("Gone", {{"A", "1"}}));
    EXPECT_TRUE(DeleteKey("Gone"));
    EXPECT_FALSE(ReadKeyValues("Gone").has_value());
    // The .ini file itself is removed, not just emptied.
    EXPECT_FALSE(QFile::exists(KeyStoreFolder() + "/Gone.ini"));
}

TEST(KeyStore, KeyNamesThatLeaveTheStoreAreRefused)
{
    // This is where "../escaped" would land: the parent of the store folder.
    const QString outside = QFileInfo(KeyStoreFolder()).path() + "/escaped.ini";
    // The names are empty, climb out with "..", have an empty part or a leading or trailing slash,
    // are ".", or hold a backslash or a line break.
    for (const char* key : {"", "../escaped", "Uninstall/../../escaped", "a//b", "/abs", "a/", ".", "back\\slash",
                            "new\nline"}) {
        // A refused name maps to an empty path, and every operation on it fails.
        EXPECT_EQ(KeyStoreFile(key), QString()) << key;
        EXPECT_FALSE(WriteKeyValues(key, {{"A", "1"}})) << key;
        EXPECT_FALSE(ReadKeyValues(key).has_value()) << key;
        EXPECT_FALSE(DeleteKey(key)) << key;
    }
    EXPECT_FALSE(QFile::exists(outside));
}

TEST(KeyStore, ValueNamesThatWouldBreakTheFileAreRefused)
{
    // The value names are empty, contain '=', look like a section or a comment, start with a
    // space, or hold a line break.
    for (const char* name : {"", "a=b", "[Section]", ";comment", " padded", "new\nline"})
        EXPECT_FALSE(WriteKeyValues("Names", {{name, "x"}})) << name;
    // No refused write created the key, not even an empty one.
    EXPECT_FALSE(ReadKeyValues("Names").has_value());
}

TEST(KeyStore, AKeyThatCannotBeWrittenIsReported)
{
    QDir().mkpath(KeyStoreFolder() + "/Blocked/Key.ini");  // a folder where the file would go
    EXPECT_FALSE(WriteKeyValues("Blocked/Key", {{"A", "1"}}));
    // The blocking folder is removed so that later tests find the store as before.
    QDir(KeyStoreFolder() + "/Blocked").removeRecursively();
}

}  // namespace
