/*
 * Builds the Real media control from a MediaSession and its MediaView. The constructor turns the
 * session's signals into play states and status text, and sends control bar input back to the
 * session or to SetVolume. SetSource resolves a local ".ram" metafile to one address before
 * loading. Each play state change goes through SetPlayState. A failure is kept in m_errorText, and
 * while it is set DoPlay answers only with a stopped event, until SetSource clears it.
 */
#include "platform/media/TRealAudio.h"

#include "platform/media/ControlBar.h"
#include "platform/media/MediaSession.h"
#include "platform/media/MediaView.h"
#include "platform/media/RamFile.h"

#include <QFileInfo>
#include <QSet>
#include <QVBoxLayout>

namespace {

struct ControlParts {
    bool picture = false;
    bool bar = false;
    bool status = false;
};

// Names are trimmed and lowercased, so " StatusBar" matches. Unknown names are ignored, and an
// empty string shows nothing. "all" anywhere returns every part at once. Example:
// "ImageWindow,PositionSlider" gives the picture and the bar but no status line.
ControlParts ParseControls(const QString& controls)
{
    static const QSet<QString> barParts = {
        "controlpanel", "playbutton", "playonlybutton", "pausebutton", "stopbutton",
        "positionslider", "volumeslider", "mutectrl", "mutevolume"};
    static const QSet<QString> statusParts = {"statusbar", "statusfield", "positionfield"};
    ControlParts parts;
    for (const QString& raw : controls.split(QLatin1Char(','))) {
        const QString name = raw.trimmed().toLower();
        if (name == QLatin1String("all"))
            return {true, true, true};
        parts.picture |= name == QLatin1String("imagewindow");
        parts.bar |= barParts.contains(name);
        parts.status |= statusParts.contains(name);
    }
    return parts;
}

}  // namespace

