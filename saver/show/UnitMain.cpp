#include "saver/show/UnitMain.h"

#include "common/Ansi1252.h"
#include "common/UnitBackground.h"
#include "common/UnitGlobe.h"
#include "platform/flash/ShockwaveFlash.h"
#include "platform/media/TRealAudio.h"
#include "platform/media/TWindowsMediaPlayer.h"
#include "platform/net/THTTPGet.h"
#include "platform/picshow/TPicShow.h"
#include "platform/system/ForeignWindow.h"
#include "saver/SaverGlobals.h"
#include "saver/package/UnitScreenSaverFile.h"
#include "saver/show/BackgroundMusic.h"
#include "saver/show/MediaPresentation.h"
#include "saver/show/PicturePreparation.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Gives back what the show took from the system, whatever happens on the way out.
struct TRestoreOnExit {
    std::function<void()> Restore;
    ~TRestoreOnExit() { Restore(); }
};

}  // namespace

TFormMain::TFormMain(WId hostWindow, QWidget* parent)
    : QWidget(parent), m_hostWindow(hostWindow), m_random(quint32(QDateTime::currentMSecsSinceEpoch()))
{
    TimerPlayer = new QTimer(this);
    LabelCaption = new QLabel(this);
    TimerCheck = new QTimer(this);
    PanelBack = new QWidget(this);
    PicShow = new TPicShow(this);
    TimerMusic = new QTimer(this);
    FormCreate();
}

TFormMain::~TFormMain()
{
    FormClose();
    // A picture still being prepared finishes on its own; its result is dropped.
    for (auto& thread : m_preparations)
        thread->wait();
    // Our native window is a child of the host's stand-in: it goes first, so that freeing the
    // stand-in (which never destroys the host's window) frees nothing of ours.
    if (m_host) {
        destroy();
        m_host.reset();
    }
}

void TFormMain::FormCreate()
{
    // Design settings of the controls.
    TimerPlayer->setSingleShot(false);
    // A coarse timer may fire up to 5 % early; a picture's display time is never cut short.
    TimerPlayer->setTimerType(Qt::PreciseTimer);
    connect(TimerPlayer, &QTimer::timeout, this, &TFormMain::TimerPlayerTimer);
    TimerCheck->setInterval(500);
    PanelBack->hide();
    PanelBack->setAutoFillBackground(true);
    PicShow->hide();
    PicShow->SetColor(Qt::black);
    PicShow->SetBgMode(TBgMode::None);
    PicShow->SetAutoSize(false);
    // Every frame covers the whole window; stretching it into the window only maps its device
    // pixels onto the window's.
    PicShow->SetStretch(true);
    connect(PicShow, &TPicShow::OnComplete, this, &TFormMain::PicShowComplete);
    LabelCaption->setAttribute(Qt::WA_TranslucentBackground);
    LabelCaption->setAttribute(Qt::WA_TransparentForMouseEvents);

    if (!Hosted())
        m_screenSaver.SwitchOff(QStringLiteral("ScreenSaver"), QStringLiteral("A screen saver show is running"));

    CreateMediaControls();

    if (!Hosted()) {
        // Push the pointer out of the way, to the bottom-right corner of the screen.
        SavedCursorPos = QCursor::pos();
        if (QScreen* screen = QGuiApplication::primaryScreen())
            QCursor::setPos(screen, screen->geometry().bottomRight());
    }

    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    PanelBack->setPalette(black);
    LabelCaption->clear();
    TimerPlayer->stop();

    // Frames are composed in device pixels, so pictures stay sharp on screens that scale.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        m_pixelRatio = screen->devicePixelRatio();
    if (!Hosted()) {
        for (QWidget* widget : {static_cast<QWidget*>(this), PanelBack, static_cast<QWidget*>(PicShow)})
            widget->setCursor(Qt::BlankCursor);
        setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        const QScreen* screen = QGuiApplication::primaryScreen();
        m_screenSize = screen ? screen->geometry().size() : QSize(1024, 768);
        setGeometry(QRect(screen ? screen->geometry().topLeft() : QPoint(), m_screenSize));
    }
    if (Hosted())
        EmbedInHost();
    PicShow->setGeometry(QRect(QPoint(0, 0), m_screenSize));
    PanelBack->setGeometry(QRect(QPoint(0, 0), m_screenSize));
    if (FlashControl)
        FlashControl->setGeometry(QRect(QPoint(0, 0), m_screenSize));
    // The presentations place media on the screen, whose size is known from here on.
    m_presentation = new TMediaPresentation({FlashControl, MovieControl, PanelBack, RealControl, TimerCheck},
                                            TShowSite{this, m_screenSize, &m_random, {MediaFileName, TempDir, AppDir}},
                                            this);
    connect(m_presentation, &TMediaPresentation::Ended, this, &TFormMain::RestartScheduler);

    m_input = std::make_unique<TInputRules>(TInputSettings{SaverFile->DisableMouse, SaverFile->DisableKeyPress,
                                                           SaverFile->FlashAllowMouse});
    qApp->installEventFilter(this);
}

