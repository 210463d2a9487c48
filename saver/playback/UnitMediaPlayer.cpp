/*
 * Builds one coloured panel, placed inside a foreign native window when an id is given, and stacks
 * every viewer on it at the panel's full size, all hidden. PlayFile picks the file's kind with
 * GetMediaKind, stops and hides the previous viewer only when the kind changes, shows the new one
 * and hands the file to that kind's loader. MediaPlayer and RealPlayer may be null; ShowViewer
 * then puts MessageLabel up and Load returns false. Video and audio start from the open-state
 * callback and Real media right after its source is set, both only when AutoPlay is true.
 */
#include "saver/playback/UnitMediaPlayer.h"

#include "platform/flash/ShockwaveFlash.h"
#include "platform/graphics/PictureLoader.h"
#include "platform/media/TRealAudio.h"
#include "platform/media/TWindowsMediaPlayer.h"
#include "saver/SaverGlobals.h"

#include <QCoreApplication>
#include <QLabel>
#include <QWindow>

namespace {

// Control sets for SetControls: the hidden set keeps only the image area, and the shown set adds
// the control panel and status bar.
const QString kRealControlsHidden = QStringLiteral("ImageWindow");
const QString kRealControlsShown = QStringLiteral("ImageWindow,ControlPanel,StatusBar");

}  // namespace

QString TVtMediaPlayer::MediaPlayerMissingMessage()
{
    return QStringLiteral("Microsoft Windows Media Player is not found on this platform\r\n"
                          "Please install Windows Media Player v7.1 or higher.");
}

QString TVtMediaPlayer::RealPlayerMissingMessage()
{
    return QStringLiteral(
        "Real Movie Player is not found on this platform. Please install RealPlay V8.0 or Realone Player.");
}

TVtMediaPlayer::TVtMediaPlayer(WId ParentWindow, int Left, int Top, int Width, int Height, const QColor& Color)
{
    // The panel has no Qt parent; the destructor deletes it, which also takes any child still left
    // on it.
    Panel = new QWidget(nullptr, Qt::FramelessWindowHint);
    QPalette palette = Panel->palette();
    palette.setColor(QPalette::Window, Color);
    Panel->setPalette(palette);
    Panel->setAutoFillBackground(true);
    Panel->setGeometry(Left, Top, Width, Height);
    if (ParentWindow != 0) {
        // A child of the foreign window: it needs its size before it is shown, since the
        // foreign window's own geometry is unknown to Qt.
        m_foreignParent.reset(QWindow::fromWinId(ParentWindow));
        Panel->setAttribute(Qt::WA_NativeWindow);
        // winId forces a native window, so windowHandle is not null for the setParent below.
        Panel->winId();
        Panel->windowHandle()->setParent(m_foreignParent.get());
        // Set again once the native window has its new parent, so Left and Top are placed within
        // the foreign window.
        Panel->setGeometry(Left, Top, Width, Height);
    }
    Panel->show();

    // The panel's own area in its coordinates, given to every viewer so each covers the whole
    // panel.
    const QRect whole(0, 0, Panel->width(), Panel->height());

    MessageLabel = new QLabel(Panel);
    MessageLabel->hide();
    MessageLabel->setWordWrap(true);
    MessageLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont font = MessageLabel->font();
    font.setPointSize(12);
    MessageLabel->setFont(font);
    // Black text on the light face of a label, so the message reads on any panel colour.
    QPalette labelPalette = MessageLabel->palette();
    labelPalette.setColor(QPalette::WindowText, Qt::black);
    labelPalette.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    MessageLabel->setPalette(labelPalette);
    MessageLabel->setAutoFillBackground(true);
    MessageLabel->setGeometry(whole);

    // Without RealAvailable, RealPlayer stays null; LeaveViewer, ShowViewer, Load and
    // SetHideControls all check for that.
    if (RealAvailable) {
        RealPlayer = new TRealAudio(Panel);
        RealPlayer->hide();
        RealPlayer->SetAutoStart(false);
        RealPlayer->SetAutoGotoURL(false);
        // The lambda holds this; the destructor clears it before stopping and deleting the
        // control.
        RealPlayer->OnErrorMessage = [this](QObject* sender, int severity, int rmaCode, int userCode,
                                            const QString& userString, const QString& moreInfoUrl,
                                            const QString& errorString) {
            RealErrorMessage(sender, severity, rmaCode, userCode, userString, moreInfoUrl, errorString);
        };
        // Controls start shown; SetHideControls switches the set later.
        RealPlayer->SetControls(kRealControlsShown);
        RealPlayer->setGeometry(whole);
    }

    Image = new QLabel(Panel);
    Image->hide();
    Image->setScaledContents(true);  // the picture fills the bounds it is given
    Image->setGeometry(whole);

    Flash = new TShockwaveFlash(Panel);
    Flash->setGeometry(whole);
    Flash->hide();
    Flash->SetMenu(false);

    if (MediaPlayerAvailable) {
        MediaPlayer = new TWindowsMediaPlayer(Panel);
        MediaPlayer->hide();
        MediaPlayer->SetAutoStart(false);
        MediaPlayer->SetShowStatusBar(false);
        MediaPlayer->SetEnableContextMenu(false);
        MediaPlayer->SetClickToPlay(false);
        MediaPlayer->SetAutoSize(false);
        MediaPlayer->SetShowPositionControls(false);
        MediaPlayer->setGeometry(whole);
        // Playback of video and audio starts from this callback, not from LoadMovie.
        MediaPlayer->OnOpenStateChange = [this](QObject* sender, int oldState, int newState) {
            PlayerOpenStateChange(sender, oldState, newState);
        };
    }
}