TRealAudio::TRealAudio(QWidget* parent)
    : QWidget(parent)
    , m_session(new MediaSession(this))
    , m_view(new MediaView(*m_session, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    SetControls(QStringLiteral("ImageWindow,ControlPanel,StatusBar"));
    m_view->Bar()->SetVolume(GetVolume());
    UpdateStatus();

    connect(m_session, &MediaSession::Started, this, [this] { SetPlayState(StatePlaying); });
    connect(m_session, &MediaSession::Paused, this, [this] { SetPlayState(StatePaused); });
    connect(m_session, &MediaSession::Ended, this, [this] { SetPlayState(StateStopped); });
    connect(m_session, &MediaSession::Opened, this, [this] {
        m_view->UpdatePictureVisibility();
        UpdateStatus();
    });
    connect(m_session, &MediaSession::Failed, this, &TRealAudio::HandleFailed);
    connect(m_session, &MediaSession::ProgressChanged, this, [this](qint64 position, qint64 duration) {
        m_view->Bar()->SetProgress(position, duration);
        UpdateStatus();
    });

    ControlBar* bar = m_view->Bar();
    // Any state other than playing, including buffering and paused, makes the button ask for play.
    connect(bar, &ControlBar::PlayPauseClicked, this, [this] { m_playState == StatePlaying ? DoPause() : DoPlay(); });
    connect(bar, &ControlBar::SeekRequested, m_session, &MediaSession::Seek);
    // Slider moves go through SetVolume, so they are clamped and echoed back to the bar.
    connect(bar, &ControlBar::VolumeRequested, this, &TRealAudio::SetVolume);
}

TRealAudio::~TRealAudio()
{
    // No event may reach a handler of a control that is going away.
    OnPlayStateChange = nullptr;
    OnErrorMessage = nullptr;
}

void TRealAudio::SetControls(const QString& controls)
{
    m_controls = controls;
    const ControlParts parts = ParseControls(controls);
    m_view->SetPictureWanted(parts.picture);
    m_view->SetBarVisible(parts.bar);
    m_view->SetStatusVisible(parts.status);
}

void TRealAudio::SetSource(const QString& source)
{
    // The stop of the previous clip is reported first, and clearing m_errorText lets DoPlay try
    // the new clip.
    SetPlayState(StateStopped);
    m_source = source;
    m_errorText.clear();
    // Only a local metafile is read here; one named by an address with "://" goes to the session
    // unchanged. Relative addresses resolve against the metafile's own folder, and a read error is
    // reported ahead of the lack of a playable address.
    if (IsRamFile(source) && !source.contains(QStringLiteral("://"))) {
        const RamContents ram = ReadRamFile(source);
        const QString address = FirstPlayableAddress(ram.addresses, QFileInfo(source).absolutePath());
        if (!ram.error.isEmpty())
            m_session->LoadFailed(ram.error);
        else if (address.isEmpty())
            m_session->LoadFailed(tr("Real metafile %1: none of its addresses can be played.").arg(source));
        else
            m_session->Load(address);
    } else {
        m_session->Load(source);
    }
    m_view->UpdatePictureVisibility();
    if (m_autoStart)
        DoPlay();
    UpdateStatus();
}

void TRealAudio::SetVolume(int volume)
{
    // Out-of-range input is clamped, not refused: 150 becomes 100 (session volume 1.0) and -5
    // becomes 0.
    const int percent = qBound(0, volume, 100);
    m_session->SetVolume(percent / 100.0f);
    m_view->Bar()->SetVolume(percent);
}

int TRealAudio::GetVolume() const { return qRound(m_session->Volume() * 100); }
void TRealAudio::SetMute(bool mute) { m_session->SetMuted(mute); }
bool TRealAudio::GetMute() const { return m_session->IsMuted(); }

void TRealAudio::DoPlay()
{
    // The event is queued directly because HandleFailed has already set the state to stopped, so
    // SetPlayState would return without reporting anything.
    if (!m_errorText.isEmpty()) {
        // The clip failed already: say at once that nothing will play.
        DeliverLater(this, &TRealAudio::OnPlayStateChange, int(StateStopped));
        return;
    }
    // Before the clip is open, buffering stands until the session's Started signal moves the state
    // to playing.
    if (!m_session->IsOpen())
        SetPlayState(StateBuffering);
    m_session->Play();
}

void TRealAudio::DoPause() { m_session->Pause(); }

void TRealAudio::DoStop()
{
    m_session->Stop();
    SetPlayState(StateStopped);
    m_view->Bar()->SetProgress(0, m_session->DurationMs());
}

int TRealAudio::GetClipWidth() const { return m_session->IsOpen() ? m_session->NativeSize().width() : 0; }
int TRealAudio::GetClipHeight() const { return m_session->IsOpen() ? m_session->NativeSize().height() : 0; }

void TRealAudio::SetPlayState(int state)
{
    // Repeats are dropped, so handlers see one event per real change. The event is queued after
    // the bar and status already show the new state.
    if (state == m_playState)
        return;
    m_playState = state;
    m_view->Bar()->SetPlaying(state == StatePlaying);
    UpdateStatus();
    DeliverLater(this, &TRealAudio::OnPlayStateChange, state);
}

void TRealAudio::HandleFailed(const QString& reason)
{
    // The reason is stored first, so the status set inside SetPlayState already shows it. The
    // later UpdateStatus covers the case where the state was already stopped and SetPlayState
    // returned early.
    m_errorText = reason;
    DeliverLater(this, &TRealAudio::OnErrorMessage, kSeverityError, kCodeFailure, 0, m_source, QString(), reason);
    SetPlayState(StateStopped);
    UpdateStatus();
}

void TRealAudio::UpdateStatus()
{
    QString state;
    // An error outranks any play state, and a state not listed here, such as contacting, shows as
    // stopped.
    if (!m_errorText.isEmpty())
        state = tr("Error: %1").arg(m_errorText);
    else if (m_playState == StatePlaying)
        state = tr("Playing");
    else if (m_playState == StatePaused)
        state = tr("Paused");
    else if (m_playState == StateBuffering)
        state = tr("Buffering");
    else
        state = tr("Stopped");
    m_view->SetStatus(state, m_session->PositionMs(), m_session->DurationMs());
}
