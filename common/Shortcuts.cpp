/*
 * Builds desktop entries for program, document and web shortcuts and writes them through
 * WriteDesktopEntry. Each entry's label comes from the shortcut's file name. A program shortcut's
 * icon is a PNG beside the program, named by ProgramIconFile.
 */
#include "common/Shortcuts.h"

#include "platform/system/DesktopEntry.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace {

bool IsProgram(const QFileInfo& target)
{
    const QString suffix = target.suffix().toLower();
    // The suffix test does not need the file to exist. An existing executable file with any name
    // also counts as a program.
    return suffix == QLatin1String("exe") || suffix == QLatin1String("scr") || (target.isFile() && target.isExecutable());
}

QString LabelOf(const QString& shortcutPath)
{
    return QFileInfo(shortcutPath).completeBaseName();
}

// A shortcut to a program, or to a document that the desktop opens with its viewer.
bool WriteShortcut(const QString& target, const QString& arguments, const QString& shortcutPath, const QString& icon,
                   const QString& description)
{
    const QFileInfo info(target);
    TDesktopEntry entry;
    entry.Name = LabelOf(shortcutPath);
    entry.Comment = description;
    if (IsProgram(info)) {
        entry.Type = TDesktopEntryType::Application;
        entry.Command = QStringList{info.absoluteFilePath()};
        // `arguments` is added as one list element, so "a b" reaches the program as a single
        // argument.
        if (!arguments.isEmpty())
            entry.Command += arguments;
        entry.WorkingFolder = info.absolutePath();
        entry.Icon = icon;
    } else {
        entry.Type = TDesktopEntryType::Link;
        entry.Url = QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded);
        entry.Icon = QStringLiteral("text-x-generic");
    }
    return WriteDesktopEntry(shortcutPath, entry);
}

}  // namespace

QString GetDesktopFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString GetProgramsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
}

QString ProgramIconFile(const QString& target, int index)
{
    const QFileInfo info(target);
    // completeBaseName drops only the last suffix: "/opt/x/My.Saver.scr" with index 1 gives
    // "/opt/x/My.Saver-1.png".
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('-') + QString::number(index)
           + QStringLiteral(".png");
}

bool CreateShortcut(const QString& target, const QString& arguments, const QString& shortcutPath, int iconIndex,
                    const QString& description)
{
    return WriteShortcut(target, arguments, shortcutPath, ProgramIconFile(target, iconIndex), description);
}

bool CreateIconShortcut(const QString& target, const QString& arguments, const QString& shortcutPath,
                        const QString& iconFile, const QString& description)
{
    return WriteShortcut(target, arguments, shortcutPath, iconFile, description);
}

bool CreateWebShortcut(const QString& address, const QString& shortcutPath, const QString& description)
{
    TDesktopEntry entry;
    entry.Type = TDesktopEntryType::Link;
    entry.Name = LabelOf(shortcutPath);
    entry.Comment = description;
    entry.Url = address;
    return WriteDesktopEntry(shortcutPath, entry);
}

QString NormalizeWebAddress(const QString& address)
{
    if (address.toUpper().contains(QLatin1String("HTTP")))
        return address;
    return QStringLiteral("http://") + address;
}
