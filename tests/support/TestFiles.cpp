/*
 * Helpers for tests that handle real files: whole-file writes that fail the test through
 * GoogleTest assertions, whole-file reads that give an empty array on any error, temp folders that
 * outlive their QTemporaryDir, and program paths under the build folder when SS_BINARY_DIR is
 * defined.
 */
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace testfiles {

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A fatal assertion here returns only from WriteFile, so the calling test goes on after a
    // failed write unless it checks for failure itself.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString MakeTempFolder()
{
    QTemporaryDir dir(QDir::tempPath() + "/test-XXXXXX");
    dir.setAutoRemove(false);  // the whole run's temp folder is removed at exit
    return dir.path();
}

QString BuiltProgram(const QString& relativePath)
{
#ifdef SS_BINARY_DIR
    return QStringLiteral(SS_BINARY_DIR) + "/" + relativePath;
#else
    return relativePath;
#endif
}

}  // namespace testfiles