TVtMediaPlayer::~TVtMediaPlayer()
{
    // Callbacks are detached before each control is stopped and deleted, so a late event cannot
    // call into a player being destroyed.
    if (RealPlayer) {
        RealPlayer->OnErrorMessage = nullptr;
        RealPlayer->DoStop();
        delete RealPlayer;
    }
    delete MessageLabel;
    if (MediaPlayer) {
        MediaPlayer->OnOpenStateChange = nullptr;
        if (MediaPlayer->PlayState() == TWindowsMediaPlayer::PlayPlaying)
            MediaPlayer->Stop();
        delete MediaPlayer;
    }
    Flash->Stop();
    delete Flash;
    delete Image;
    // The panel goes last, after the viewers on it were stopped and deleted one by one.
    delete Panel;
}

bool TVtMediaPlayer::PlayFile(const QString& FileName)
{
    const TMediaKind kind = GetMediaKind(FileName);
    // A kind change stops the old viewer before the file is checked, so even a missing file ends
    // what played. Example: with a movie playing, a missing picture name leaves the movie stopped
    // and hidden, MediaKind set to the picture kind and nothing shown.
    if (kind != MediaKind) {
        LeaveViewer(MediaKind);
        MediaKind = kind;
    }
    // A second file of the same kind simply replaces the first in the same viewer.
    if (!FileExists(FileName)) {
        // An empty name leaves LastError as it was.
        if (!FileName.isEmpty())
            LastError = FileName + QStringLiteral(" was no found.");
        return false;
    }
    // Cleared before loading; LoadMovie may set it again from the control's error.
    LastError.clear();
    ShowViewer(MediaKind);
    try {
        return Load(MediaKind, FileName);
    } catch (...) {
        return false;  // a viewer that fails while loading leaves the file unplayed
    }
}

void TVtMediaPlayer::LeaveViewer(TMediaKind kind)
{
    switch (kind) {
    case MediaKindPicture:
        Image->hide();
        MessageLabel->hide();
        break;
    case MediaKindFlash:
        Flash->Stop();
        Flash->hide();
        break;
    case MediaKindMovie:
    case MediaKindAudio:
        if (MediaPlayer) {
            // Stop is sent only while playing.
            if (MediaPlayer->PlayState() == TWindowsMediaPlayer::PlayPlaying)
                MediaPlayer->Stop();
            MediaPlayer->hide();
        }
        break;
    case MediaKindReal:
        if (RealPlayer) {
            RealPlayer->DoStop();
            RealPlayer->hide();
        }
        break;
    case MediaKindNone:
        break;
    }
}

