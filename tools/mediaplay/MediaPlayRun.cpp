/*
 * Plays one file in a window and prints each event its media control reports, with the time since
 * Start. Start picks the control by file extension: RealMedia extensions go to TRealAudio, any
 * other file goes to TWindowsMediaPlayer. The callbacks set on that control log events, set
 * m_played and call Finish. Finish is the single place a run ends: it reports frame counts, saves
 * the optional screenshot, detaches the handlers, stops the control and makes the event loop
 * return the exit code. Start creates exactly one of m_mediaPlayer and m_real, and Finish picks
 * its branch by whether m_mediaPlayer is set.
 */
#include "tools/mediaplay/MediaPlayRun.h"

#include "platform/media/FrameView.h"
#include "platform/media/MediaSession.h"
#include "platform/media/MediaView.h"
#include "platform/media/TRealAudio.h"
#include "platform/media/TWindowsMediaPlayer.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

namespace {

bool IsRealMedia(const QString& fileName)
{
    // Lowercasing first makes the check case-blind, so "Clip.RMVB" counts as RealMedia.
    const QString lower = fileName.toLower();
    for (const char* extension : {".rm", ".ram", ".ra", ".rmvb", ".rv"}) {
        if (lower.endsWith(QLatin1String(extension)))
            return true;
    }
    return false;
}

}  // namespace

MediaPlayRun::MediaPlayRun(MediaPlayOptions options)
    : m_options(std::move(options))
    , m_out(stdout)
{
    m_window.setWindowTitle(QStringLiteral("mediaplay - %1").arg(m_options.fileName));
    m_window.resize(640, 480);
    m_window.setStyleSheet(QStringLiteral("background: black; color: white;"));
    // The layout is parented to the window, which owns it; both start paths add their control
    // through m_window.layout().
    new QVBoxLayout(&m_window);
    m_window.layout()->setContentsMargins(0, 0, 0, 0);
}

void MediaPlayRun::Start()
{
    // The clock starts before the control is created, so every logged time counts from Start.
    m_clock.start();
    m_window.show();
    if (IsRealMedia(m_options.fileName))
        StartReal();
    else
        StartMediaPlayer();
    // A seconds value of 0 plays to the end; otherwise, for example, 2.5 becomes a 2500 ms timer
    // that ends the run with code 0 even mid-play.
    if (m_options.seconds > 0) {
        QTimer::singleShot(int(m_options.seconds * 1000), this, [this] {
            Log(QStringLiteral("stopping after %1 seconds").arg(m_options.seconds));
            Finish(0);
        });
    }
}

void MediaPlayRun::StartMediaPlayer()
{
    m_mediaPlayer = new TWindowsMediaPlayer(&m_window);
    m_window.layout()->addWidget(m_mediaPlayer);
    // With auto start off, nothing plays until the open-state handler calls Play once the media
    // reports OpenOpen.
    m_mediaPlayer->SetAutoStart(false);
    m_mediaPlayer->SetAutoSize(false);
    m_mediaPlayer->SetShowStatusBar(true);
    // Any other value, such as "auto", leaves the session's own player choice unchanged.
    if (m_options.player == QLatin1String("backend"))
        m_mediaPlayer->Session().SetPlayerChoice(MediaSession::PlayerChoice::BackendOnly);
    else if (m_options.player == QLatin1String("ffmpeg"))
        m_mediaPlayer->Session().SetPlayerChoice(MediaSession::PlayerChoice::FfmpegOnly);
    m_mediaPlayer->OnOpenStateChange = [this](QObject*, int oldState, int newState) {
        Log(QStringLiteral("OpenStateChange %1 -> %2").arg(oldState).arg(newState));
        if (newState == TWindowsMediaPlayer::OpenOpen) {
            Log(QStringLiteral("picture %1 x %2, player %3")
                    .arg(m_mediaPlayer->ImageSourceWidth()).arg(m_mediaPlayer->ImageSourceHeight())
                    .arg(m_mediaPlayer->Session().PlayerName()));
            m_mediaPlayer->Play();
        }
    };
    m_mediaPlayer->OnPlayStateChange = [this](QObject*, int oldState, int newState) {
        Log(QStringLiteral("PlayStateChange %1 -> %2").arg(oldState).arg(newState));
        // This latches: once Playing has been seen, m_played stays true for the verdict in Finish.
        m_played |= newState == TWindowsMediaPlayer::PlayPlaying;
        // Only a real transition into Stopped ends the run, and a reported error takes precedence
        // over the played-or-not verdict.
        if (newState == TWindowsMediaPlayer::PlayStopped && oldState != newState) {
            if (m_mediaPlayer->HasError())
                Finish(1, m_mediaPlayer->ErrorDescription());
            else
                Finish(m_played ? 0 : 1, m_played ? QString() : QStringLiteral("the media never started"));
        }
    };
    // Open comes last, so both handlers are in place before the first event arrives.
    m_mediaPlayer->Open(m_options.fileName);
}

