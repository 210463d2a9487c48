#pragma once
/* The preferences file of the X screen saver daemon, ~/.xscreensaver: "name: value" lines in
   the X resource style, a line ending in a backslash continued on the next one, comments
   starting with "#", "!" or ";". The `programs:` value is the list of savers, one entry after
   another, each ended by the two characters "\n":

     programs:                                      \
         "Night Sky"  '/home/me/Night Sky.scr' /s   \n\
     -   GL: superquadrics -root                     \n\

   An entry is: an optional "-" (disabled), an optional visual ("GL:"), an optional label in
   double quotes, and the command line, which the daemon runs through /bin/sh.

   This class edits the file's text in memory: lines it is not asked to change are kept
   exactly as they were. */

#include <QString>
#include <QStringList>
#include <optional>

class TXScreenSaverPrefs {
public:
    explicit TXScreenSaverPrefs(const QString& text = {});

    // The file's text after the edits.
    QString Text() const;

    // The value of a resource (its name compared without letter case), trimmed; nothing when
    // the file has no such line.
    std::optional<QString> Value(const QString& name) const;
    // Replaces the value in place; a missing resource is added before `programs:` (at the
    // end when there is none). Later repetitions of the name are removed.
    void SetValue(const QString& name, const QString& value);
    void RemoveValue(const QString& name);

    // The program entries in order, each trimmed; empty when there is no `programs:` line.
    QStringList Programs() const;
    // Rewrites the `programs:` value with these entries, in the daemon's own layout; an
    // empty list removes the line, so that the daemon's own list of savers applies.
    void SetPrograms(const QStringList& entries);

    // The command line of a program entry: without the "-", the visual and the label.
    static QString EntryCommand(const QString& entry);

private:
    struct TLogicalLine {
        QStringList Physical;  // the file's lines, continuation backslashes included
        QString Name;          // resource name; empty for comments and blank lines
        QString Value;         // continuations joined, untrimmed
    };
    qsizetype Find(const QString& name) const;
    void Insert(const QString& beforeName, TLogicalLine line);
    void EndLastLine();

    QList<TLogicalLine> m_lines;
    bool m_endsWithNewline = true;
};

// $HOME/.xscreensaver.
QString XScreenSaverPrefsPath();

// The file is handled as bytes, one character per byte (Latin-1), so that every byte of the
// user's file survives whatever its encoding. This turns text of ours (a path, a label) into
// that form: its UTF-8 bytes, one character each.
QString ToPrefsText(const QString& text);

// Reads the preferences file: its bytes as characters (see ToPrefsText), an empty optional
// when it does not exist. False (with the reason in `error`) when it exists but cannot be read.
bool ReadXScreenSaverPrefs(const QString& path, std::optional<QString>& text, QString& error);

// Replaces the file's content in one step (a temporary file renamed over it): the daemon,
// which re-reads the file when it changes, never sees half of it. A symbolic link is
// followed and kept; the file keeps its permissions.
bool WriteXScreenSaverPrefs(const QString& path, const QString& text, QString& error);
