#pragma once
// Routines shared by the saver engine and the setup program.

#include <QByteArray>
#include <QRect>
#include <QString>
#include <cstdint>

struct TTheme;

// Media kinds of a file name, as GetMediaKind reports them.
enum TMediaKind : int {
    MediaKindNone = 0,
    MediaKindPicture = 1,
    MediaKindFlash = 2,
    MediaKindMovie = 3,
    MediaKindReal = 4,
    MediaKindAudio = 5,
};

// A rectangle given by its edges, as the layout code computes it: right and bottom are
// exclusive (width = Right - Left).
struct TFitRect {
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    friend bool operator==(const TFitRect&, const TFitRect&) = default;
};

// Scales a source of sourceWidth x sourceHeight to the box width, then, when it is taller
// than the box, down to the box height, keeping its proportions; and centres it in the box.
// A source smaller than the box is enlarged. Integer arithmetic with MulDiv semantics.
TFitRect FitRect(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t boxWidth, std::int32_t boxHeight);

// The extension of a file name or path: from the last "." after the last "/", "\" or ":"
// to the end, dot included, in its stored case; empty when there is none.
QString FileExtension(const QString& name);

// The media kind of a file name, from its lower-cased extension looked up as a substring
// of each kind's extension list in turn (so partial extensions such as ".jp" match too).
TMediaKind GetMediaKind(const QString& name);

// Opens a web address in the default browser; failures are ignored.
void OpenWebPage(const QString& address);

// The first registered theme whose name equals the given one exactly, or nullptr.
const TTheme* FindThemeClass(const QString& name);

// The user's private temporary folder, without a trailing separator: "screensaver" inside
// the runtime folder, or a private folder in the system's temp folder (see PrivateTempDir).
QString GetTempDir();

// The folder screen savers are installed into, without a trailing separator.
QString GetSystemDir();

// True when a directory search finds the path: files and folders count, "*" and "?" in
// the last component match, an empty path gives false.
bool FileExists(const QString& path);

// True when a stored name is a plain file name that stays inside the folder it is put in:
// not empty, not "." or "..", and without "/", "\" or a NUL byte. Packages name their files
// this way; anything else could point a write outside its folder.
bool IsBareFileName(const QByteArray& storedName);
