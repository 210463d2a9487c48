/*
 * Checks the startup helpers that need no window: how the argument list picks a run mode, how the
 * settings file, media archive and folder are derived from the program path, and how a preview
 * parent window id is parsed along with its error text. Each test walks a table of inputs and
 * expected results, so a new case is one more row.
 */
#include "saver/StartupRules.h"

#include <gtest/gtest.h>

namespace {

// An empty list opens the configure mode. A leading "/" or "-" is skipped, and the letters are
// tried in the order C, S, U. "/c:4711" still counts as C and "/z" as S. A second switch sign, as
// in "//s", or any other letter gives Nothing.
TEST(RunMode, TheFirstMatchingLetterOfTheFirstArgumentPicksTheMode)
{
    struct {
        QStringList arguments;
        TRunMode mode;
    } cases[] = {
        {{}, TRunMode::Configure},
        {{"/c:4711"}, TRunMode::Configure},
        {{"/C"}, TRunMode::Configure},
        {{"-C"}, TRunMode::Configure},
        {{"c"}, TRunMode::Configure},
        {{"SC"}, TRunMode::Configure},  // C is tested before S
        {{"/s"}, TRunMode::Show},
        {{"/z"}, TRunMode::Show},
        {{"us"}, TRunMode::Show},       // S is tested before U
        {{"/p", "123"}, TRunMode::Preview},
        {{"/v"}, TRunMode::ViewOnly},
        {{"/u"}, TRunMode::Uninstall},
        {{"u"}, TRunMode::Uninstall},
        {{"/x"}, TRunMode::Nothing},
        {{"/"}, TRunMode::Nothing},
        {{""}, TRunMode::Nothing},
        {{"//s"}, TRunMode::Nothing},   // only the first two characters count
        {{"/x", "/s"}, TRunMode::Nothing},  // only the first argument counts
        {{"--window-id"}, TRunMode::Nothing},
    };
    // The joined arguments label a failing row, because the enum value alone does not say which
    // input failed.
    for (const auto& c : cases)
        EXPECT_EQ(ParseRunMode(c.arguments), c.mode) << c.arguments.join(' ').toStdString();
}

TEST(SettingsBinding, OnlyTheProgramsExtensionIsReplaced)
{
    struct {
        QString program, settings, archive, folder;
    } cases[] = {
        {"/usr/local/bin/Aquarium.scr", "/usr/local/bin/Aquarium.ssp", "/usr/local/bin/Aquarium.mda", "/usr/local/bin"},
        {"/home/me/my.savers/Fish.v2.exe", "/home/me/my.savers/Fish.v2.ssp", "/home/me/my.savers/Fish.v2.mda",
         "/home/me/my.savers"},
        {"/opt/x.ssp.d/Saver", "/opt/x.ssp.d/Saver.ssp", "/opt/x.ssp.d/Saver.mda", "/opt/x.ssp.d"},
        {"/Saver.scr", "/Saver.ssp", "/Saver.mda", "/"},
    };
    // The settings path returned here is fed to MediaArchiveFor, so a wrong settings name also
    // fails the archive check. The "/opt/x.ssp.d" row shows that a dot in a folder name is not
    // taken as the extension.
    for (const auto& c : cases) {
        const QString settings = BindSettingsFile(c.program);
        EXPECT_EQ(settings, c.settings);
        EXPECT_EQ(MediaArchiveFor(settings), c.archive);
        EXPECT_EQ(ProgramFolder(c.program), c.folder);
    }
}

// Blanks around the number are accepted, but a sign, a bare "0x" or trailing letters are not.
TEST(PreviewParent, IsADecimalOrHexadecimalWindowId)
{
    struct {
        QString text;
        std::optional<WId> id;
    } cases[] = {
        {"4711", 4711},
        {"0x1a00007", 0x1a00007},
        {"0X1A", 0x1a},
        {" 42 ", 42},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"12abc", std::nullopt},
        {"0x", std::nullopt},
        {"-5", std::nullopt},
        {"+5", std::nullopt},
    };
    // Only rejected rows are checked for the error text, which quotes the input exactly as given.
    for (const auto& c : cases) {
        QString error;
        EXPECT_EQ(ParsePreviewParent(c.text, error), c.id) << c.text.toStdString();
        if (!c.id) {
            EXPECT_EQ(error, QStringLiteral("'%1' is not a valid integer value").arg(c.text));
        }
    }
}

}  // namespace
