#pragma once
// The engine's uninstall run (the letter U): removes everything the setup program installed,
// as its install log lists it, the saver's entry in the X screen saver's preferences, the
// program's own file and the uninstall record.

#include <QString>

class QIODevice;

enum class TUninstallQuestion { Ask, Skip };

// Runs the uninstall for the program at `programPath` (the ".scr" or the ".exe" copy) and
// returns the exit code: 0 when it was done or the user answered No, 1 when the install log
// "<program>.log" cannot be read (then nothing is removed and the record is kept). The
// install folder goes too when nothing else is left in it. With Ask, the user confirms
// first and a failure is shown in an error box; with Skip (the argument "--silent") there
// is no question and a failure goes to standard error only.
int RunUninstall(const QString& programPath, TUninstallQuestion question);

// Deletes what an open install log lists, from the top: every line names a file to delete,
// except that a line "folder" announces a folder on the next line, removed only when empty.
// Failures are skipped silently.
void RemoveLoggedItems(QIODevice& log);
