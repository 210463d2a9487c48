#pragma once
// Freedesktop desktop entries: the shortcuts of this system on Linux. A program shortcut is a
// `Type=Application` entry whose Exec line starts the program with its arguments; a shortcut
// to a document or a web address is a `Type=Link` entry with its URL.

#include <QString>
#include <QStringList>

enum class TDesktopEntryType { Application, Link };

struct TDesktopEntry {
    TDesktopEntryType Type = TDesktopEntryType::Application;
    QString Name;           // the label desktops show
    QString Comment;        // the description (tooltip); empty: none
    QString Icon;           // an absolute picture path or an icon theme name; empty: none
    QStringList Command;    // Application: the program's absolute path, then its arguments
    QString WorkingFolder;  // Application: the folder the program starts in; empty: none
    QString Url;            // Link: the address it opens
};

// The Exec value that runs `command` exactly: an argument holding a space or any character
// the Desktop Entry format reserves is put in double quotes with '"', '`', '$' and '\'
// escaped, and every '%' is doubled so that no field code is ever seen. The result still
// needs the string escapes of DesktopStringValue when written into an entry.
QString DesktopExecValue(const QStringList& command);

// `text` escaped as a desktop entry string value: backslash, newline, tab and carriage
// return as "\\", "\n", "\t", "\r", and a leading space as "\s" (readers strip it otherwise).
QString DesktopStringValue(const QString& text);

// The whole entry as the file's UTF-8 text: the [Desktop Entry] group, Version 1.0. A program
// whose path holds a "%" is started through /bin/sh (`sh -c 'exec "$0" "$@"' program ...`,
// the path passed as a parameter, never as script): GLib looks the program up before it
// turns "%%" back into "%", and would refuse the entry.
QByteArray DesktopEntryText(const TDesktopEntry& entry);

// Writes the entry to `path`, replacing any file there in one step (a reader never sees a
// half-written entry). Returns false, with the reason in `error` when given, on failure.
bool WriteDesktopEntry(const QString& path, const TDesktopEntry& entry, QString* error = nullptr);
