/*
 * Plays a loaded movie inside a widget. SetMovie tears down any previous movie's timer, sound,
 * driver, player and mixer, then loads the file and builds the mixer, the player and, for a movie
 * with sound, a sound driver, in that order. Play advances the movie through one of two clocks:
 * the audio output's Stepped signal when a sound driver exists, otherwise the frame timer. Both
 * paths repaint only when the picture changed and then emit FrameEntered. Pointer events are
 * mapped from widget pixels to stage twips and handed to the player, and AfterPointerEvent
 * repaints and swaps the cursor to a hand over buttons.
 */
#include "platform/flash/ShockwaveFlash.h"

#include "platform/flash/SwfAudioMixer.h"
#include "platform/flash/SwfAudioOutput.h"
#include "platform/flash/SwfMovieReader.h"
#include "platform/flash/SwfSoundDriver.h"
#include "platform/graphics/WinColor.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QMenu>
#include <QPainter>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace {

// Frame rates outside this range (0 included, which some writers leave) are clamped.
constexpr double kMinFrameRate = 1;
constexpr double kMaxFrameRate = 120;

}  // namespace

TShockwaveFlash::TShockwaveFlash(QWidget* parent) : QWidget(parent)
{
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_frameTimer, &QTimer::timeout, this, &TShockwaveFlash::FrameTimerTimeout);
    m_audio = new SwfAudioOutput(this);
    connect(m_audio, &SwfAudioOutput::Stepped, this, &TShockwaveFlash::SoundStepped);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

TShockwaveFlash::~TShockwaveFlash()
{
    m_audio->Stop();
}

void TShockwaveFlash::SetMovie(const QString& path)
{
    // The clocks stop first so that no timer tick or audio pull reaches a player that is being
    // destroyed. The driver and the player are freed before the mixer they were built on.
    m_frameTimer.stop();
    m_audio->Stop();
    m_soundDriver.reset();
    m_player.reset();
    m_mixer.reset();
    m_movie.reset();
    m_error.clear();
    // m_player is null here, so a cursor saved while a hand was shown over the old movie's buttons
    // is put back.
    AfterPointerEvent(false);
    m_moviePath = path;
    SetReadyState(kReadyStateLoading);

    const QUrl url(path);
    // A file: address becomes a local path; any other string reaches LoadMovie as given.
    const QString file = url.isLocalFile() ? url.toLocalFile() : path;
    QString error;
    auto movie = swf::LoadMovie(file, &error);
    if (!movie) {
        m_error = error;
        update();
        SetReadyState(kReadyStateError);
        return;
    }
    m_movie = std::make_shared<const swf::Movie>(std::move(*movie));
    m_mixer = std::make_unique<swf::AudioMixer>(m_movie);
    // The stored mute and volume are applied to each new mixer, so they last across movies.
    m_mixer->SetMuted(m_soundMuted);
    m_mixer->SetVolume(m_soundVolume);
    m_player = std::make_unique<swf::Player>(m_movie, m_mixer.get());
    if (m_movie->HasSound())
        m_soundDriver = std::make_unique<swf::SoundDriver>(*m_player, *m_mixer, m_movie->frameRate);
    // Sounds a button's state change asks for play as StartSound tags would.
    m_player->SetButtonSoundHandler([mixer = m_mixer.get()](const swf::ButtonSound& sound) {
        mixer->StartSoundById(static_cast<std::uint16_t>(sound.id), sound.info);
    });
    // Sets the cursor for the new player's pointer state.
    AfterPointerEvent(false);
    // Example: 24 fps gives lround(41.67) = 42 ms. A rate of 0 clamps to 1 and gives 1000 ms; 240
    // clamps to 120 and gives 8 ms.
    const double rate = std::clamp(m_movie->frameRate, kMinFrameRate, kMaxFrameRate);
    m_frameTimer.setInterval(static_cast<int>(std::lround(1000.0 / rate)));
    update();
    SetReadyState(kReadyStateComplete);
}

void TShockwaveFlash::Play()
{
    if (!m_player)
        return;
    m_player->SetPlaying(true);
    // Only one clock runs. A movie with sound is paced by the audio output pulling from the
    // driver, so the frame timer stays off.
    if (m_soundDriver)
        m_audio->Start(m_soundDriver.get());
    else
        m_frameTimer.start();
}

void TShockwaveFlash::Stop()
{
    m_frameTimer.stop();
    m_audio->Stop();
    if (m_mixer)
        m_mixer->StopAll();
    if (m_player)
        m_player->SetPlaying(false);
}

bool TShockwaveFlash::IsPlaying() const
{
    // Either clock counts as playing, since Play starts only one of them.
    return m_frameTimer.isActive() || m_audio->IsRunning();
}

void TShockwaveFlash::SetSoundMuted(bool muted)
{
    m_soundMuted = muted;
    if (m_mixer)
        m_mixer->SetMuted(muted);
}

void TShockwaveFlash::SetSoundVolume(double volume)
{
    // The value is clamped and kept even without a mixer, so SetMovie applies it to the next
    // movie.
    m_soundVolume = std::clamp(volume, 0.0, 1.0);
    if (m_mixer)
        m_mixer->SetVolume(m_soundVolume);
}

void TShockwaveFlash::SoundStepped(int framesEntered, bool pictureChanged)
{
    Q_UNUSED(framesEntered);
    if (!m_player)
        return;
    // Frames entered between two pulls are passed over without being drawn.
    if (pictureChanged)
        update();
    emit FrameEntered(CurrentFrame());
}

