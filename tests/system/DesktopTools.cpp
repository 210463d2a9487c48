/*
 * Runs the freedesktop tools on entry files and builds the recorder script that tests launch
 * through them. WriteRecorder writes a shell script that records its arguments and working folder;
 * LaunchAndRecord removes any old record, runs gio launch on the entry and polls until the script
 * has written the record; Recorded builds the text a correct launch produces, for comparison.
 * ValidationErrors and RawValue read the entry file itself, through desktop-file-validate and as
 * plain lines.
 */
#include "DesktopTools.h"

#include "TestFiles.h"
#include "TestWait.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace desktoptools {

QString ValidationErrors(const QString& entryPath)
{
    QProcess validator;
    validator.start(QStringLiteral("desktop-file-validate"), {entryPath});
    if (!validator.waitForFinished(20000))
        return QStringLiteral("desktop-file-validate did not finish");
    const QString output = QString::fromUtf8(validator.readAllStandardOutput() + validator.readAllStandardError());
    // A zero exit code is not enough: output containing "error" also counts as failure.
    if (validator.exitStatus() != QProcess::NormalExit || validator.exitCode() != 0 || output.contains("error"))
        return output.isEmpty() ? QStringLiteral("desktop-file-validate failed") : output;
    return {};
}

void WriteRecorder(const QString& path, const QString& record)
{
    // The script writes to a .tmp file and renames it, so a record that exists is already complete
    // and polling for the file suffices.
    QString script = QStringLiteral("#!/bin/sh\n{ for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; "
                                    "printf 'pwd=%s\\n' \"$(pwd)\"; } > '%1.tmp'\nmv '%1.tmp' '%1'\n");
    QString quoted = record;
    // Each ' in the record path becomes '\'' so the path stays one single-quoted shell word.
    quoted.replace("'", "'\\''");
    testfiles::WriteFile(path, script.arg(quoted).toUtf8());
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString LaunchAndRecord(const QString& entryPath, const QString& record)
{
    // Removes an earlier run's record so a stale file cannot end the wait.
    QFile::remove(record);
    QProcess launcher;
    launcher.setProcessChannelMode(QProcess::MergedChannels);
    launcher.start(QStringLiteral("gio"), {QStringLiteral("launch"), entryPath});
    if (!launcher.waitForFinished(20000)) {
        ADD_FAILURE() << "gio launch did not finish";
        return {};
    }
    EXPECT_EQ(launcher.exitCode(), 0) << launcher.readAll().constData();
    // The launched program runs on its own, so the record is polled for up to ten seconds; a
    // timeout returns empty, which fails the caller's comparison.
    if (!testfiles::WaitUntil([&] { return QFile::exists(record); }, 10000))
        return {};
    return QString::fromUtf8(testfiles::ReadFile(record));
}

QString Recorded(const QStringList& arguments, const QString& workingFolder)
{
    QString text;
    for (const QString& argument : arguments)
        text += "[" + argument + "]\n";
    return text + "pwd=" + workingFolder + "\n";
}

QString RawValue(const QString& entryPath, const QString& key)
{
    const QStringList lines = QString::fromUtf8(testfiles::ReadFile(entryPath)).split('\n');
    for (const QString& line : lines) {
        if (line.startsWith(key + "="))
            return line.mid(key.size() + 1);
    }
    return {};
}

}  // namespace desktoptools
