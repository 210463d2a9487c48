/*
 * Wraps testprocess::RunProgram so that fixture tools and the built sspack binary run as child
 * processes under one shared timeout.
 */
#include "SspackRun.h"

#include "TestFiles.h"

ProcessResult RunProgram(const QString& program, const QStringList& arguments)
{
    testprocess::RunOptions options;
    options.timeoutMs = 120000;
    return testprocess::RunProgram(program, arguments, options);
}

ProcessResult RunSspack(const QStringList& arguments)
{
    return RunProgram(testfiles::BuiltProgram("tools/sspack/sspack"), arguments);
}
