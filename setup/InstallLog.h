#pragma once
// The install log "<Name>.log" beside the installed program: one path per line, in the order
// the items were made, with a line "folder" before the path of a folder to remove. The
// uninstall reads it from the top, so every item inside a folder comes before the folder.

#include <QFile>
#include <QString>
#include <QStringList>

class TInstallLog {
public:
    // Creates the log afresh (an existing one is replaced). False, with the reason in
    // `error`, when it cannot be created.
    bool Create(const QString& path, QString& error);

    // Writes one line and hands it to the disk's cache at once, so that the log always lists
    // what is already there. False when it could not be written.
    bool Add(const QString& line);
    // Writes "folder" and the folder's path.
    bool AddFolder(const QString& folder);

    // Closes the log. False, with the reason in `error`, when the last lines did not reach it.
    bool Close(QString& error);

    // Removes everything the log lists, as the uninstall would, and then the log itself: a
    // failed install leaves nothing behind that nobody could remove.
    void RollBack();

    const QStringList& Lines() const { return m_lines; }
    QString Path() const { return m_file.fileName(); }

private:
    QFile m_file;
    QStringList m_lines;
};

// True when a log line could name this path: no line break or other control character
// could split it into two lines, one of them a path the log never meant.
bool FitsOnALogLine(const QString& path);