void TVtMediaPlayer::ShowViewer(TMediaKind kind)
{
    switch (kind) {
    case MediaKindPicture:
        Image->show();
        MessageLabel->hide();
        break;
    case MediaKindFlash:
        Flash->show();
        break;
    case MediaKindMovie:
    case MediaKindAudio:
        // The message covers the panel; Load then returns false and LastError stays empty.
        if (!MediaPlayer) {
            ShowMessage(MediaPlayerMissingMessage());
            break;
        }
        // Video fills the panel; audio is a strip at the top with its status line.
        MediaPlayer->resize(MediaPlayer->width(), kind == MediaKindAudio ? AudioStripHeight : Panel->height());
        MediaPlayer->SetShowStatusBar(kind == MediaKindAudio);
        MediaPlayer->show();
        break;
    case MediaKindReal:
        if (!RealPlayer) {
            ShowMessage(RealPlayerMissingMessage());
            break;
        }
        RealPlayer->show();
        // Hides any message left by an earlier missing control.
        MessageLabel->hide();
        break;
    case MediaKindNone:
        break;
    }
}

void TVtMediaPlayer::ShowMessage(const QString& text)
{
    MessageLabel->setText(text);
    MessageLabel->show();
}

bool TVtMediaPlayer::Load(TMediaKind kind, const QString& fileName)
{
    switch (kind) {
    case MediaKindPicture:
        return LoadPicture(fileName);
    case MediaKindFlash:
        return LoadFlash(fileName);
    case MediaKindMovie:
    case MediaKindAudio:
        // The null check short-circuits, so a missing control gives false without calling the
        // loader.
        return MediaPlayer && LoadMovie(fileName);
    case MediaKindReal:
        return RealPlayer && LoadReal(fileName);
    case MediaKindNone:
        break;
    }
    return false;
}

bool TVtMediaPlayer::LoadPicture(const QString& fileName)
{
    const int boxWidth = Panel->width();
    const int boxHeight = Panel->height();
    // Decoded straight at the fitted size, so a large JPEG is never decoded whole.
    const TPictureResult picture = ::LoadPicture(fileName, [&](QSize size) {
        return FitRect(size.width(), size.height(), boxWidth, boxHeight).ToQRect().size();
    });
    if (!picture)
        return false;
    // The same FitRect on the picture's own size gives Image's geometry, so the decoded pixmap and
    // its bounds agree.
    const QRect fitted =
        FitRect(picture.PictureSize.width(), picture.PictureSize.height(), boxWidth, boxHeight).ToQRect();
    Image->setPixmap(QPixmap::fromImage(picture.Image));
    Image->setGeometry(fitted);
    return true;
}

bool TVtMediaPlayer::LoadFlash(const QString& fileName)
{
    Flash->SetMovie(fileName);
    // ReadyState is read right after SetMovie; an error state leaves the movie unplayed.
    if (Flash->ReadyState() == TShockwaveFlash::kReadyStateError)
        return false;  // not a movie our player can read
    Flash->Play();
    return true;
}

bool TVtMediaPlayer::LoadMovie(const QString& fileName)
{
    MediaPlayer->SetFileName(fileName);
    // The control's error description becomes LastError.
    if (MediaPlayer->HasError()) {
        LastError = MediaPlayer->ErrorDescription();
        return false;
    }
    return true;  // playback starts in PlayerOpenStateChange
}

bool TVtMediaPlayer::LoadReal(const QString& fileName)
{
    // Always true: Real media errors arrive later through RealErrorMessage and are not reported
    // here.
    RealPlayer->SetSource(fileName);
    if (AutoPlay)
        RealPlayer->DoPlay();
    return true;
}

void TVtMediaPlayer::PlayerOpenStateChange(QObject*, int, int NewState)
{
    // Only the change to OpenOpen starts playback, so setting AutoPlay after a file is already
    // open does not start it.
    if (AutoPlay && NewState == TWindowsMediaPlayer::OpenOpen)
        MediaPlayer->Play();
}

// Real media errors are neither shown nor kept: the player only lets pending events run.
void TVtMediaPlayer::RealErrorMessage(QObject*, int, int, int, const QString&, const QString&, const QString&)
{
    QCoreApplication::processEvents();
}

void TVtMediaPlayer::SetHideControls(bool Hide)
{
    // The Flash and picture viewers have no control bars and are left alone.
    if (RealPlayer)
        RealPlayer->SetControls(Hide ? kRealControlsHidden : kRealControlsShown);
    if (MediaPlayer)
        MediaPlayer->SetShowControls(!Hide);
}
