#pragma once
// Small helpers for tests that work on real files.

#include <QByteArray>
#include <QString>

namespace testfiles {

// Writes bytes to a file, replacing it; fails the current test when it cannot.
void WriteFile(const QString& path, const QByteArray& bytes);

// Reads a whole file; an empty array when it cannot be read.
QByteArray ReadFile(const QString& path);

// A fresh folder inside the test run's private temp folder.
QString MakeTempFolder();

// Path of a program built by this project, for tests that run it as a process.
QString BuiltProgram(const QString& relativePath);

}  // namespace testfiles
