#pragma once
// TVtMediaPlayer: shows one media file of any kind the engine knows (picture, Flash movie,
// video, Real media, audio) in a borderless panel placed inside a window that another
// program owns, known only by its X11 window id. One viewer per kind; PlayFile switches
// between them by the kind of the file's name.
//
//   TVtMediaPlayer player(previewArea, 0, 0, width, height, Qt::black);
//   player.AutoPlay = true;
//   player.SetHideControls(true);
//   if (!player.PlayFile(path)) ... player.LastError ...
//
// The movie and Real media viewers exist only when their controls could be created at
// start-up (MediaPlayerAvailable, RealAvailable); the Flash viewer always exists. The
// viewers are public for reading; only the player changes them.

#include "common/UnitGlobe.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <memory>

class QLabel;
class QWindow;
class TRealAudio;
class TShockwaveFlash;
class TWindowsMediaPlayer;

class TVtMediaPlayer {
public:
    // Height, in pixels, of the movie control while it plays audio: a strip at the top.
    static constexpr int AudioStripHeight = 70;

    // Builds the panel at (Left, Top, Width, Height) inside `ParentWindow`, in `Color`,
    // and every viewer, hidden, at the panel's size. A `ParentWindow` of 0 makes the panel
    // a window of its own (for a caller without a foreign window, and for tests).
    TVtMediaPlayer(WId ParentWindow, int Left, int Top, int Width, int Height, const QColor& Color);
    // Stops and frees every viewer, then the panel.
    ~TVtMediaPlayer();
    TVtMediaPlayer(const TVtMediaPlayer&) = delete;
    TVtMediaPlayer& operator=(const TVtMediaPlayer&) = delete;

    // Switches to the viewer of the file's kind, loads the file and, where the kind plays
    // by itself, starts it. True when a viewer took the file without error; otherwise
    // LastError says why (unchanged for an empty name, empty when the message label
    // explains a missing control).
    bool PlayFile(const QString& FileName);
    // True hides the control bars of the movie and Real media controls; false shows them.
    void SetHideControls(bool Hide);

    // Messages shown over the panel when the control for a file's kind is missing.
    static QString MediaPlayerMissingMessage();
    static QString RealPlayerMissingMessage();

    // A video or audio file starts as soon as it is open, and a Real file as soon as its
    // source is set. False at creation; the caller sets it.
    bool AutoPlay = false;
    // Empty after an existing file was accepted; otherwise the reason of the last failure.
    QString LastError;

    // Kind of the file given last (MediaKindNone at creation).
    TMediaKind MediaKind = MediaKindNone;

    QWidget* Panel = nullptr;
    QLabel* Image = nullptr;
    TShockwaveFlash* Flash = nullptr;
    TWindowsMediaPlayer* MediaPlayer = nullptr;  // none when the movie control is missing
    TRealAudio* RealPlayer = nullptr;            // none when the Real media control is missing
    QLabel* MessageLabel = nullptr;

private:
    void LeaveViewer(TMediaKind kind);
    void ShowViewer(TMediaKind kind);
    bool Load(TMediaKind kind, const QString& fileName);
    bool LoadPicture(const QString& fileName);
    bool LoadFlash(const QString& fileName);
    bool LoadMovie(const QString& fileName);
    bool LoadReal(const QString& fileName);
    void PlayerOpenStateChange(QObject* Sender, int OldState, int NewState);
    void RealErrorMessage(QObject* Sender, int uSeverity, int uRMACode, int uUserCode,
                          const QString& pUserString, const QString& pMoreInfoURL,
                          const QString& pErrorString);
    void ShowMessage(const QString& text);

    std::unique_ptr<QWindow> m_foreignParent;  // stands for ParentWindow; never destroys it
};
