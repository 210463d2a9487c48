/*
 * Splits the preferences text into logical lines, each holding the physical lines it spans and the
 * name and value parsed from them, edits that list and joins the physical lines back into text.
 * Lines that no edit touches keep their exact text, since only set entries get new physical lines.
 * The file helpers treat the content as Latin-1 bytes, and writing goes through QSaveFile.
 */
#include "platform/system/XScreenSaverPrefs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

// The two characters backslash and n, not a newline: the separator between program entries.
const QString EntryEnd = QStringLiteral("\\n");

bool IsComment(const QString& line)
{
    const QString start = line.trimmed();
    return start.isEmpty() || start.startsWith(QLatin1Char('#')) || start.startsWith(QLatin1Char('!'))
           || start.startsWith(QLatin1Char(';'));
}

QString WithoutContinuation(const QString& line)
{
    return line.endsWith(QLatin1Char('\\')) ? line.chopped(1) : line;
}

}  // namespace

TXScreenSaverPrefs::TXScreenSaverPrefs(const QString& text)
{
    // A trailing newline leaves an empty last element, removed here and restored by Text(): "a:
    // 1\n" gives one line, and empty text gives none.
    QStringList physical = text.split(QLatin1Char('\n'));
    m_endsWithNewline = text.isEmpty() || text.endsWith(QLatin1Char('\n'));
    if (m_endsWithNewline)
        physical.removeLast();
    for (qsizetype i = 0; i < physical.size(); ++i) {
        TLogicalLine line;
        line.Physical += physical[i];
        // The daemon joins a line that ends in a backslash with the next one, comments too.
        while (line.Physical.last().endsWith(QLatin1Char('\\')) && i + 1 < physical.size())
            line.Physical += physical[++i];
        // Only the first physical line decides whether the whole is a comment; a line without a
        // colon, or with one at its start, gets no name and is only carried through to Text().
        if (!IsComment(line.Physical.first())) {
            QString joined;
            for (const QString& part : line.Physical)
                joined += WithoutContinuation(part);
            const qsizetype colon = joined.indexOf(QLatin1Char(':'));
            if (colon > 0) {
                line.Name = joined.left(colon).trimmed();
                line.Value = joined.mid(colon + 1);
            }
        }
        m_lines += line;
    }
}

QString TXScreenSaverPrefs::Text() const
{
    QStringList physical;
    for (const TLogicalLine& line : m_lines)
        physical += line.Physical;
    QString text = physical.join(QLatin1Char('\n'));
    // A store with no lines gives an empty text, not a lone newline.
    if (m_endsWithNewline && !physical.isEmpty())
        text += QLatin1Char('\n');
    return text;
}

qsizetype TXScreenSaverPrefs::Find(const QString& name) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

std::optional<QString> TXScreenSaverPrefs::Value(const QString& name) const
{
    const qsizetype i = Find(name);
    if (i < 0)
        return std::nullopt;
    return m_lines[i].Value.trimmed();
}

void TXScreenSaverPrefs::EndLastLine()
{
    // A file that did not end its last line gets it ended; a last line that ends in a
    // backslash gets an empty line after it, or it would swallow what follows.
    m_endsWithNewline = true;
    if (!m_lines.isEmpty() && m_lines.last().Physical.last().endsWith(QLatin1Char('\\')))
        m_lines.last().Physical += QString();
}

void TXScreenSaverPrefs::Insert(const QString& beforeName, TLogicalLine line)
{
    const qsizetype before = Find(beforeName);
    // Without a line of that name the new one goes at the end, after the last line has been ended.
    if (before < 0)
        EndLastLine();
    m_lines.insert(before < 0 ? m_lines.size() : before, std::move(line));
}

