/*
 * Carries out the setup's changes to the machine. RunInstallStep builds a TInstallStep whose Run
 * creates the install log and then chains the steps with short-circuit &&: copying the package's
 * install entries into the system folder, making the program copy and its icons, building the
 * Start Menu folder and the desktop shortcut, and finally closing the log. Each item made is
 * logged as soon as it exists, so a failure anywhere lets TInstallLog::RollBack remove what was
 * logged. RunFinishActions is separate and touches neither the package nor the log.
 */
#include "setup/InstallActions.h"

#include "common/Ansi1252.h"
#include "common/DefaultScreenSaver.h"
#include "common/ProgramIcons.h"
#include "common/Shortcuts.h"
#include "common/UninstallRecord.h"
#include "common/UnitGlobe.h"
#include "platform/graphics/PictureLoader.h"
#include "platform/system/ReplacingFile.h"
#include "platform/system/Shell.h"
#include "setup/InstallData.h"
#include "setup/InstallLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>
#include <QtEndian>

namespace {

// Install entries are copied through one buffer of this many bytes at most.
constexpr qint64 BlockSize = 16384;
// This value, standing where the next entry's name length would be, ends the list of install
// entries.
constexpr qint32 EndOfEntries = -1;

// The pause after every block and every entry: the window repaints and stays responsive.
class TPauses {
public:
    // Sleeps 1 ms and then runs pending events; the time of both, not only the sleep, is added up.
    // InstallEntry pauses once per block and InstallEntries once per entry, so an entry of 40000
    // bytes costs four pauses.
    void Pause()
    {
        QElapsedTimer timer;
        timer.start();
        QThread::msleep(1);
        QCoreApplication::processEvents();
        m_nanoseconds += timer.nsecsElapsed();
    }
    qint64 Nanoseconds() const { return m_nanoseconds; }

private:
    qint64 m_nanoseconds = 0;
};

// The progress that nobody watches, for callers without one.
class TNoProgress : public TInstallProgress {
public:
    void InstallStarted(qint64) override {}
    void FileStarted(const QString&) override {}
    void BytesWritten(qint64) override {}
};

// A program file can be run by everyone who can read it.
void MakeExecutable(const QString& path)
{
    // Owner execute is always added; group and others get execute only when they may read.
    // Example: rw-r----- becomes rwxr-x---, and rw------- becomes rwx------.
    QFile::Permissions permissions = QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser;
    if (permissions & QFile::ReadGroup)
        permissions |= QFile::ExeGroup;
    if (permissions & QFile::ReadOther)
        permissions |= QFile::ExeOther;
    QFile::setPermissions(path, permissions);
}

// Copies a file over whatever is at `target`. A program that is running keeps its old image.
bool CopyReplacing(const QString& source, const QString& target)
{
    // QFile::copy refuses to overwrite an existing file, so the target is removed first; if the
    // removal fails, the copy returns false.
    QFile::remove(target);
    return QFile::copy(source, target);
}

// Reads four little-endian bytes; false when fewer than four arrive, leaving `value` unchanged.
bool ReadInt32(QIODevice& package, qint32& value)
{
    char bytes[4];
    if (package.read(bytes, 4) != 4)
        return false;
    value = qFromLittleEndian<qint32>(bytes);
    return true;
}

// One run of the install step; the member functions are its steps in order.
class TInstallStep {
public:
    // Keeps references only: data, package, place and progress must outlive the step, which
    // RunInstallStep ensures by running it within one expression.
    TInstallStep(const TInstallData& data, QIODevice& package, const TInstallPlace& place, TInstallProgress& progress)
        : m_data(data), m_package(package), m_place(place), m_progress(progress)
    {
    }

