/*
 * Makes a saver file the one program the XScreenSaver daemon runs, and takes it out again.
 * Installing reads the preferences file and, unless the saver is already current, stores the
 * user's mode, selected index and selected entry in the key store under a key per saver name. It
 * then puts the saver's entry first, drops other copies of it, and sets mode "one" with selected
 * 0. Removing drops every entry that runs the saver. It then either brings back the stored choice
 * or shifts `selected` down, deletes a file that exists only for the saver, and forgets the key
 * once the result is written.
 */
#include "common/DefaultScreenSaver.h"

#include "platform/system/KeyStore.h"
#include "platform/system/ShellQuote.h"
#include "platform/system/XScreenSaverPrefs.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString ModeName = QStringLiteral("mode");
const QString SelectedName = QStringLiteral("selected");
const QString ProgramsName = QStringLiteral("programs");
// The values of the remembered choice.
const QString PreviousMode = QStringLiteral("PreviousMode");
const QString PreviousProgram = QStringLiteral("PreviousProgram");
const QString PreviousSelected = QStringLiteral("PreviousSelected");
const QString CreatedFile = QStringLiteral("CreatedFile");
// What a file made for the saver holds once the saver is taken out again.
const QString CreatedFileRest = QStringLiteral("timeout:\t\t0:10:00\n");

// The key uses the name before the last dot, so "/a/Bench.scr" gives "XScreenSaver/Bench". Savers
// of the same name in different folders share one key.
QString ChoiceKey(const QString& scrPath)
{
    return QStringLiteral("XScreenSaver/") + QFileInfo(scrPath).completeBaseName();
}

QString Command(const QString& scrPath)
{
    return ShellQuote(scrPath) + QStringLiteral(" /s");
}

// True when a programs entry (as read from the file) runs the saver file, with our argument or
// others of the user's.
bool RunsSaver(const QString& entry, const QString& scrPath)
{
    // Both sides are compared in the file's text form. After the exact command, only a space may
    // follow, so a path that merely begins with this one does not match.
    const QString command = TXScreenSaverPrefs::EntryCommand(entry);
    const QString program = ToPrefsText(ShellQuote(scrPath));
    return command == program || command.startsWith(program + QLatin1Char(' '));
}

// The index that `selected:` names, or -1.
int SelectedIndex(const TXScreenSaverPrefs& prefs)
{
    bool ok = false;
    // A missing or non-numeric value gives -1. Callers still check the range, since a negative
    // number such as "-2" passes through as it is.
    const int index = prefs.Value(SelectedName).value_or(QString()).toInt(&ok);
    return ok ? index : -1;
}

// The entry the daemon runs in "one" mode, or nothing.
std::optional<QString> CurrentEntry(const TXScreenSaverPrefs& prefs)
{
    const QStringList programs = prefs.Programs();
    const int index = SelectedIndex(prefs);
    // An entry counts as current only in mode "one" and with an index that lies inside the
    // programs list.
    if (prefs.Value(ModeName).value_or(QString()) != QLatin1String("one") || index < 0 || index >= programs.size())
        return std::nullopt;
    return programs[index];
}

void RememberChoice(const TXScreenSaverPrefs& prefs, bool createsFile, const QString& scrPath)
{
    // The old key is dropped first, so values from an earlier choice cannot survive beside the new
    // ones.
    DeleteKey(ChoiceKey(scrPath));
    TKeyValues choice;
    // CreatedFile marks that there was no preferences file before the install, which later lets
    // removal delete the file again.
    if (createsFile)
        choice[CreatedFile] = QStringLiteral("true");
    if (const std::optional<QString> mode = prefs.Value(ModeName))
        choice[PreviousMode] = *mode;
    if (const std::optional<QString> selected = prefs.Value(SelectedName))
        choice[PreviousSelected] = *selected;
    const QStringList programs = prefs.Programs();
    const int index = SelectedIndex(prefs);
    if (index >= 0 && index < programs.size())
        choice[PreviousProgram] = programs[index];
    WriteKeyValues(ChoiceKey(scrPath), choice);
}

void RestoreChoice(TXScreenSaverPrefs& prefs, const QString& scrPath)
{
    // A missing key gives empty values, so both mode and selected are removed from the file.
    const TKeyValues choice = ReadKeyValues(ChoiceKey(scrPath)).value_or(TKeyValues{});
    if (choice.contains(PreviousMode))
        prefs.SetValue(ModeName, choice[PreviousMode]);
    else
        prefs.RemoveValue(ModeName);
    // The program is looked up by text in the already filtered list. An entry that has moved
    // because the saver's entries were added or removed is still found at its new index.
    const qsizetype index = choice.contains(PreviousProgram) ? prefs.Programs().indexOf(choice[PreviousProgram]) : -1;
    // The saver chosen before, found by its entry; a value that named no saver comes back as
    // it was.
    if (index >= 0)
        prefs.SetValue(SelectedName, QString::number(index));
    else if (choice.contains(PreviousSelected) && !choice.contains(PreviousProgram))
        prefs.SetValue(SelectedName, choice[PreviousSelected]);
    else
        prefs.RemoveValue(SelectedName);
}

}  // namespace

