// Shell-quoted words are run through /bin/sh: each must come out as exactly one word, unchanged.
#include "platform/system/ShellQuote.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Each quoted word goes to printf '%s' through sh -c. The output equals the word only if the shell
// passed it on as exactly one argument, with no splitting, globbing, expansion or command
// substitution.
TEST(ShellQuote, EveryWordSurvivesTheShellUnchanged)
{
    const QStringList words = {"plain",       "/home/me/.local/share/screensavers/Night.scr", "two words", "it's",
                               "'", "''",     "\"quoted\"", "$HOME", "`id`", "$(id)", "a;b", "a|b", "a&b", "*", "?",
                               "~", "#x",     "a\\b", "new\nline", "tab\t", "", "ünïcödé", "-n", "100%", "!x"};
    for (const QString& word : words) {
        QProcess shell;
        shell.start("/bin/sh", {"-c", "printf '%s' " + ShellQuote(word)});
        ASSERT_TRUE(shell.waitForFinished(10000));
        EXPECT_EQ(QString::fromUtf8(shell.readAllStandardOutput()), word) << ShellQuote(word).toStdString();
    }
}

TEST(ShellQuote, PlainWordsStayUnquoted)
{
    EXPECT_EQ(ShellQuote("/usr/bin/x-1_2.scr"), "/usr/bin/x-1_2.scr");
    EXPECT_EQ(ShellQuote("a b"), "'a b'");
    // A single quote inside is written as '\'' : the quoted part is closed, an escaped quote
    // follows, and quoting starts again.
    EXPECT_EQ(ShellQuote("it's"), "'it'\\''s'");
}

}  // namespace
