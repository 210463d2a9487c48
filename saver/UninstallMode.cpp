/*
 * Carries out the uninstall run. After an optional confirmation it reads the install log beside
 * the program and deletes what the log lists. Then it removes the log, the screen saver entry, the
 * program file, the folder if it is now empty and the uninstall record, in that order.
 * RemoveLoggedItems works on any open device, so it can be used apart from the file handling.
 */
#include "saver/UninstallMode.h"

#include "common/DefaultScreenSaver.h"
#include "common/ErrorReportingApplication.h"
#include "common/UninstallRecord.h"
#include "saver/StartupRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdio>

namespace {

// One line of the log without its end (LF or CR LF); empty at the end of the file.
QString ReadLogLine(QIODevice& log)
{
    QByteArray line = log.readLine();
    // Strips any run of trailing LF and CR, so "a.txt\r\n" gives "a.txt". decodeName turns the
    // bytes into a path in the local file-name encoding.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QFile::decodeName(line);
}

}  // namespace

void RemoveLoggedItems(QIODevice& log)
{
    while (!log.atEnd()) {
        const QString line = ReadLogLine(log);
        // A "folder" line takes the next line as its folder. For example, the lines "a.txt",
        // "folder", "/opt/x", "b.txt" delete a.txt, remove /opt/x only if it is empty, then delete
        // b.txt.
        if (line == QLatin1String("folder"))
            QDir().rmdir(ReadLogLine(log));  // an empty name fails like any other
        else if (!line.isEmpty())
            QFile::remove(line);
    }
}

int RunUninstall(const QString& programPath, TUninstallQuestion question)
{
    if (question == TUninstallQuestion::Ask
        && QMessageBox::question(nullptr, QStringLiteral("Uninstall"), QStringLiteral("Uninstall this Screensaver program?"),
                                 QMessageBox::Yes | QMessageBox::No)
               != QMessageBox::Yes)
        return 0;

    const QString logPath = WithExtension(programPath, QStringLiteral(".log"));
    QFile log(logPath);
    // Returning here leaves every installed file, the log and the record in place.
    if (!log.open(QIODevice::ReadOnly)) {
        const QString message = QStringLiteral("Cannot read the install log %1: %2").arg(logPath, log.errorString());
        if (question == TUninstallQuestion::Ask)
            ErrorReportingApplication::ShowError(message);
        else
            std::fprintf(stderr, "%s\n", qPrintable(message));
        return 1;
    }
    RemoveLoggedItems(log);
    log.close();
    QFile::remove(logPath);

    RemoveDefaultScreenSaver(WithExtension(programPath, QStringLiteral(".scr")));
    SelfDelete(programPath);
    QDir().rmdir(QFileInfo(programPath).path());  // the install folder, when nothing else is left in it
    // completeBaseName keeps inner dots: "/opt/x/My.Saver.scr" gives "My.Saver".
    RemoveUninstallRecord(QFileInfo(programPath).completeBaseName());
    return 0;
}
