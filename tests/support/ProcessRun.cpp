/*
 * Runs a program through QProcess up to one timeout for starting and another for finishing, feeds
 * it optional input, and returns its two output streams and exit state. It also builds
 * environments as edits of the current one.
 */
#include "ProcessRun.h"

#include <QProcess>

namespace testprocess {

ProcessResult RunProgram(const QString& program, const QStringList& arguments, const RunOptions& options)
{
    QProcess process;
    process.setProcessEnvironment(options.environment);
    if (!options.workingDirectory.isEmpty())
        process.setWorkingDirectory(options.workingDirectory);
    process.start(program, arguments);

    ProcessResult result;
    // The start wait uses the same timeoutMs as the finish wait. If the program never starts, the
    // result keeps exitCode -1 and started false.
    if (!process.waitForStarted(options.timeoutMs)) {
        result.err = (program + ": did not start: " + process.errorString() + "\n").toLocal8Bit();
        return result;
    }
    result.started = true;
    if (!options.input.isEmpty())
        process.write(options.input);
    // Closed even when there is no input, so a program reading standard input sees end-of-file
    // instead of waiting until the timeout.
    process.closeWriteChannel();

    if (!process.waitForFinished(options.timeoutMs)) {
        process.kill();
        // Waits for the killed process to end before its pipes are read.
        process.waitForFinished();
        result.timedOut = true;
    }
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    if (result.timedOut)
        result.err += (program + ": killed after " + QString::number(options.timeoutMs) + " ms\n").toLocal8Bit();
    else if (process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    return result;
}

QProcessEnvironment Environment(std::initializer_list<std::pair<QString, QString>> changes)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : changes) {
        // An empty value removes the variable, so a variable cannot be set to an empty string this
        // way.
        if (value.isEmpty())
            environment.remove(name);
        else
            environment.insert(name, value);
    }
    return environment;
}

}  // namespace testprocess