void TFormMain::EmbedInHost()
{
    // A native child of the host window, as large as the X server says the host is; the
    // show ends when the host window goes away.
    const ForeignWindowQueries queries;
    const std::optional<QSize> hostSize = queries.Size(ForeignWindowId(m_hostWindow));
    m_screenSize = hostSize.value_or(QSize(1, 1)) / m_pixelRatio;
    setAttribute(Qt::WA_NativeWindow);
    winId();
    m_host.reset(QWindow::fromWinId(m_hostWindow));
    windowHandle()->setParent(m_host.get());
    setGeometry(QRect(QPoint(0, 0), m_screenSize));
    auto* watcher = new ForeignWindowWatcher(ForeignWindowId(m_hostWindow), this);
    connect(watcher, &ForeignWindowWatcher::WindowGone, this, &QWidget::close);
}

void TFormMain::CreateMediaControls()
{
    const TItemList& items = SaverFile->MediaItems;
    if (items.HasFlash()) {
        if (FlashAvailable) {
            FlashControl = new TShockwaveFlash(this);
            FlashControl->hide();
            FlashControl->SetMenu(false);
            FlashControl->lower();
            FlashControl->SetBackgroundColor(0);
            // A Flash movie's sound is a movie's sound: "Mute sound" of movies silences it.
            // The background music plays on, and the movie's sound mixes over it.
            FlashControl->SetSoundMuted(SaverFile->MovieMute);
        } else {
            // The Flash player is part of this program: without it the installation is broken.
            QMessageBox::critical(nullptr, AnsiToText(SaverFile->Title),
                                  QStringLiteral("Processing halted, Please install the Screen Saver again."));
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
    }
    if (items.HasReal() && RealAvailable) {
        RealControl = new TRealAudio(this);
        RealControl->hide();
        RealControl->SetControls(QStringLiteral("ImageWindow"));
        RealControl->SetAutoGotoURL(false);
        RealControl->lower();
        RealControl->setCursor(Qt::BlankCursor);
    }
    if (items.HasVideo() && MediaPlayerAvailable) {
        MovieControl = new TWindowsMediaPlayer(PanelBack);
        MovieControl->SetShowControls(false);
        MovieControl->SetClickToPlay(false);
        // Opened first, then placed and started once it is open.
        MovieControl->SetAutoStart(false);
        // The panel is placed at the movie's display size and the control fills it.
        MovieControl->SetAutoSize(false);
        MovieControl->SetEnableContextMenu(false);
        auto* layout = new QVBoxLayout(PanelBack);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(MovieControl);
        MovieControl->setCursor(Qt::BlankCursor);
    }
}

void TFormMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFormMain::FormShow()
{
    if (FlashControl)
        FlashControl->setCursor(SaverFile->FlashAllowMouse ? Qt::ArrowCursor : Qt::BlankCursor);
    SetupCaption();
    PaintBackground();
    CurrentIndex = -1;
    if (SaverFile->MediaItems.Count() > 0)
        RestartScheduler(1);
    m_music = new TBackgroundMusic(this, TimerMusic, {MediaFileName, TempDir, AppDir}, m_random);
    MusicControl = m_music->Setup(m_screenSize.height());
    CoverOtherScreens();
    Downloader = new THTTPGet(this);
    Downloader->SetFileName(TempDir);
    connect(Downloader, &THTTPGet::OnDoneFile, this, &TFormMain::DownloadDone);
    connect(Downloader, &THTTPGet::OnError, this, &TFormMain::DownloadError);
}

void TFormMain::CoverOtherScreens()
{
    // The other screens stay black while the show runs.
    if (Hosted())
        return;
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen == QGuiApplication::primaryScreen())
            continue;
        auto* cover = new QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        cover->setAttribute(Qt::WA_DeleteOnClose);
        cover->setAttribute(Qt::WA_QuitOnClose, false);
        QPalette black = cover->palette();
        black.setColor(QPalette::Window, Qt::black);
        cover->setPalette(black);
        cover->setAutoFillBackground(true);
        cover->setCursor(Qt::BlankCursor);
        cover->setGeometry(screen->geometry());
        cover->show();
        m_blackScreens.emplace_back(cover);
    }
}

