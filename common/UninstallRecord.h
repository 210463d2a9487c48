#pragma once
// The uninstall record of an installed saver, kept in the key store (see
// platform/system/KeyStore.h) under "Uninstall/<Name>", and the removal of the program file.

#include <QString>

// The key store key of a product's uninstall record.
QString UninstallRecordKey(const QString& name);

// Writes the record of `name`, creating its key when missing: "DisplayIcon" and
// "UninstallString" name "<system folder>/<name>.scr" (the latter with the argument "u"; the
// path shell-quoted when it needs it), "DisplayName" is `name`. False when the key cannot be
// written; nothing is reported.
bool WriteUninstallRecord(const QString& name);

// Deletes the record of `name` with its values. False when there was none to delete.
bool RemoveUninstallRecord(const QString& name);

// Deletes the running program's own file. A running program's file can be removed at once
// here: the process keeps its image until it ends. False when the file could not be removed.
bool SelfDelete(const QString& programPath);