    TInstallReport Run();

private:
    // Joins with a single '/', relying on SystemFolder having no trailing slash.
    QString InSystemFolder(const QString& fileName) const { return m_place.SystemFolder + QLatin1Char('/') + fileName; }
    // Records the reason and returns false, so a step can end with `ok || Fail(...)`.
    bool Fail(const QString& error);
    bool InstallEntries();
    bool InstallEntry(const QString& name, qint64 size);
    bool InstallProgramCopy();
    bool InstallStartMenu();
    bool InstallReadme(const QString& folder);
    bool InstallDesktopShortcut();
    QString InstallDesktopIcon();

    const TInstallData& m_data;
    QIODevice& m_package;
    const TInstallPlace& m_place;
    TInstallProgress& m_progress;
    TInstallLog m_log;
    TPauses m_pauses;
    // Set through Fail, or directly by the log's Close; stays empty when the install succeeds.
    QString m_error;
};

TInstallReport TInstallStep::Run()
{
    TInstallReport report;
    const QByteArray name = m_data.Name.toUtf8();
    // The name becomes part of every path and of the log's own name, so it is rechecked before
    // anything is created; a bad name returns Ok = false with no log to roll back.
    if (!IsBareFileName(name) || !FitsOnALogLine(m_data.Name)) {
        report.Error = QStringLiteral("The product name \"%1\" cannot be a file name.").arg(m_data.Name);
        return report;
    }
    // The result is not checked here: a folder that cannot be made shows up as the log failing to
    // be created.
    QDir().mkpath(m_place.SystemFolder);
    if (!m_log.Create(InSystemFolder(m_data.Name + QStringLiteral(".log")), report.Error))
        return report;

    // Each step runs only when all before it succeeded; an unset StartMenuFolder or DesktopIcon
    // counts as success. Closing the log comes last, so a log whose final lines did not reach the
    // disk also fails the install.
    const bool done = InstallEntries() && InstallProgramCopy() && (!m_data.StartMenuFolder || InstallStartMenu())
                      && (!m_data.DesktopIcon || InstallDesktopShortcut()) && (m_log.Close(m_error) || Fail(m_error));
    // Removes everything logged so far and then the log, so a failed install leaves none of its
    // logged items behind.
    if (!done)
        m_log.RollBack();
    report.Ok = done;
    report.Error = m_error;
    report.LogLines = m_log.Lines();
    report.PauseNanoseconds = m_pauses.Nanoseconds();
    return report;
}

bool TInstallStep::Fail(const QString& error)
{
    m_error = error;
    return false;
}

bool TInstallStep::InstallEntries()
{
    // The count runs from here to the end of the device and so includes every name length, name,
    // size field and the end marker, while BytesWritten reports only data bytes.
    m_progress.InstallStarted(m_package.size() - m_package.pos());
    for (;;) {
        qint32 length = 0;
        if (!ReadInt32(m_package, length))
            return Fail(QStringLiteral("The install package ends before its list of files does."));
        // The length is checked against what is left before reading, so a damaged length cannot
        // request more than the package holds; a negative length reads no bytes at all.
        if (length > m_package.size() - m_package.pos())
            return Fail(QStringLiteral("The install package is damaged at offset %1.").arg(m_package.pos()));
        const QByteArray name = m_package.read(std::max(length, 0));
        qint32 size = 0;
        // A short name, a missing size, or a size that is negative or larger than the rest of the
        // package stops the install.
        if (name.size() != std::max(length, 0) || !ReadInt32(m_package, size) || size < 0
            || size > m_package.size() - m_package.pos())
            return Fail(QStringLiteral("The install package is damaged at offset %1.").arg(m_package.pos()));
        // InstallEntry returns false only when the package ends inside the entry or the log cannot
        // be written; an unwritable destination still returns true.
        if (!InstallEntry(AnsiToText(name), size))
            return false;
        m_pauses.Pause();

        // Peeks at the next four bytes: -1 ends the list, anything else is the next entry's name
        // length, so the stream steps back four bytes for the loop to read it again.
        qint32 next = 0;
        if (!ReadInt32(m_package, next))
            return Fail(QStringLiteral("The install package ends before its list of files does."));
        if (next == EndOfEntries)
            return true;
        m_package.seek(m_package.pos() - 4);
    }
}

// Writes one entry. A destination that cannot be written only skips the entry: its bytes are
// passed over and it gets no log line. The file appears under its name only when complete.
bool TInstallStep::InstallEntry(const QString& name, qint64 size)
{
    const QString path = InSystemFolder(name);
    // An unusable name is never opened: `writing` stays false, the loop is skipped and all `size`
    // bytes are passed over below without progress calls.
    const bool usable = IsBareFileName(name.toUtf8()) && FitsOnALogLine(name);
    TReplacingFile file(path);
    bool writing = usable;
    if (writing) {
        m_progress.FileStarted(path);
        // A file that cannot be opened takes the same skipping path as an unusable name.
        writing = file.Open();
    }
    qint64 remaining = size;
    while (writing && remaining > 0) {
        // Blocks are at most 16384 bytes: an entry of 40000 bytes goes as 16384, 16384 and 7232.
        const qint64 block = std::min(remaining, BlockSize);
        // Checked before each copy, so a package that ends inside an entry fails the whole install
        // instead of leaving a truncated file.
        if (m_package.size() - m_package.pos() < block)
            return Fail(QStringLiteral("The install package ends inside %1.").arg(name));
        writing = file.CopyFrom(m_package, block);
        remaining -= block;
        m_progress.BytesWritten(block);
        m_pauses.Pause();
    }
    // Reached after a failed open or copy with bytes still counted as remaining, or after a failed
    // commit with none; the stream moves forward by that count and the install goes on.
    if (!writing || !file.Commit()) {
        m_package.seek(m_package.pos() + remaining);
        return true;
    }
    // Only the screensaver program itself is made executable.
    if (name == m_data.Name + QStringLiteral(".scr"))
        MakeExecutable(path);
    // Only a committed file gets its log line.
    return m_log.Add(path) || Fail(QStringLiteral("Cannot write the install log %1.").arg(m_log.Path()));
}

// The ".exe" copy that the shortcuts start, and the three icons the shortcuts show.
bool TInstallStep::InstallProgramCopy()
{
    // The .exe is the .scr copied under another name; a failed copy is not an error, and its path
    // is logged all the same.
    const QString program = InSystemFolder(m_data.Name + QStringLiteral(".exe"));
    m_progress.FileStarted(program);
    if (CopyReplacing(InSystemFolder(m_data.Name + QStringLiteral(".scr")), program))
        MakeExecutable(program);
    if (!m_log.Add(program))
        return Fail(QStringLiteral("Cannot write the install log %1.").arg(m_log.Path()));
    // One icon per index from 0 to ProgramIconCount - 1; whether each was written is not checked,
    // but each path is logged.
    for (int index = 0; index < ProgramIconCount; ++index) {
        const QString icon = ProgramIconFile(program, index);
        WriteProgramIcon(index, icon);
        if (!m_log.Add(icon))
            return Fail(QStringLiteral("Cannot write the install log %1.").arg(m_log.Path()));
    }
    return true;
}

bool TInstallStep::InstallStartMenu()
{
    // The folder is named after the product inside the programs folder; neither mkpath nor mkdir
    // is checked, and an existing folder is reused.
    const QString folder = GetProgramsFolder() + QLatin1Char('/') + m_data.Name;
    QDir().mkpath(GetProgramsFolder());
    QDir().mkdir(folder);
    const QString scr = InSystemFolder(m_data.Name + QStringLiteral(".scr"));
    const QString exe = InSystemFolder(m_data.Name + QStringLiteral(".exe"));
    // %1 takes each shortcut's title: for a product named Stars the Run shortcut becomes
    // "<folder>/Run Stars.desktop".
    const QString shortcut = folder + QStringLiteral("/%1.desktop");
    // Only log writes count as failures; the shortcuts' own creation is not checked. Once a log
    // write fails, `logged &&` skips the further Add calls.
    bool logged = true;
    if (m_data.WebLink) {
        const QString path = shortcut.arg(m_data.Name + QStringLiteral(" on the Web"));
        CreateWebShortcut(NormalizeWebAddress(m_data.WebAddress), path, QStringLiteral("on the web"));
        logged = logged && m_log.Add(path);
    }
    if (m_data.RunLink) {
        const QString path = shortcut.arg(QStringLiteral("Run ") + m_data.Name);
        CreateShortcut(scr, QStringLiteral("\\s"), path, 0, QStringLiteral("Run Screensaver"));
        logged = logged && m_log.Add(path);
    }
    if (m_data.ConfigureLink) {
        const QString path = shortcut.arg(QStringLiteral("Configure ") + m_data.Name);
        CreateShortcut(exe, QStringLiteral("/C"), path, 2, QStringLiteral("Configure Screensaver"));
        logged = logged && m_log.Add(path);
    }
    if (m_data.UninstallLink) {
        const QString path = shortcut.arg(QStringLiteral("Uninstall ") + m_data.Name);
        CreateShortcut(exe, QStringLiteral("/U"), path, 1, QStringLiteral("Uninstall Screensaver"));
        logged = logged && m_log.Add(path);
    }
    // The readme runs only when every shortcut was logged, and the folder goes last so that the
    // uninstall, reading from the top, removes its shortcuts before removing the folder.
    if (!logged || (m_data.Readme && !InstallReadme(folder)) || !m_log.AddFolder(folder))
        return Fail(QStringLiteral("Cannot write the install log %1.").arg(m_log.Path()));
    // The caller's function wins; otherwise the folder is opened only when HasFolderViewer reports
    // a viewer.
    if (m_place.OpenFolder)
        m_place.OpenFolder(folder);
    else if (HasFolderViewer())
        OpenWithDesktop(folder);
    return true;
}

// "readme.txt" from the information text the package names, turned into the desktop's UTF-8,
// with a shortcut that opens it. False only when the log cannot be written.
bool TInstallStep::InstallReadme(const QString& folder)
{
    QString text;
    QString shortcutName;
    // ReadmeFromBefore picks the before text with a shortcut titled "Readme", otherwise the after
    // text with "Uninstall Readme"; when the chosen text does not exist, nothing is made.
    if (m_data.ReadmeFromBefore && m_place.HasInfoBefore) {
        text = m_data.InfoBeforeFile;
        shortcutName = QStringLiteral("Readme");
    } else if (!m_data.ReadmeFromBefore && m_place.HasInfoAfter) {
        text = m_data.InfoAfterFile;
        shortcutName = QStringLiteral("Uninstall Readme");
    } else {
        return true;
    }
    // The readme lands in the system folder, while its shortcut goes into the Start Menu folder.
    const QString readme = InSystemFolder(QStringLiteral("readme.txt"));
    QFile source(m_place.TempFolder + QLatin1Char('/') + text);
    QSaveFile target(readme);
    // If either file cannot be opened no text is written, yet the readme path is still logged and
    // its shortcut made below.
    if (source.open(QIODevice::ReadOnly) && target.open(QIODevice::WriteOnly)) {
        target.write(AnsiToText(source.readAll()).toUtf8());
        target.commit();
    }
    const QString shortcut = folder + QLatin1Char('/') + shortcutName + QStringLiteral(".desktop");
    if (!m_log.Add(readme))
        return false;
    CreateShortcut(readme, QString(), shortcut, 0, QStringLiteral("Readme"));
    return m_log.Add(shortcut);
}

bool TInstallStep::InstallDesktopShortcut()
{
    // A missing desktop folder or an unusable DesktopLinkName makes nothing and still counts as
    // success.
    const QString desktop = GetDesktopFolder();
    const QString name = m_data.DesktopLinkName;
    // A user without a desktop folder has no desktop that would show the shortcut.
    if (!QFileInfo(desktop).isDir() || !IsBareFileName(name.toUtf8()) || !FitsOnALogLine(name))
        return true;
    const QString exe = InSystemFolder(m_data.Name + QStringLiteral(".exe"));
    const QString shortcut = desktop + QLatin1Char('/') + name + QStringLiteral(".desktop");
    // The icon path is logged before the shortcut even when no icon was written.
    if (!m_data.IconFile.isEmpty()) {
        const QString icon = InstallDesktopIcon();
        if (!m_log.Add(icon))
            return Fail(QStringLiteral("Cannot write the install log %1.").arg(m_log.Path()));
        // A picture is shown only when it exists and is not the ".ico" fallback; otherwise the
        // shortcut shows the program's icon at index 0.
        const bool shown = QFileInfo::exists(icon) && !icon.endsWith(QStringLiteral(".ico"));
        CreateIconShortcut(exe, QStringLiteral("/S"), shortcut, shown ? icon : ProgramIconFile(exe, 0),
                           QStringLiteral("Run Screensaver"));
    } else {
        CreateShortcut(exe, QStringLiteral("/S"), shortcut, 0, QStringLiteral("Run Screensaver"));
    }
    // Desktops launch only the launchers on the desktop that are marked executable.
    MakeExecutable(shortcut);
    return m_log.Add(shortcut) || Fail(QStringLiteral("Cannot write the install log %1.").arg(m_log.Path()));
}

// The package's icon beside the program. Desktops show PNG, SVG and XPM pictures, which are
// copied as "<Name>" + their extension; the Windows formats are converted to "<Name>.png" by
// the picture loader; anything else is copied to "<Name>.ico" for the record, and the
// shortcut shows the program's own icon. Returns the path whether or not it was written.
QString TInstallStep::InstallDesktopIcon()
{
    const QString source = m_place.TempFolder + QLatin1Char('/') + m_data.IconFile;
    const QString extension = FileExtension(m_data.IconFile).toLower();
    // Extensions are compared in lower case, so "Icon.PNG" is copied as "<Name>.png".
    static const QStringList shown = {QStringLiteral(".png"), QStringLiteral(".svg"), QStringLiteral(".svgz"),
                                      QStringLiteral(".xpm")};
    if (shown.contains(extension)) {
        const QString target = InSystemFolder(m_data.Name + extension);
        CopyReplacing(source, target);
        return target;
    }
    if (IsLoadablePicture(source)) {
        const QString target = InSystemFolder(m_data.Name + QStringLiteral(".png"));
        const TPictureResult picture = LoadPicture(source);
        // The old PNG is removed before saving, so a picture that fails to load leaves no stale
        // icon in its place.
        QFile::remove(target);
        if (picture)
            picture.Image.save(target, "PNG");
        return target;
    }
    const QString target = InSystemFolder(m_data.Name + QStringLiteral(".ico"));
    CopyReplacing(source, target);
    return target;
}

}  // namespace

TInstallReport RunInstallStep(const TInstallData& data, QIODevice& package, const TInstallPlace& place,
                              TInstallProgress* progress)
{
    // Without a caller's progress the calls go to a local TNoProgress that lives until Run
    // returns.
    TNoProgress nobody;
    return TInstallStep(data, package, place, progress ? *progress : nobody).Run();
}

bool RunFinishActions(const TInstallData& data, const QString& systemFolder, bool setDefault)
{
    // With setDefault false this counts as done; otherwise the result of setting the default is
    // kept.
    const bool defaultSet = !setDefault || SetDefaultScreenSaver(systemFolder + QLatin1Char('/') + data.Name + QStringLiteral(".scr"));
    // defaultSet is evaluated first, so the uninstall record is written even when setting the
    // default failed; the result is true only when both succeeded.
    return WriteUninstallRecord(data.Name) && defaultSet;
}
