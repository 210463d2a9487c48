#pragma once
// What the setup program does to the machine: the install step, run when the user clicks
// "Install" on the ready page (and by `Install --silent`), and the finish actions, run when
// the user clicks "Finish".

#include <QString>
#include <QStringList>
#include <functional>

class QIODevice;
struct TInstallData;

// What the wizard shows while the install step works. The wizard implements it with
// LabelFileName and ProgressBar1; `Install --silent` may print instead. Every call comes on
// the thread that runs the install step, between blocks; after each block the step sleeps
// 1 ms and processes pending events itself, so the widgets repaint.
class TInstallProgress {
public:
    virtual ~TInstallProgress() = default;
    // Once, before the first entry: the bytes from the first install entry to the end of the
    // package. The bar's minimum and position become 0 and its maximum this count (scale it
    // when it does not fit an int).
    virtual void InstallStarted(qint64 totalBytes) = 0;
    // The full path of the file that is being written now.
    virtual void FileStarted(const QString& path) = 0;
    // `count` more bytes of the current entry were written: the bar advances by it.
    virtual void BytesWritten(qint64 count) = 0;
};

// Where and with what the install step works.
struct TInstallPlace {
    QString SystemFolder;  // destination of every file: GetSystemDir(), no trailing "/"
    QString TempFolder;    // where the start entries were extracted: GetTempDir()
    bool HasInfoBefore = false;  // the wizard's fields: InfoBeforeFile / InfoAfterFile not empty
    bool HasInfoAfter = false;
    // Opens the new Start Menu folder for the user to see. Empty: the desktop's file
    // manager through xdg-open, when the desktop names one for folders (nothing happens
    // otherwise). `--silent` and tests pass a function of their own.
    std::function<void(const QString& folder)> OpenFolder;
};

// The outcome of the install step.
struct TInstallReport {
    bool Ok = false;           // false: the log could not be created or written
    QString Error;             // the reason when !Ok, for the error box or standard error
    QStringList LogLines;      // the install log's lines in order (what was installed)
    qint64 PauseNanoseconds = 0;  // time spent in the pauses after blocks and entries
};

// The install step. `package` stands at the first install entry (where the package reader
// left it after the start entries) and is read up to the end-of-list marker. The caller has
// disabled Button1, Button2 and Button3 and let them repaint.
//
// In order: creates the install log "<Name>.log" in the system folder; writes every install
// entry into the system folder in blocks of 16384 bytes (an entry that cannot be written is
// skipped with its remaining bytes passed over and gets no log line); copies "<Name>.scr" to
// "<Name>.exe" (both executable) and writes the three icons "<Name>-0.png", "-1", "-2" beside
// them; makes the Start Menu folder and its shortcuts when StartMenuFolder is set (with the
// "folder" line and the folder's path last) and opens it; makes the desktop shortcut when
// DesktopIcon is set. Each made item is logged in that order.
//
// When the log cannot be created nothing is installed; when it cannot be written later,
// everything made so far is removed again. Both give Ok = false with the reason.
TInstallReport RunInstallStep(const TInstallData& data, QIODevice& package, const TInstallPlace& place,
                              TInstallProgress* progress);

// The finish actions: when `setDefault`, makes "<system folder>/<Name>.scr" the selected
// XScreenSaver program (SetDefaultScreenSaver); then writes the uninstall record
// (WriteUninstallRecord). Returns false when either could not be written; nothing is shown.
bool RunFinishActions(const TInstallData& data, const QString& systemFolder, bool setDefault);
