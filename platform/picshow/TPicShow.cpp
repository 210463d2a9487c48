/*
 * A widget that shows one picture and animates the change to the next. Execute builds a
 * FrameComposer from the frame shown now and m_picture. It then drives the composer in one of
 * three ways: a worker thread whose frames are posted back, a GUI-thread timer advancing m_step
 * percent every m_delay milliseconds, or SetProgress calls in manual mode. m_generation grows on
 * every Execute and Stop, so queued calls from an earlier run find a different value and do
 * nothing. paintEvent draws m_shown, and frames are composed into m_spare and then swapped in.
 */
#include "platform/picshow/TPicShow.h"

#include "platform/picshow/TransitionWorker.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

TPicShow::TPicShow(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel is painted below
    connect(&m_timer, &QTimer::timeout, this, &TPicShow::AdvanceTimer);
}

TPicShow::~TPicShow()
{
    Stop();  // joins the worker before anything it uses goes away
}

void TPicShow::SetColor(const QColor& color)
{
    m_color = color;
    update();
}

void TPicShow::SetBgMode(TBgMode mode)
{
    m_bgMode = mode;
    update();
}

void TPicShow::SetBgPicture(const QImage& picture)
{
    m_bgPicture = picture;
    update();
}

void TPicShow::SetStep(int percent)
{
    // At least 1 percent, so a timed run reaches 100 in at most 100 ticks.
    m_step = std::clamp(percent, 1, 100);
}

void TPicShow::SetDelay(int milliseconds)
{
    m_delay = std::max(0, milliseconds);
}

void TPicShow::SetStretch(bool on)
{
    m_stretch = on;
    update();
}

void TPicShow::SetCenter(bool on)
{
    m_center = on;
    update();
}

void TPicShow::Execute()
{
    // A call during a running transition, or with no picture set, is ignored.
    if (m_busy || m_picture.isNull())
        return;
    ++m_generation;
    m_busy = true;
    m_progress = 0;
    if (m_autoSize)
        resize(m_picture.size());

    // An unknown style shows the new picture at once. Completion is queued, so OnComplete is
    // emitted only after Execute returns.
    if (!picshow::FindTransitionStyle(m_style)) {
        m_shown = m_picture.convertToFormat(QImage::Format_RGB32);
        m_progress = 100;
        update();
        CompleteLater();
        return;
    }
    // Shared because the worker keeps its own reference while it runs.
    m_composer = std::make_shared<picshow::FrameComposer>(m_style, StartingFrame(m_picture.size()),
                                                          m_picture, m_reverse);
    if (m_threaded && !m_manual) {
        StartWorker();
        return;
    }
    // Without the worker, Prepare runs here with no cancel flag. Manual mode then waits for
    // SetProgress, and the timer's first tick comes after m_delay.
    m_composer->Prepare();
    if (!m_manual)
        m_timer.start(m_delay);
}

void TPicShow::Stop()
{
    if (!m_busy)
        return;
    // Stop does not emit OnComplete; the new generation also drops any completion already queued.
    ++m_generation;
    m_worker.reset();
    m_timer.stop();
    m_composer.reset();
    m_busy = false;
}

void TPicShow::Clear()
{
    Stop();
    m_shown = QImage();
    m_spare = QImage();
    update();
}

void TPicShow::SetProgress(int percent)
{
    // Only meaningful during a manual run that still has its composer.
    if (!m_busy || !m_manual || !m_composer)
        return;
    m_progress = std::clamp(percent, 0, 100);
    ComposeOnGuiThread(m_progress);
    // The final frame is drawn here, and OnComplete follows through the queue.
    if (m_progress == 100) {
        m_composer.reset();
        CompleteLater();
    }
}

// The picture shown now, as a frame of the new picture's size: the old frame when the
// sizes match, else the old frame drawn as the widget shows it over the background colour.
QImage TPicShow::StartingFrame(QSize size) const
{
    if (m_shown.size() == size)
        return m_shown;
    // Other sizes get a background-filled frame with the old picture placed as the widget shows
    // it. A centred 640x480 picture in an 800x600 frame is drawn at (80, 60).
    QImage frame(size, QImage::Format_RGB32);
    frame.fill(m_color);
    if (!m_shown.isNull()) {
        QPainter painter(&frame);
        if (m_stretch)
            painter.drawImage(frame.rect(), m_shown);
        else if (m_center)
            painter.drawImage((size.width() - m_shown.width()) / 2, (size.height() - m_shown.height()) / 2,
                              m_shown);
        else
            painter.drawImage(0, 0, m_shown);
    }
    return frame;
}

