#pragma once
// Running sspack and the third-party tools that make fixtures, as processes.

#include <QByteArray>
#include <QString>
#include <QStringList>

struct ProcessResult {
    int exitCode = -1;  // -1 when the process did not start or end normally
    QByteArray out, err;
};

ProcessResult RunProgram(const QString& program, const QStringList& arguments);
ProcessResult RunSspack(const QStringList& arguments);
