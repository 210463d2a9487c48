/*
 * Turns a TDesktopEntry into desktop entry text: every value passes through DesktopStringValue in
 * AddLine, and the Exec value is first built argument by argument by ExecArgument.
 * WriteDesktopEntry writes the result through QSaveFile.
 */
#include "platform/system/DesktopEntry.h"

#include <QSaveFile>

namespace {

// Characters that the Desktop Entry format reserves inside an Exec argument: an argument
// holding any of them (or a space, or nothing at all) must be quoted.
bool NeedsQuotes(const QString& argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument becomes "" so that it still counts as one argument.
    if (argument.isEmpty())
        return true;
    for (QChar c : argument) {
        if (reserved.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

QString ExecArgument(const QString& argument)
{
    QString result;
    if (!NeedsQuotes(argument)) {
        result = argument;
    } else {
        result += QLatin1Char('"');
        for (QChar c : argument) {
            // Inside double quotes only these four characters keep a meaning, so only they get a
            // backslash.
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                result += QLatin1Char('\\');
            result += c;
        }
        result += QLatin1Char('"');
    }
    // "%" introduces a field code everywhere in Exec, quoted or not.
    result.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return result;
}

QStringList LaunchableCommand(const QStringList& command)
{
    // Only a '%' in the program path needs the shell; arguments holding '%' are passed as they
    // are.
    if (command.isEmpty() || !command.first().contains(QLatin1Char('%')))
        return command;
    // The script takes the program from $0 and its arguments from $@, so the path arrives as a
    // parameter and is never parsed as shell text.
    return QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$@\"")} + command;
}

void AddLine(QString& text, const char* key, const QString& value)
{
    // Exec values are escaped twice: for the argument a b\c, ExecArgument gives "a b\\c" and this
    // escape writes "a b\\\\c" into the file.
    text += QLatin1String(key) + QLatin1Char('=') + DesktopStringValue(value) + QLatin1Char('\n');
}

}  // namespace

QString DesktopExecValue(const QStringList& command)
{
    QStringList arguments;
    for (const QString& argument : command)
        arguments += ExecArgument(argument);
    return arguments.join(QLatin1Char(' '));
}

QString DesktopStringValue(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\\'))
            result += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            result += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            result += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            result += QStringLiteral("\\r");
        else if (c == QLatin1Char(' ') && i == 0)
            result += QStringLiteral("\\s");
        else
            result += c;
    }
    return result;
}

QByteArray DesktopEntryText(const TDesktopEntry& entry)
{
    QString text = QStringLiteral("[Desktop Entry]\n");
    const bool application = entry.Type == TDesktopEntryType::Application;
    AddLine(text, "Type", application ? QStringLiteral("Application") : QStringLiteral("Link"));
    AddLine(text, "Version", QStringLiteral("1.0"));
    AddLine(text, "Name", entry.Name);
    if (!entry.Comment.isEmpty())
        AddLine(text, "Comment", entry.Comment);
    if (!entry.Icon.isEmpty())
        AddLine(text, "Icon", entry.Icon);
    if (application) {
        AddLine(text, "Exec", DesktopExecValue(LaunchableCommand(entry.Command)));
        if (!entry.WorkingFolder.isEmpty())
            AddLine(text, "Path", entry.WorkingFolder);
        AddLine(text, "Terminal", QStringLiteral("false"));
    } else {
        // Url is written even when it is empty.
        AddLine(text, "URL", entry.Url);
    }
    return text.toUtf8();
}

bool WriteDesktopEntry(const QString& path, const TDesktopEntry& entry, QString* error)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(DesktopEntryText(entry));
        // commit() renames the finished file over path; a failed open or commit leaves any old
        // file in place.
        if (file.commit())
            return true;
    }
    // errorString describes whichever of open or commit failed.
    if (error)
        *error = path + QStringLiteral(": ") + file.errorString();
    return false;
}
