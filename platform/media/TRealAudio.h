#pragma once
// The Real media control: plays ".rm" clips and other media files, and ".ram" metafiles
// through the first playable address they list. Reports its play state (0 stopped,
// 2 buffering, 3 playing, 4 paused) and its errors through event members. A clip that
// cannot play raises OnErrorMessage and, once playback was asked for, a stopped state.

#include "platform/media/ControlEvents.h"

#include <QWidget>

class MediaSession;
class MediaView;

class TRealAudio : public QWidget {
    Q_OBJECT

public:
    enum PlayStateValue { StateStopped = 0, StateContacting = 1, StateBuffering = 2, StatePlaying = 3, StatePaused = 4 };
    // Values passed with OnErrorMessage: severity "error" and the generic failure code.
    static constexpr int kSeverityError = 3;
    static constexpr int kCodeFailure = int(0x80004005u);

    explicit TRealAudio(QWidget* parent = nullptr);
    ~TRealAudio() override;

    // Setting Source starts playback when true (default false).
    bool AutoStart() const { return m_autoStart; }
    void SetAutoStart(bool on) { m_autoStart = on; }
    // Kept for callers that set it: clips played here carry no web-address events.
    bool AutoGotoURL() const { return m_autoGotoUrl; }
    void SetAutoGotoURL(bool on) { m_autoGotoUrl = on; }
    // Comma-separated parts to show: "ImageWindow" (the picture), "ControlPanel" (the
    // control bar), "StatusBar" (the status line), or "All". Case does not matter.
    QString Controls() const { return m_controls; }
    void SetControls(const QString& controls);
    // A file path, an address or a ".ram" metafile.
    QString Source() const { return m_source; }
    void SetSource(const QString& source);

    // Volume 0 to 100; larger values give full volume.
    void SetVolume(int volume);
    int GetVolume() const;
    void SetMute(bool mute);
    bool GetMute() const;

    void DoPlay();
    void DoPause();
    void DoStop();

    int GetPlayState() const { return m_playState; }
    // The clip's native picture size; 0 before it is open and for sound-only clips.
    int GetClipWidth() const;
    int GetClipHeight() const;
    // The text of the last error; empty when the clip is fine.
    QString LastErrorText() const { return m_errorText; }

    TNewStateEvent OnPlayStateChange;
    TErrorMessageEvent OnErrorMessage;

    MediaSession& Session() const { return *m_session; }
    MediaView& View() const { return *m_view; }

private:
    void SetPlayState(int state);
    void HandleFailed(const QString& reason);
    void UpdateStatus();

    MediaSession* m_session;
    MediaView* m_view;
    QString m_source;
    QString m_controls;
    QString m_errorText;
    int m_playState = StateStopped;
    bool m_autoStart = false;
    bool m_autoGotoUrl = true;
};
