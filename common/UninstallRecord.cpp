/*
 * Writes and deletes a saver's uninstall record in the key store under a key built from its name,
 * and deletes a program file.
 */
#include "common/UninstallRecord.h"

#include "common/UnitGlobe.h"
#include "platform/system/KeyStore.h"
#include "platform/system/ShellQuote.h"

#include <QFile>

QString UninstallRecordKey(const QString& name)
{
    return QStringLiteral("Uninstall/") + name;
}

bool WriteUninstallRecord(const QString& name)
{
    // The record always names the copy in the install folder, not the program that writes it.
    const QString program = GetSystemDir() + QLatin1Char('/') + name + QStringLiteral(".scr");
    return WriteKeyValues(UninstallRecordKey(name), {
                                                        {QStringLiteral("DisplayIcon"), program},
                                                        {QStringLiteral("DisplayName"), name},
                                                        {QStringLiteral("UninstallString"), ShellQuote(program) + QStringLiteral(" u")},
                                                    });
}

bool RemoveUninstallRecord(const QString& name)
{
    return DeleteKey(UninstallRecordKey(name));
}

bool SelfDelete(const QString& programPath)
{
    return QFile::remove(programPath);
}
