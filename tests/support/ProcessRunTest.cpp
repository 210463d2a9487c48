// The shared process runner on real programs: exit codes, separate output channels, the
// environment, input, the working folder, and programs that hang, crash or do not exist.
#include "ProcessRun.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

using testprocess::ProcessResult;
using testprocess::RunOptions;
using testprocess::RunProgram;

namespace {

// Runs the script through /bin/sh -c, so one string can set the exit code, write to either channel
// or send a signal; options default to none.
ProcessResult Shell(const QString& script, const RunOptions& options = {})
{
    return RunProgram("/bin/sh", {"-c", script}, options);
}

}  // namespace

TEST(ProcessRun, ReportsExitCodesAndKeepsTheTwoOutputsApart)
{
    struct Case {
        const char* script;
        int exitCode;
        QByteArray out;
        QByteArray err;
    };
    // The NUL case uses QByteArrayLiteral so the expected bytes keep all three characters; a plain
    // char literal would end at the NUL. In the last case $$ is the shell's own process, so it
    // kills itself with SIGKILL after printing.
    const Case cases[] = {
        {"exit 0", 0, "", ""},
        {"echo out; echo err >&2; exit 3", 3, "out\n", "err\n"},
        {"printf 'a\\0b'; exit 255", 255, QByteArrayLiteral("a\0b"), ""},
        {"echo before; kill -KILL $$", -1, "before\n", ""},  // killed by a signal: no exit code
    };
    for (const Case& c : cases) {
        const ProcessResult run = Shell(c.script);
        EXPECT_TRUE(run.started) << c.script;
        EXPECT_FALSE(run.timedOut) << c.script;
        EXPECT_EQ(run.exitCode, c.exitCode) << c.script;
        EXPECT_EQ(run.out, c.out) << c.script;
        EXPECT_EQ(run.err, c.err) << c.script;
    }
}

TEST(ProcessRun, PassesTheEnvironmentInputAndWorkingFolder)
{
    RunOptions options;
    // HOME is given an empty value, and the script's ${HOME-unset} prints "unset", so the test
    // requires an empty value to leave HOME out of the program's environment rather than set it
    // empty.
    options.environment = testprocess::Environment({{"SS_PROBE", "set here"}, {"HOME", ""}});
    options.input = "line one\nline two\n";
    options.workingDirectory = testfiles::MakeTempFolder();
    // pwd must print the working folder exactly as given, and cat copies the input to the output
    // after the first line.
    const ProcessResult run = Shell("echo \"$SS_PROBE|${HOME-unset}|$(pwd)\"; cat", options);
    ASSERT_EQ(run.exitCode, 0) << run.ErrText();
    EXPECT_EQ(run.OutText(), "set here|unset|" + options.workingDirectory + "\nline one\nline two\n");
}

TEST(ProcessRun, KillsAProgramThatOutlivesItsTime)
{
    RunOptions options;
    options.timeoutMs = 300;
    // exec makes sleep replace the shell, so the process timed out and killed is sleep itself and
    // not a shell waiting on a separate child.
    const ProcessResult run = Shell("echo started; exec sleep 30", options);
    EXPECT_TRUE(run.started);
    EXPECT_TRUE(run.timedOut);
    EXPECT_EQ(run.exitCode, -1);
    EXPECT_EQ(run.out, "started\n");  // what it printed before is kept
    EXPECT_TRUE(run.err.contains("killed after 300 ms")) << run.ErrText();
}

TEST(ProcessRun, AProgramThatDoesNotExistDoesNotStart)
{
    // A name inside a fresh, empty folder cannot exist there.
    const ProcessResult run = RunProgram(testfiles::MakeTempFolder() + "/no-such-program", {});
    EXPECT_FALSE(run.started);
    EXPECT_EQ(run.exitCode, -1);
    EXPECT_TRUE(run.err.contains("did not start")) << run.ErrText();
}
