/*
 * Implements the movie and audio control on a MediaSession shown by a MediaView. Load resets the
 * play state, error and open state, then hands the name to the session, whose signals drive the
 * rest. Opened sizes the control and marks the media open; Started, Paused and Ended set play
 * states; Failed records the error and forces a stopped report. SetOpenState and SetPlayState drop
 * repeats and queue their events with the old and the new value.
 */
#include "platform/media/TWindowsMediaPlayer.h"

#include "platform/media/ControlBar.h"
#include "platform/media/FrameView.h"
#include "platform/media/MediaSession.h"
#include "platform/media/MediaView.h"

#include <QAction>
#include <QVBoxLayout>

TWindowsMediaPlayer::TWindowsMediaPlayer(QWidget* parent)
    : QWidget(parent)
    , m_session(new MediaSession(this))
    , m_view(new MediaView(*m_session, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // The menu actions must exist before SetEnableContextMenu, whose policy shows the widget's own
    // actions.
    BuildContextMenu();
    SetEnableContextMenu(m_enableContextMenu);
    SetShowStatusBar(m_showStatusBar);
    // This truncates to a whole percent: a session volume of 0.996 shows as 99.
    m_view->Bar()->SetVolume(int(m_session->Volume() * 100));
    UpdateStatus();

    connect(m_session, &MediaSession::Opened, this, &TWindowsMediaPlayer::HandleOpened);
    connect(m_session, &MediaSession::Started, this, [this] { SetPlayState(PlayPlaying); });
    connect(m_session, &MediaSession::Paused, this, [this] { SetPlayState(PlayPaused); });
    connect(m_session, &MediaSession::Ended, this, [this] { SetPlayState(PlayStopped); });
    connect(m_session, &MediaSession::Failed, this, &TWindowsMediaPlayer::HandleFailed);
    connect(m_session, &MediaSession::ProgressChanged, this, [this](qint64 position, qint64 duration) {
        m_view->Bar()->SetProgress(position, duration);
        UpdateStatus();
    });

    ControlBar* bar = m_view->Bar();
    connect(bar, &ControlBar::PlayPauseClicked, this, [this] { m_playState == PlayPlaying ? Pause() : Play(); });
    connect(bar, &ControlBar::SeekRequested, m_session, &MediaSession::Seek);
    // The slider's percent goes straight to the session as a fraction, so 50 becomes 0.5.
    connect(bar, &ControlBar::VolumeRequested, this, [this](int percent) { m_session->SetVolume(percent / 100.0f); });
    connect(m_view->Picture(), &FrameView::Clicked, this, [this] {
        // The flag is read at each click, so SetClickToPlay takes effect without reconnecting.
        if (m_clickToPlay)
            m_playState == PlayPlaying ? Pause() : Play();
    });
}

TWindowsMediaPlayer::~TWindowsMediaPlayer()
{
    // No event may reach a handler of a control that is going away.
    OnOpenStateChange = nullptr;
    OnPlayStateChange = nullptr;
}

void TWindowsMediaPlayer::SetShowControls(bool on)
{
    m_showControls = on;
    m_view->SetBarVisible(on);
}

void TWindowsMediaPlayer::SetShowStatusBar(bool on)
{
    m_showStatusBar = on;
    m_view->SetStatusVisible(on);
}

void TWindowsMediaPlayer::SetShowPositionControls(bool on)
{
    m_showPositionControls = on;
    m_view->Bar()->SetPositionVisible(on);
}

void TWindowsMediaPlayer::SetEnableContextMenu(bool on)
{
    m_enableContextMenu = on;
    setContextMenuPolicy(on ? Qt::ActionsContextMenu : Qt::NoContextMenu);
}

void TWindowsMediaPlayer::SetFileName(const QString& fileName) { Load(fileName); }
void TWindowsMediaPlayer::Open(const QString& fileName) { Load(fileName); }

void TWindowsMediaPlayer::Load(const QString& fileName)
{
    // The old clip's stop is reported before the new one opens. The open state then moves to
    // opening, which the status line shows until HandleOpened or HandleFailed.
    SetPlayState(PlayStopped);
    m_fileName = fileName;
    m_errorDescription.clear();
    SetOpenState(OpenOpening);
    m_view->UpdatePictureVisibility();
    m_session->Load(fileName);
    // Play is asked for at once, but the play state changes only when the session's Started signal
    // arrives.
    if (m_autoStart)
        m_session->Play();
    UpdateStatus();
}

void TWindowsMediaPlayer::Play() { m_session->Play(); }
void TWindowsMediaPlayer::Pause() { m_session->Pause(); }

void TWindowsMediaPlayer::Stop()
{
    m_session->Stop();
    SetPlayState(PlayStopped);
    m_view->Bar()->SetProgress(0, m_session->DurationMs());
}

bool TWindowsMediaPlayer::Mute() const { return m_session->IsMuted(); }
void TWindowsMediaPlayer::SetMute(bool mute)
{
    m_session->SetMuted(mute);
    // The action's toggled signal is blocked while its check mark follows the new value, because
    // toggled is wired back to SetMute.
    const QSignalBlocker blocker(m_muteAction);
    m_muteAction->setChecked(mute);
}

int TWindowsMediaPlayer::ImageSourceWidth() const { return m_session->IsOpen() ? m_session->NativeSize().width() : 0; }
int TWindowsMediaPlayer::ImageSourceHeight() const { return m_session->IsOpen() ? m_session->NativeSize().height() : 0; }

void TWindowsMediaPlayer::SetOpenState(int state)
{
    if (state == m_openState)
        return;
    const int old = m_openState;
    m_openState = state;
    DeliverLater(this, &TWindowsMediaPlayer::OnOpenStateChange, old, state);
}

void TWindowsMediaPlayer::SetPlayState(int state)
{
    if (state == m_playState)
        return;
    const int old = m_playState;
    m_playState = state;
    m_view->Bar()->SetPlaying(state == PlayPlaying);
    UpdateStatus();
    DeliverLater(this, &TWindowsMediaPlayer::OnPlayStateChange, old, state);
}

void TWindowsMediaPlayer::HandleOpened()
{
    m_view->UpdatePictureVisibility();
    if (m_autoSize && m_session->HasPicture())
        resize(m_session->NativeSize() + QSize(0, m_view->ChromeHeight()));
    SetOpenState(OpenOpen);
}

void TWindowsMediaPlayer::HandleFailed(const QString& reason)
{
    m_errorDescription = reason;
    SetOpenState(OpenClosed);
    // Whoever waits for the end of this media learns here that it will not come.
    const int old = m_playState == PlayStopped ? int(PlayWaiting) : m_playState;
    // The state is written here rather than through SetPlayState so that a change is reported even
    // from stopped. From stopped the event is (3, 0); from playing it is (2, 0).
    m_playState = PlayStopped;
    m_view->Bar()->SetPlaying(false);
    UpdateStatus();
    DeliverLater(this, &TWindowsMediaPlayer::OnPlayStateChange, old, int(PlayStopped));
}

void TWindowsMediaPlayer::UpdateStatus()
{
    if (HasError()) {
        // An error replaces the whole line, including position and duration.
        m_view->SetStatus(tr("Error: %1").arg(m_errorDescription));
        return;
    }
    QString state;
    // Playing and paused outrank the open state, so "Opening" shows only when neither applies.
    if (m_playState == PlayPlaying)
        state = tr("Playing");
    else if (m_playState == PlayPaused)
        state = tr("Paused");
    else if (m_openState == OpenOpening)
        state = tr("Opening");
    else
        state = tr("Stopped");
    m_view->SetStatus(state, m_session->PositionMs(), m_session->DurationMs());
}

void TWindowsMediaPlayer::BuildContextMenu()
{
    auto* play = new QAction(tr("Play"), this);
    auto* pause = new QAction(tr("Pause"), this);
    auto* stop = new QAction(tr("Stop"), this);
    auto* mute = new QAction(tr("Mute"), this);
    mute->setCheckable(true);
    m_muteAction = mute;
    connect(play, &QAction::triggered, this, &TWindowsMediaPlayer::Play);
    connect(pause, &QAction::triggered, this, &TWindowsMediaPlayer::Pause);
    connect(stop, &QAction::triggered, this, &TWindowsMediaPlayer::Stop);
    connect(mute, &QAction::toggled, this, &TWindowsMediaPlayer::SetMute);
    // The actions belong to this widget and appear only while the context menu policy shows
    // actions.
    addActions({play, pause, stop, mute});
}