void TFormMain::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!BackgroundBitmap.isNull())
        painter.drawImage(0, 0, BackgroundBitmap);
    else
        painter.fillRect(rect(), Qt::black);
}

void TFormMain::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlaceCaption();
}

void TFormMain::RestartScheduler(int intervalMs)
{
    TimerPlayer->setInterval(intervalMs);
    TimerPlayer->start();
}

void TFormMain::TimerPlayerTimer()
{
    TimerPlayer->stop();
    const TItemList& items = SaverFile->MediaItems;
    CurrentIndex = NextItemIndex(SaverFile->MediaPlayOrder, CurrentIndex, items.Count(), m_random);
    if (CurrentIndex < 0 || CurrentIndex >= items.Count())
        return;  // an order that picks no item: the show rests on its background
    TItemRecord item;
    items.GetItem(CurrentIndex, item);
    LabelCaption->setText(AnsiToText(item.Caption));
    if (item.Kind != PreviousKind) {
        LeaveKind(PreviousKind);
        PreviousKind = item.Kind;
        EnterKind(item.Kind);
    }
    switch (item.Kind) {
    case ItemKindPicture:
        ChooseTransition();
        if (item.Offset == OffsetWebAddress) {
            // The previous display stays until the download ends; the caption is already new.
            Downloader->SetFileName(TempDir);
            Downloader->SetURL(AnsiToText(item.FileName));
            Downloader->GetFile();
        } else {
            ShowPicture(item);
        }
        break;
    case ItemKindFlash:
    case ItemKindMovie:
    case ItemKindReal:
        m_presentation->Play(item);
        break;
    default:
        // An item of no known kind: rest on what is shown, then move on.
        RestartScheduler(UnplayableItemRestMs);
        break;
    }
}

void TFormMain::LeaveKind(std::uint8_t kind)
{
    switch (kind) {
    case ItemKindPicture:
        if (PicShow->Busy())
            PicShow->Stop();
        PicShow->hide();
        break;
    case ItemKindFlash:
    case ItemKindMovie:
    case ItemKindReal:
        m_presentation->Leave(kind);
        break;
    default:
        break;
    }
}

void TFormMain::EnterKind(std::uint8_t kind)
{
    if (kind == ItemKindPicture) {
        PicShow->show();
        LabelCaption->raise();
    } else if (kind == ItemKindFlash && FlashControl && !FlashControl->isVisible()) {
        FlashControl->raise();
        FlashControl->show();
    }
}

void TFormMain::PicShowComplete()
{
    TimerPlayer->start();
}

void TFormMain::SetupCaption()
{
    LabelCaption->setFont(SaverFile->CaptionFont.ToQFont());
    QPalette palette = LabelCaption->palette();
    palette.setColor(QPalette::WindowText, SaverFile->CaptionFont.ToQColor());
    LabelCaption->setPalette(palette);
    LabelCaption->setCursor(Hosted() ? Qt::ArrowCursor : Qt::BlankCursor);
    LabelCaption->setWordWrap(false);
    LabelCaption->setMargin(0);
    const std::uint8_t location = SaverFile->CaptionLocation;
    if (location == 0)
        LabelCaption->hide();
    else if (location <= 6)
        LabelCaption->show();
    PlaceCaption();
    LabelCaption->raise();
}