void TShockwaveFlash::GotoFrame(int frame)
{
    if (!m_player)
        return;
    m_player->GotoFrame(frame);
    update();
}

int TShockwaveFlash::CurrentFrame() const
{
    // A negative frame from the player reads as 0.
    return m_player ? std::max(0, m_player->CurrentFrame()) : 0;
}

int TShockwaveFlash::FrameCount() const
{
    return m_movie ? m_movie->FrameCount() : 0;
}

void TShockwaveFlash::SetBackgroundColor(int color)
{
    m_backgroundColor = color;
    update();
}

void TShockwaveFlash::FrameTimerTimeout()
{
    if (!m_player)
        return;
    // A still movie (one frame, nothing animating) is not drawn again.
    if (m_player->Tick())
        update();
    emit FrameEntered(CurrentFrame());
}

void TShockwaveFlash::SetReadyState(int state)
{
    m_readyState = state;
    emit OnReadyStateChange(state);
}

QColor TShockwaveFlash::StageColor() const
{
    // An explicit background colour wins over the movie's own, and black is used when no movie is
    // loaded.
    if (m_backgroundColor >= 0)
        return ColorToQColor(m_backgroundColor);
    return m_player ? m_player->Background() : QColor(Qt::black);
}

void TShockwaveFlash::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The widget paints opaquely, so the whole rect is filled before the fitted stage is drawn;
    // otherwise the margins would keep old pixels.
    painter.fillRect(rect(), StageColor());
    if (!m_player)
        return;
    const QRectF target = swf::FitStage(m_movie->stageTwips.size().toSizeF(), QRectF(rect()));
    m_renderer.Render(painter, *m_player, target);
}

void TShockwaveFlash::contextMenuEvent(QContextMenuEvent* event)
{
    // The event is accepted even when no menu shows, so it does not go on to the parent widget.
    event->accept();
    if (!m_menu || !m_player)
        return;
    QMenu menu(this);
    QAction* play = menu.addAction(tr("Play"));
    play->setCheckable(true);
    play->setChecked(IsPlaying());
    QAction* rewind = menu.addAction(tr("Rewind"));
    QAction* forward = menu.addAction(tr("Forward"));
    QAction* back = menu.addAction(tr("Back"));
    QAction* chosen = menu.exec(event->globalPos());
    // Forward and Back pass the current frame plus or minus one to GotoFrame, which clamps to the
    // movie, so stepping past either end stays in range.
    if (chosen == play)
        IsPlaying() ? Stop() : Play();
    else if (chosen == rewind)
        GotoFrame(0);
    else if (chosen == forward)
        GotoFrame(CurrentFrame() + 1);
    else if (chosen == back)
        GotoFrame(CurrentFrame() - 1);
}

bool TShockwaveFlash::MovePointer(const QPointF& position)
{
    // Callers check m_player first, and m_movie is always set when m_player is. Example: a stage
    // 11000 twips wide fitted to 1100 px at x = 0 maps a pointer at 550 px to 550 × 11000 / 1100 =
    // 5500 twips.
    const QRectF stage = m_movie->stageTwips;
    const QRectF target = swf::FitStage(stage.size(), QRectF(rect()));
    // An empty target, such as a zero-sized widget, would divide by zero below, so the pointer is
    // left where it was.
    if (target.isEmpty())
        return false;
    const QPointF twips(stage.x() + (position.x() - target.x()) * stage.width() / target.width(),
                        stage.y() + (position.y() - target.y()) * stage.height() / target.height());
    return m_player->PointerMove(twips);
}

void TShockwaveFlash::AfterPointerEvent(bool changed)
{
    if (changed)
        update();
    // A hand over buttons; the pointer the show chose everywhere else.
    const bool hand = m_player && m_player->PointerOverButton();
    // The cursor is saved only on the change to the hand and restored only on the change back, so
    // repeated moves over a button keep the first saved cursor.
    if (hand && !m_cursorBeforeHand) {
        m_cursorBeforeHand = cursor();
        setCursor(Qt::PointingHandCursor);
    } else if (!hand && m_cursorBeforeHand) {
        setCursor(*m_cursorBeforeHand);
        m_cursorBeforeHand.reset();
    }
}

void TShockwaveFlash::mouseMoveEvent(QMouseEvent* event)
{
    if (m_player)
        AfterPointerEvent(MovePointer(event->position()));
    QWidget::mouseMoveEvent(event);
}

void TShockwaveFlash::mousePressEvent(QMouseEvent* event)
{
    if (m_player && event->button() == Qt::LeftButton) {
        const bool moved = MovePointer(event->position());
        // PointerPress comes first in the OR so that it is always called. The pointer was moved
        // beforehand, so the press is tested at the click position.
        AfterPointerEvent(m_player->PointerPress() || moved);
    }
    QWidget::mousePressEvent(event);
}

void TShockwaveFlash::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_player && event->button() == Qt::LeftButton) {
        const bool moved = MovePointer(event->position());
        // As with the press, the release is called first, so the OR cannot skip it.
        AfterPointerEvent(m_player->PointerRelease() || moved);
    }
    QWidget::mouseReleaseEvent(event);
}

void TShockwaveFlash::leaveEvent(QEvent* event)
{
    // Off the stage: buttons under the pointer go back to their up state.
    if (m_player)
        AfterPointerEvent(m_player->PointerMove(QPointF(-1e9, -1e9)));
    QWidget::leaveEvent(event);
}
