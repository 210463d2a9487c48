#pragma once
// TFormMain: the show. A borderless full-screen window over the primary screen that shows the
// painted background, steps through the package's media items with a timer-driven scheduler,
// hands each item to the presentation of its kind, and ends on user input.
//
// Life cycle: FormCreate (constructor) switches the system screen saver off, creates the media
// controls the items need, pushes the pointer away and installs the input filter; FormShow (first
// show) places the caption, paints the background and arms the scheduler; FormClose (close, or
// destruction without a close) frees the controls and always gives back pointer and screen saver.
//
// The one trigger of the next step is enabling TimerPlayer: each step disables it first, and the
// item's presentation enables it again when the item is over, with the wait before the next step
// as its interval.

#include "platform/system/ScreenSaverSwitch.h"
#include "saver/package/ItemList.h"
#include "saver/show/ShowRules.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QRandomGenerator>
#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
class QTimer;
class QWindow;
class TPicShow;
class TRealAudio;
class TShockwaveFlash;
class TWindowsMediaPlayer;
class TMediaPresentation;
class THTTPGet;
struct TPreparedPicture;

class TFormMain : public QWidget {
    Q_OBJECT
public:
    // Reads SaverFile and the start-up flags. `hostWindow` is a window of another program to
    // show in (0: a full-screen window of our own); a hosted show leaves pointer and screen
    // saver to its host.
    explicit TFormMain(WId hostWindow = 0, QWidget* parent = nullptr);
    ~TFormMain() override;

    // Controls, in the order the window declares them.
    QTimer* TimerPlayer = nullptr;
    QLabel* LabelCaption = nullptr;
    QTimer* TimerCheck = nullptr;
    QWidget* PanelBack = nullptr;
    TPicShow* PicShow = nullptr;
    QTimer* TimerMusic = nullptr;

    int CurrentIndex = -1;                // item being shown; -1 before the first step
    QImage BackgroundBitmap;              // the painted background, screen-sized
    QPoint SavedCursorPos;                // pointer position when the show began
    TRealAudio* RealControl = nullptr;
    TShockwaveFlash* FlashControl = nullptr;
    TWindowsMediaPlayer* MovieControl = nullptr;
    TWindowsMediaPlayer* MusicControl = nullptr;
    THTTPGet* Downloader = nullptr;

    std::uint8_t PreviousKind = 0;        // kind of the item shown before; 0 at start
    int TransitionIndex = 0;              // next entry of the in-order transitions

    // The size the show covers: the primary screen, or the host window.
    QSize ScreenSize() const { return m_screenSize; }
    // The screen-saver switch (off while the show runs unhosted).
    const TScreenSaverSwitch& ScreenSaver() const { return m_screenSaver; }
    bool Hosted() const { return m_hostWindow != 0; }

    // Steps of the show, named as the window's handlers.
    void TimerPlayerTimer();
    void PicShowComplete();
    void SetupCaption();
    void ChooseTransition();
    void ShowPicture(const TItemRecord& item);
    void PaintBackground();
    void DownloadDone(const QString& fileName);
    void DownloadError();

signals:
    // A picture frame is in PicShow and its transition was started (or could not start).
    void PictureStarted(bool prepared);
    // The show has ended; pointer and screen saver are given back.
    void Closed();

protected:
    // AppMessage: sees every event of the application before it is dispatched and never
    // consumes one.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    void EmbedInHost();
    void CreateMediaControls();
    void CoverOtherScreens();
    void LeaveKind(std::uint8_t kind);
    void EnterKind(std::uint8_t kind);
    void PictureReady(const TPreparedPicture& prepared, qint64 elapsedMs);
    void PlaceCaption();
    void RestartScheduler(int intervalMs);

    WId m_hostWindow = 0;
    std::unique_ptr<QWindow> m_host;  // stands for the host window; never destroys it
    QSize m_screenSize;       // in the window's coordinates
    qreal m_pixelRatio = 1;   // device pixels per window pixel
    bool m_shown = false;
    bool m_closed = false;
    TScreenSaverSwitch m_screenSaver;
    std::unique_ptr<TInputRules> m_input;
    TMediaPresentation* m_presentation = nullptr;
    std::vector<QPointer<QWidget>> m_blackScreens;
    QRandomGenerator m_random;
    // The picture being prepared off the GUI thread; its result is dropped when a newer one
    // started or the show closed.
    std::uint64_t m_pictureGeneration = 0;
    std::vector<std::unique_ptr<class QThread>> m_preparations;
};
