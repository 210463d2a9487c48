#include "saver/show/FlashPresentation.h"

#include "platform/flash/ShockwaveFlash.h"
#include "saver/SaverGlobals.h"
#include "saver/package/UnitScreenSaverFile.h"
#include "saver/show/DisplayRect.h"

#include <QTimer>

TFlashPresentation::TFlashPresentation(TShockwaveFlash* control, QTimer* timerCheck, TShowSite site,
                                       QObject* parent)
    : QObject(parent), FlashControl(control), TimerCheck(timerCheck), m_site(std::move(site))
{
}

void TFlashPresentation::PlayFlash(const TItemRecord& item)
{
    QRect rect = GetDisplayRect(item.Width, item.Height, SaverFile->FlashDisplaySize, m_site.Screen);
    if (SaverFile->FlashRandomPosition)
        rect = RandomizeRect(rect, m_site.Screen, *m_site.Random);
    FlashControl->setGeometry(rect);
    // Over the background and the caption, like every media window.
    FlashControl->raise();
    FlashControl->show();
    FlashControl->setFocus();
    Unbind();
    // The control reports its ready state while the movie loads, before SetMovie returns.
    m_readyState = connect(FlashControl, &TShockwaveFlash::OnReadyStateChange, this,
                           &TFlashPresentation::FlashReadyStateChange);
    if (SaverFile->FlashAllowMouse)
        FlashControl->setCursor(Qt::ArrowCursor);
    FlashControl->SetMovie(MediaFileToPlay(item, m_site.Folders));
    if (FlashControl->ReadyState() != TShockwaveFlash::kReadyStateComplete) {
        // Nothing to play: rest a moment on what is shown, then move on.
        Unbind();
        FlashControl->Stop();
        emit Ended(UnplayableItemRestMs);
        return;
    }
    FlashControl->Play();
}

void TFlashPresentation::FlashReadyStateChange(int newState)
{
    if (newState != TShockwaveFlash::kReadyStateComplete)
        return;
    connect(TimerCheck, &QTimer::timeout, this, &TFlashPresentation::FlashCheckTimer, Qt::UniqueConnection);
    TimerCheck->start();
}

void TFlashPresentation::FlashCheckTimer()
{
    // A movie that opened or activated another window must not leave the show behind it.
    QWidget* window = m_site.Window;
    if (window && !window->isActiveWindow()) {
        window->raise();
        window->activateWindow();
    }
    if (SaverFile->AutoFlip) {
        const int frame = FlashControl->CurrentFrame();
        if (frame <= LastFlashFrame) {
            TimerCheck->stop();
            Unbind();
            FlashControl->Stop();
            LastFlashFrame = 0;
            emit Ended(AfterMediaItemMs);
            return;
        }
        LastFlashFrame = FlashControl->CurrentFrame();
    }
}

void TFlashPresentation::Leave()
{
    TimerCheck->stop();
    Unbind();
    FlashControl->Stop();
    FlashControl->GotoFrame(0);
    FlashControl->hide();
}

void TFlashPresentation::Unbind()
{
    if (m_readyState)
        disconnect(m_readyState);
}