void TFormMain::PlaceCaption()
{
    if (!SaverFile || !LabelCaption)
        return;
    const std::uint8_t location = SaverFile->CaptionLocation;
    if (location < 1 || location > 6)
        return;  // other values leave the label as it is
    static const Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    LabelCaption->setAlignment(horizontal[(location - 1) % 3] | Qt::AlignVCenter);
    // One line high, docked to the top or the bottom edge, the whole width.
    const int lineHeight = LabelCaption->fontMetrics().height();
    const int top = location <= 3 ? 0 : height() - lineHeight;
    LabelCaption->setGeometry(0, top, width(), lineHeight);
}

void TFormMain::ChooseTransition()
{
    std::array<std::int32_t, kMaxTransitions> transitions{};
    int count = 0;
    SaverFile->GetTransitions(transitions, count);
    int style = 0;
    if (SaverFile->TransitionOrder == 0 && count > 0) {
        if (TransitionIndex >= count)
            TransitionIndex = 0;
        style = transitions[std::size_t(TransitionIndex)] & 0xFF;
        ++TransitionIndex;
    } else if (SaverFile->TransitionOrder == 1 && count > 0) {
        style = transitions[std::size_t(m_random.bounded(count))] & 0xFF;
    }
    PicShow->SetStyle(style);
}

void TFormMain::ShowPicture(const TItemRecord& item)
{
    // The picture is read, decoded and composed off the GUI thread, so input is answered
    // while a large picture is prepared; the transition starts once the frame is ready.
    TPictureJob job{BackgroundBitmap, item, MediaFileName, AppDir, SaverFile->ImageEnlargeFit, SaverFile->ImageTile,
                    SaverFile->ImageRandomPosition};
    if (job.Background.isNull()) {
        job.Background = QImage(m_screenSize * m_pixelRatio, QImage::Format_RGB32);
        job.Background.fill(Qt::black);
        job.Background.setDevicePixelRatio(m_pixelRatio);
    }
    const std::uint64_t generation = ++m_pictureGeneration;
    auto result = std::make_shared<TPreparedPicture>();
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QThread* thread = QThread::create([job = std::move(job), result] { *result = PreparePicture(job); });
    connect(thread, &QThread::finished, this, [this, thread, result, clock, generation] {
        const qint64 elapsed = clock->elapsed();
        std::erase_if(m_preparations, [thread](const auto& owned) { return owned.get() == thread; });
        if (generation == m_pictureGeneration && !m_closed)
            PictureReady(*result, elapsed);
    }, Qt::QueuedConnection);
    m_preparations.emplace_back(thread);
    thread->start();
}

void TFormMain::PictureReady(const TPreparedPicture& prepared, qint64 elapsedMs)
{
    int delay = -1;
    if (prepared) {
        PicShow->SetPicture(prepared.Frame);
        delay = DisplayTimeLeft(SaverFile->ImageInterval, std::uint32_t(elapsedMs));
    } else {
        // The previous picture comes again, and the next item 100 ms after its end.
        if (PicShow->Busy())
            PicShow->Stop();
        PicShow->Clear();
    }
    PicShow->Execute();
    TimerPlayer->setInterval(delay == -1 ? MinimumDisplayMs : delay);
    if (!PicShow->Busy()) {
        // Nothing to show yet (the first picture failed): rest on the background for a
        // picture's display time, then go on.
        RestartScheduler(DisplayTimeLeft(SaverFile->ImageInterval, 0));
    }
    emit PictureStarted(bool(prepared));
}

void TFormMain::DownloadDone(const QString& fileName)
{
    TItemRecord item;
    item.Kind = ItemKindPicture;
    item.Offset = OffsetExternalFile;
    QByteArray bytes;
    TextToAnsi(fileName, bytes);
    item.FileName = bytes;
    ShowPicture(item);
    // The worker read the file into memory before the frame is shown; the downloaded file
    // is removed once the preparation has finished with it.
    QThread* preparation = m_preparations.empty() ? nullptr : m_preparations.back().get();
    if (preparation)
        connect(preparation, &QThread::finished, this, [fileName] { QFile::remove(fileName); });
    else
        QFile::remove(fileName);
}