void TPicShow::StartWorker()
{
    // Captured by value so that each posted call carries the run it came from.
    const uint64_t generation = m_generation;
    picshow::TransitionWorker::Callbacks callbacks;
    // Both run on the worker thread and only post to the GUI thread; the posted calls die
    // with this widget, and the generation check drops those of a stopped run.
    callbacks.frameReady = [this, generation] {
        QMetaObject::invokeMethod(this, [this, generation] { TakeWorkerFrame(generation); },
                                  Qt::QueuedConnection);
    };
    callbacks.finished = [this, generation] {
        QMetaObject::invokeMethod(this, [this, generation] { Complete(generation); }, Qt::QueuedConnection);
    };
    m_worker = std::make_unique<picshow::TransitionWorker>(m_composer, picshow::TransitionWorker::Timing{m_step, m_delay},
                                                           std::move(callbacks));
}

void TPicShow::TakeWorkerFrame(uint64_t generation)
{
    // Frames from a stopped run, or ones arriving after Complete has released the worker, are
    // dropped.
    if (generation != m_generation || !m_worker)
        return;
    if (m_worker->TakeFrame(m_shown, m_progress))
        update();
}

void TPicShow::AdvanceTimer()
{
    // With step 30 the ticks give 30, 60, 90 and then 100, since the sum is capped.
    const int progress = std::min(100, m_progress + m_step);
    m_progress = progress;
    ComposeOnGuiThread(progress);
    if (progress == 100) {
        m_timer.stop();
        Complete(m_generation);
    }
}

void TPicShow::ComposeOnGuiThread(int progress)
{
    // A new buffer is needed on the first frame, or when the buffer swapped out of m_shown has
    // another size or format.
    if (m_spare.size() != m_composer->Size() || m_spare.format() != QImage::Format_RGB32)
        m_spare = m_composer->NewFrame();
    m_composer->Compose(progress / 100.0f, m_spare);
    // The previous frame becomes the next buffer, so no frame is allocated per tick.
    std::swap(m_shown, m_spare);
    update();
}

void TPicShow::CompleteLater()
{
    const uint64_t generation = m_generation;
    QMetaObject::invokeMethod(this, [this, generation] { Complete(generation); }, Qt::QueuedConnection);
}

void TPicShow::Complete(uint64_t generation)
{
    // Ignores stale generations and a second completion of the same run.
    if (generation != m_generation || !m_busy)
        return;
    if (m_worker) {
        m_worker->TakeFrame(m_shown, m_progress);  // the last frame, when not taken yet
        m_worker.reset();
        update();
    }
    m_composer.reset();
    m_progress = 100;
    m_busy = false;
    emit OnComplete();
}

QRect TPicShow::PictureRect(QSize size) const
{
    // Stretching fills the whole widget; centring can give negative offsets when the picture is
    // larger than the widget.
    if (m_stretch)
        return rect();
    if (m_center)
        return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    return QRect(QPoint(0, 0), size);
}

void TPicShow::PaintBackground(QPainter& painter, const QRegion& area) const
{
    painter.save();
    painter.setClipRegion(area);
    // The colour is filled first, so a background picture with transparent parts, or one smaller
    // than the widget, shows the colour behind it.
    painter.fillRect(rect(), m_color);
    if (!m_bgPicture.isNull()) {
        switch (m_bgMode) {
        case TBgMode::None:
            break;
        case TBgMode::Tiled:
            painter.fillRect(rect(), QBrush(m_bgPicture));
            break;
        case TBgMode::Stretched:
            painter.drawImage(rect(), m_bgPicture);
            break;
        case TBgMode::Centered:
            painter.drawImage((width() - m_bgPicture.width()) / 2, (height() - m_bgPicture.height()) / 2,
                              m_bgPicture);
            break;
        }
    }
    painter.restore();
}

void TPicShow::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect pictureRect = m_shown.isNull() ? QRect() : PictureRect(m_shown.size());
    // The background is painted only where the picture does not cover the dirty rectangle.
    // Together, the background and the picture cover every pixel that the opaque-paint attribute
    // promises.
    const QRegion uncovered = QRegion(event->rect()).subtracted(pictureRect);
    if (!uncovered.isEmpty())
        PaintBackground(painter, uncovered);
    if (!m_shown.isNull())
        painter.drawImage(pictureRect, m_shown);
}
