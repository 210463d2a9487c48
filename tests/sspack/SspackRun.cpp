#include "SspackRun.h"

#include "TestFiles.h"

#include <QProcess>

ProcessResult RunProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    ProcessResult result;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    if (process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    return result;
}

ProcessResult RunSspack(const QStringList& arguments)
{
    return RunProgram(testfiles::BuiltProgram("tools/sspack/sspack"), arguments);
}
