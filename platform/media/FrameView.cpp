/*
 * Repaints on every frame the session reports, converting its current frame to an image at each
 * paint; left-button releases become Clicked.
 */
#include "platform/media/FrameView.h"

#include "platform/media/FrameImage.h"
#include "platform/media/MediaSession.h"

#include <QMouseEvent>
#include <QPainter>

FrameView::FrameView(const MediaSession& session, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
{
    // Every pixel is painted black first, so Qt need not erase the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&session, &MediaSession::FrameReceived, this, qOverload<>(&QWidget::update));
}

void FrameView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QImage image = FrameToImage(m_session.CurrentFrame());
    if (image.isNull())
        return;
    // Example: a 1920x1080 image in an 800x600 widget scales to 800x450, leaving 75 px of black
    // above and below.
    QRect target(QPoint(0, 0), image.size().scaled(size(), Qt::KeepAspectRatio));
    target.moveCenter(rect().center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    ++m_paintedFrames;
}

void FrameView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit Clicked();
    QWidget::mouseReleaseEvent(event);
}