void MediaPlayRun::StartReal()
{
    m_real = new TRealAudio(&m_window);
    m_window.layout()->addWidget(m_real);
    m_real->SetAutoStart(false);
    m_real->SetControls(QStringLiteral("ImageWindow,ControlPanel,StatusBar"));
    m_real->OnErrorMessage = [this](QObject*, int severity, int code, int, const QString&, const QString&,
                                    const QString& text) {
        // The code is shown as 8 hex digits; the uint cast makes a negative code such as -1 print
        // as ffffffff.
        Log(QStringLiteral("ErrorMessage severity %1 code 0x%2: %3").arg(severity).arg(uint(code), 8, 16, QLatin1Char('0')).arg(text));
    };
    // This control reports only the new state, so every Stopped report calls Finish, and Finish's
    // m_finished guard absorbs any repeat.
    m_real->OnPlayStateChange = [this](QObject*, int newState) {
        Log(QStringLiteral("PlayStateChange %1").arg(newState));
        if (newState == TRealAudio::StatePlaying) {
            m_played = true;
            Log(QStringLiteral("picture %1 x %2").arg(m_real->GetClipWidth()).arg(m_real->GetClipHeight()));
        } else if (newState == TRealAudio::StateStopped) {
            if (!m_real->LastErrorText().isEmpty())
                Finish(1, m_real->LastErrorText());
            else
                Finish(m_played ? 0 : 1, m_played ? QString() : QStringLiteral("the clip never started"));
        }
    };
    m_real->SetSource(m_options.fileName);
    // Unlike the other path, play is requested straight after setting the source instead of
    // waiting for an open event.
    m_real->DoPlay();
}

void MediaPlayRun::Log(const QString& text)
{
    // Elapsed milliseconds become seconds with three decimals in a 7-wide field, so 1234 ms prints
    // as "  1.234 s  ".
    m_out << QString::asprintf("%7.3f s  ", m_clock.elapsed() / 1000.0) << text << Qt::endl;
}

void MediaPlayRun::Finish(int exitCode, const QString& reason)
{
    // The timer and a stop event can both arrive; only the first verdict counts.
    if (m_finished)
        return;
    m_finished = true;
    // The painted-frame count comes from whichever control Start created.
    const FrameView* picture = m_mediaPlayer ? m_mediaPlayer->View().Picture() : m_real->View().Picture();
    Log(QStringLiteral("frames painted: %1").arg(picture->PaintedFrames()));
    if (m_mediaPlayer)
        Log(QStringLiteral("played by %1 to %2 s").arg(m_mediaPlayer->Session().PlayerName())
                .arg(m_mediaPlayer->Session().PositionMs() / 1000.0));
    // The screenshot is taken before the control is stopped, so it shows the last frame on screen.
    if (!m_options.screenshotPath.isEmpty())
        SaveScreenshot();
    // Handlers go before the control stops, so the stop itself reports nothing more.
    if (m_mediaPlayer) {
        m_mediaPlayer->OnOpenStateChange = nullptr;
        m_mediaPlayer->OnPlayStateChange = nullptr;
        m_mediaPlayer->Stop();
    } else {
        m_real->OnPlayStateChange = nullptr;
        m_real->OnErrorMessage = nullptr;
        m_real->DoStop();
    }
    if (exitCode != 0) {
        std::fprintf(stderr, "mediaplay: cannot play %s: %s\n", qPrintable(m_options.fileName), qPrintable(reason));
    }
    // This makes the running event loop return exitCode.
    QCoreApplication::exit(exitCode);
}

void MediaPlayRun::SaveScreenshot()
{
    // What the X server shows when there is one; the widget's own rendering otherwise.
    QPixmap shot;
    // Under xcb the screen's real pixels are grabbed; if that gives nothing, the widget's own
    // rendering is used instead.
    if (QScreen* screen = m_window.screen(); screen && QGuiApplication::platformName() == QLatin1String("xcb"))
        shot = screen->grabWindow(m_window.winId());
    if (shot.isNull())
        shot = m_window.grab();
    // The picture format follows the file name's suffix.
    if (!shot.save(m_options.screenshotPath))
        std::fprintf(stderr, "mediaplay: cannot write the screenshot %s\n", qPrintable(m_options.screenshotPath));
    else
        Log(QStringLiteral("screenshot %1").arg(m_options.screenshotPath));
}