QString XScreenSaverEntry(const QString& scrPath)
{
    // A backslash or a control character yields an empty entry, which SetDefaultScreenSaver treats
    // as failure.
    for (QChar c : scrPath) {
        if (c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return {};
    }
    QString label = QFileInfo(scrPath).completeBaseName();
    // This keeps the quoted label closed: a file named My "Show".scr gets the label My 'Show'.
    label.replace(QLatin1Char('"'), QLatin1Char('\''));
    label.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QLatin1Char('"') + label + QStringLiteral("\"  ") + Command(scrPath);
}

bool SetDefaultScreenSaver(const QString& scrPath)
{
    const QString entry = XScreenSaverEntry(scrPath);
    const QString path = XScreenSaverPrefsPath();
    std::optional<QString> text;
    QString error;
    if (entry.isEmpty() || !ReadXScreenSaverPrefs(path, text, error))
        return false;

    TXScreenSaverPrefs prefs(text.value_or(QString()));
    const QString ourEntry = ToPrefsText(entry);
    // A newly made file gets a timeout of 0:10:00. Without it, a file removed again could never
    // equal CreatedFileRest.
    if (!text)
        prefs.SetValue(QStringLiteral("timeout"), QStringLiteral("0:10:00"));
    // A second install keeps what the user had chosen before the first one.
    const std::optional<QString> current = CurrentEntry(prefs);
    // The choice is remembered only when the saver is not yet current, so reinstalling never
    // overwrites the user's original choice with the saver itself.
    if (!current || !RunsSaver(*current, scrPath))
        RememberChoice(prefs, !text, scrPath);

    // The saver goes first, which is why selected is set to 0 below. Every existing copy of it is
    // left out, so repeated installs do not add duplicates.
    QStringList programs{ourEntry};
    for (const QString& other : prefs.Programs()) {
        if (!RunsSaver(other, scrPath))
            programs += other;
    }
    prefs.SetValue(ModeName, QStringLiteral("one"));
    prefs.SetValue(SelectedName, QStringLiteral("0"));
    prefs.SetPrograms(programs);
    return WriteXScreenSaverPrefs(path, prefs.Text(), error);
}

bool RemoveDefaultScreenSaver(const QString& scrPath)
{
    const QString path = XScreenSaverPrefsPath();
    std::optional<QString> text;
    QString error;
    if (!ReadXScreenSaverPrefs(path, text, error))
        return false;
    if (!text) {
        DeleteKey(ChoiceKey(scrPath));
        return true;
    }

    TXScreenSaverPrefs prefs(*text);
    const QStringList programs = prefs.Programs();
    const std::optional<QString> current = CurrentEntry(prefs);
    const bool wasCurrent = current && RunsSaver(*current, scrPath);
    const int selected = SelectedIndex(prefs);
    QStringList kept;
    // Entries removed before the selected one shift it down. For example, with selected 4 and
    // entries 1 and 2 removed, selected becomes 2.
    int removedBeforeSelected = 0;
    for (qsizetype i = 0; i < programs.size(); ++i) {
        if (!RunsSaver(programs[i], scrPath))
            kept += programs[i];
        else if (i < selected)
            ++removedBeforeSelected;
    }
    // When nothing ran the saver, the file is left unwritten and only the remembered choice is
    // dropped.
    if (kept.size() == programs.size()) {
        DeleteKey(ChoiceKey(scrPath));
        return true;
    }

    prefs.SetPrograms(kept);
    if (wasCurrent)
        RestoreChoice(prefs, scrPath);
    else if (selected >= 0 && removedBeforeSelected > 0)
        prefs.SetValue(SelectedName, QString::number(selected - removedBeforeSelected));
    // A file that was made for the saver and holds nothing else goes again.
    const bool created = ReadKeyValues(ChoiceKey(scrPath)).value_or(TKeyValues{}).contains(CreatedFile);
    // The file is deleted only when the saver was current, the file was made for it, and what is
    // left is exactly CreatedFileRest. Otherwise the new text is written.
    const bool written = wasCurrent && created && prefs.Text() == CreatedFileRest
                             ? QFile::remove(path)
                             : WriteXScreenSaverPrefs(path, prefs.Text(), error);
    // After a failed write the key stays, so a later removal can still restore the choice.
    if (written)
        DeleteKey(ChoiceKey(scrPath));
    return written;
}
