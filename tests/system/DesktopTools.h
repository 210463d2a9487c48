#pragma once
// The freedesktop tools that tests check desktop entries with: the validator of
// desktop-file-utils and GLib's launcher, which parses an entry as desktops do and runs it.

#include <QString>
#include <QStringList>
#include <ostream>

// Test messages show a QString as its text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace desktoptools {

// Runs desktop-file-validate on the entry; empty when it passes, else what it reported.
QString ValidationErrors(const QString& entryPath);

// A shell script at `path` that writes its arguments, one per line in brackets, and then its
// working folder ("pwd=...") into `record` when it runs.
void WriteRecorder(const QString& path, const QString& record);

// Starts the entry through GLib (gio launch) and waits for the recorder to write `record`;
// returns what it recorded (empty when nothing ran within the time).
QString LaunchAndRecord(const QString& entryPath, const QString& record);

// What the recorder writes for these arguments and working folder.
QString Recorded(const QStringList& arguments, const QString& workingFolder);

// One value of the [Desktop Entry] group as it stands in the file (not unescaped).
QString RawValue(const QString& entryPath, const QString& key);

}  // namespace desktoptools
