#pragma once
// The movie and audio control: opens one media file, plays it in its picture area and
// reports its open state and play state through event members.
//
// Open states: 0 closed, 5 opening, 6 open. Play states: 0 stopped, 1 paused, 2 playing.
// Media that cannot play sets HasError and reports a change to stopped (from 3, waiting,
// when nothing was playing), so that a handler waiting for the end moves on.

#include "platform/media/ControlEvents.h"

#include <QWidget>

class MediaSession;
class MediaView;
class QAction;

class TWindowsMediaPlayer : public QWidget {
    Q_OBJECT

public:
    enum OpenState { OpenClosed = 0, OpenOpening = 5, OpenOpen = 6 };
    enum PlayStateValue { PlayStopped = 0, PlayPaused = 1, PlayPlaying = 2, PlayWaiting = 3 };

    explicit TWindowsMediaPlayer(QWidget* parent = nullptr);
    ~TWindowsMediaPlayer() override;

    // Giving a file starts it once it is open when true (the default).
    bool AutoStart() const { return m_autoStart; }
    void SetAutoStart(bool on) { m_autoStart = on; }
    // The control bar (default true).
    bool ShowControls() const { return m_showControls; }
    void SetShowControls(bool on);
    // The status line with state and time (default false).
    bool ShowStatusBar() const { return m_showStatusBar; }
    void SetShowStatusBar(bool on);
    // The position slider inside the control bar (default true).
    bool ShowPositionControls() const { return m_showPositionControls; }
    void SetShowPositionControls(bool on);
    // A right-click menu with Play, Pause, Stop and Mute (default true).
    bool EnableContextMenu() const { return m_enableContextMenu; }
    void SetEnableContextMenu(bool on);
    // A click on the picture plays or pauses (default true).
    bool ClickToPlay() const { return m_clickToPlay; }
    void SetClickToPlay(bool on) { m_clickToPlay = on; }
    // The control takes the picture's size when the media opens (default true).
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool on) { m_autoSize = on; }

    // Opens a file path or address; an empty name closes the media. Starts when AutoStart.
    QString FileName() const { return m_fileName; }
    void SetFileName(const QString& fileName);
    void Open(const QString& fileName);

    void Play();
    void Pause();
    void Stop();

    bool Mute() const;
    void SetMute(bool mute);

    int PlayState() const { return m_playState; }
    bool HasError() const { return !m_errorDescription.isEmpty(); }
    QString ErrorDescription() const { return m_errorDescription; }
    // The picture's native size in pixels; 0 before the media is open and for audio.
    int ImageSourceWidth() const;
    int ImageSourceHeight() const;

    TStateChangeEvent OnOpenStateChange;
    TStateChangeEvent OnPlayStateChange;

    MediaSession& Session() const { return *m_session; }
    MediaView& View() const { return *m_view; }

private:
    void Load(const QString& fileName);
    void SetOpenState(int state);
    void SetPlayState(int state);
    void HandleOpened();
    void HandleFailed(const QString& reason);
    void UpdateStatus();
    void BuildContextMenu();

    MediaSession* m_session;
    MediaView* m_view;
    QAction* m_muteAction = nullptr;
    QString m_fileName;
    QString m_errorDescription;
    int m_openState = OpenClosed;
    int m_playState = PlayStopped;
    bool m_autoStart = true;
    bool m_showControls = true;
    bool m_showStatusBar = false;
    bool m_showPositionControls = true;
    bool m_enableContextMenu = true;
    bool m_clickToPlay = true;
    bool m_autoSize = true;
};
