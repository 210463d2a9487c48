#pragma once
// Running a program to its end as a separate process and collecting what it printed.
//
//   const auto run = testprocess::RunProgram(testfiles::BuiltProgram("tools/sspack/sspack"),
//                                            {"dump", file});
//   ASSERT_EQ(run.exitCode, 0) << run.ErrText();
//
//   testprocess::RunOptions options;
//   options.environment = testprocess::Environment({{"QT_QPA_PLATFORM", "offscreen"}});
//   options.timeoutMs = 20000;
//   const auto other = testprocess::RunProgram(program, arguments, options);

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <utility>

namespace testprocess {

struct RunOptions {
    // Environment of the program; this process's own by default.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // How long the program may run, in milliseconds, before it is killed.
    int timeoutMs = 60000;
    // Folder the program starts in; this process's current folder when empty.
    QString workingDirectory;
    // Bytes written to the program's standard input, which is then closed.
    QByteArray input;
};

struct ProcessResult {
    // The exit code; -1 when the program did not start, was killed by a signal or timed out.
    int exitCode = -1;
    bool started = false;
    bool timedOut = false;  // killed after RunOptions::timeoutMs
    QByteArray out;         // everything written to standard output
    QByteArray err;         // everything written to standard error, plus a line saying why
                            // when the program did not start or timed out

    QString OutText() const { return QString::fromLocal8Bit(out); }
    std::string ErrText() const { return err.toStdString(); }  // for GoogleTest messages
};

// Runs `program` with `arguments` until it ends or the timeout passes (then kills it).
// Standard output and error are collected separately.
ProcessResult RunProgram(const QString& program, const QStringList& arguments,
                         const RunOptions& options = {});

// This process's environment with the given variables set (an empty value removes one).
QProcessEnvironment Environment(std::initializer_list<std::pair<QString, QString>> changes);

}  // namespace testprocess