void TFormMain::DownloadError()
{
    TItemRecord item;
    item.Kind = ItemKindPicture;
    item.Offset = OffsetExternalFile;
    ShowPicture(item);
}

void TFormMain::PaintBackground()
{
    // Device pixels, painted in the window's coordinates.
    BackgroundBitmap = QImage(m_screenSize * m_pixelRatio, QImage::Format_RGB32);
    BackgroundBitmap.setDevicePixelRatio(m_pixelRatio);
    BackgroundBitmap.fill(Qt::black);
    QPainter canvas(&BackgroundBitmap);
    TBackground background(canvas, m_screenSize.width(), m_screenSize.height());
    background.SetMode(SaverFile->BackgroundMode);
    background.SetStartColor(SaverFile->GradientStartColor);
    background.SetEndColor(SaverFile->GradientEndColor);
    background.SetSolidColor(SaverFile->BackgroundColor);
    background.SetDirection(SaverFile->GradientDirection);
    QString copied;
    if (!SaverFile->BackgroundPicture.isEmpty()) {
        if (SaverFile->BackgroundPictureOffset == OffsetExternalFile) {
            background.SetPictureFile(AnsiToText(SaverFile->BackgroundPicture));
        } else {
            // The stored picture is copied into the temp folder under its bare name.
            const QString target = StoredMediaTarget(TempDir, SaverFile->BackgroundPicture);
            if (!target.isEmpty()) {
                try {
                    copied = TScreenSaverFile::ExtractToFile(MediaFileName, target, SaverFile->BackgroundPictureOffset,
                                                             SaverFile->BackgroundPictureSize);
                } catch (const EFileError&) {
                    copied.clear();
                }
            }
            background.SetPictureFile(copied);
        }
        background.SetPictureLayout(SaverFile->BackgroundPictureLayout);
    }
    background.Paint();
    canvas.end();
    if (!copied.isEmpty())
        QFile::remove(copied);
    update();
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_closed && m_input) {
        const bool flashShown = PreviousKind == ItemKindFlash && CurrentIndex >= 0;
        // The pointer is asked of the window system only when a movement needs it.
        const QPoint pointer = event->type() == QEvent::MouseMove ? QCursor::pos() : QPoint();
        if (m_input->EndsShow(*event, pointer, flashShown))
            close();
    }
    return QWidget::eventFilter(watched, event);
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    FormClose();
    QWidget::closeEvent(event);
}

void TFormMain::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    TRestoreOnExit restore{[this] {
        if (!Hosted()) {
            setCursor(Qt::ArrowCursor);
            m_screenSaver.SwitchOn();
            QCursor::setPos(SavedCursorPos);
        }
        emit Closed();
    }};
    qApp->removeEventFilter(this);
    TimerPlayer->stop();
    TimerCheck->stop();
    TimerMusic->stop();
    if (m_presentation)
        for (const std::uint8_t kind : {ItemKindFlash, ItemKindMovie, ItemKindReal})
            m_presentation->Leave(kind);
    // Controls are freed once the event that closed the show (which may be theirs) is done.
    if (FlashControl) {
        FlashControl->Stop();
        FlashControl->hide();
        FlashControl->deleteLater();
        FlashControl = nullptr;
    }
    if (MovieControl) {
        MovieControl->OnPlayStateChange = nullptr;
        if (MovieControl->PlayState() == TWindowsMediaPlayer::PlayPlaying)
            MovieControl->Stop();
        MovieControl->deleteLater();
        MovieControl = nullptr;
    }
    if (m_music)
        m_music->Close();
    if (RealControl) {
        RealControl->OnPlayStateChange = nullptr;
        RealControl->DoStop();
        RealControl->hide();
        RealControl->deleteLater();
        RealControl = nullptr;
    }
    disconnect(PicShow, &TPicShow::OnComplete, this, &TFormMain::PicShowComplete);
    if (PicShow->Busy())
        PicShow->Stop();
    BackgroundBitmap = QImage();
    for (const QPointer<QWidget>& cover : m_blackScreens)
        if (cover)
            cover->close();
    m_blackScreens.clear();
}