void TXScreenSaverPrefs::SetValue(const QString& name, const QString& value)
{
    TLogicalLine line;
    line.Name = name;
    line.Value = value;
    // A fresh single physical line replaces the old one with all its continuations.
    line.Physical += name + QStringLiteral(":\t\t") + value;
    const qsizetype at = Find(name);
    if (at < 0) {
        Insert(QStringLiteral("programs"), line);
        return;
    }
    m_lines[at] = line;
    // Later duplicates are removed from the back so that the indexes still to be checked stay
    // valid.
    for (qsizetype i = m_lines.size() - 1; i > at; --i) {
        if (m_lines[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            m_lines.removeAt(i);
    }
}

void TXScreenSaverPrefs::RemoveValue(const QString& name)
{
    for (qsizetype i = m_lines.size() - 1; i >= 0; --i) {
        if (m_lines[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            m_lines.removeAt(i);
    }
}

QStringList TXScreenSaverPrefs::Programs() const
{
    QStringList entries;
    const std::optional<QString> value = Value(QStringLiteral("programs"));
    if (!value)
        return entries;
    // A value of `"A" x /s\n- y\n`, with \n as two characters, yields `"A" x /s` and `- y`; the
    // empty piece after the last separator is dropped.
    for (const QString& entry : value->split(EntryEnd)) {
        if (!entry.trimmed().isEmpty())
            entries += entry.trimmed();
    }
    return entries;
}

void TXScreenSaverPrefs::SetPrograms(const QStringList& entries)
{
    if (entries.isEmpty()) {
        RemoveValue(QStringLiteral("programs"));
        return;
    }
    // The daemon's own layout: every entry on a line of its own ended by "\n\", and an
    // empty line after the last one, where the continuation stops.
    TLogicalLine line;
    line.Name = QStringLiteral("programs");
    line.Physical += QStringLiteral("programs:\t\t\t\t\t\t\t      \\");
    for (const QString& entry : entries) {
        line.Physical += QStringLiteral("\t\t") + entry + QStringLiteral("\t\t\\n\\");
        line.Value += entry + EntryEnd;
    }
    line.Physical += QString();
    const qsizetype at = Find(line.Name);
    if (at < 0) {
        EndLastLine();
        m_lines += line;
        return;
    }
    m_lines[at] = line;
    for (qsizetype i = m_lines.size() - 1; i > at; --i) {
        if (m_lines[i].Name == line.Name)
            m_lines.removeAt(i);
    }
}

QString TXScreenSaverPrefs::EntryCommand(const QString& entry)
{
    // Removes, in this order, an optional "-", an optional visual such as "GL:" and an optional
    // double-quoted label: "-   GL: superquadrics -root" gives "superquadrics -root".
    static const QRegularExpression prefix(QStringLiteral(R"(^\s*-?\s*(?:[A-Za-z][A-Za-z0-9_-]*:)?\s*(?:"[^"]*")?\s*)"));
    QString command = entry;
    command.remove(prefix);
    return command.trimmed();
}

QString XScreenSaverPrefsPath()
{
    return QDir::homePath() + QStringLiteral("/.xscreensaver");
}

QString ToPrefsText(const QString& text)
{
    // "é" becomes two characters, one per UTF-8 byte, which toLatin1 in the writer turns back into
    // those same bytes.
    return QString::fromLatin1(text.toUtf8());
}

bool ReadXScreenSaverPrefs(const QString& path, std::optional<QString>& text, QString& error)
{
    QFile file(path);
    if (!file.exists()) {
        // A missing file is not an error: the optional is emptied and `error` left untouched.
        text.reset();
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    // Latin-1 maps every byte to one character, so no byte is lost or replaced on the way in.
    text = QString::fromLatin1(file.readAll());
    return true;
}

bool WriteXScreenSaverPrefs(const QString& path, const QString& text, QString& error)
{
    // Write through a link (the user's dot-file manager keeps it) and keep the rights.
    const QFileInfo info(path);
    // Saving onto the link's target leaves the link itself in place.
    const QString target = info.isSymLink() ? info.symLinkTarget() : path;
    QSaveFile file(target);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(text.toLatin1());
        // A failed write also makes commit fail, so this one check covers both.
        if (file.commit())
            return true;
    }
    error = target + QStringLiteral(": ") + file.errorString();
    return false;
}
