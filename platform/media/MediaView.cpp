/*
 * Stacks the picture, bar and status label in a vertical layout with no margins. Picture
 * visibility combines the caller's wish with whether the open session has a picture. It is
 * recomputed only when SetPictureWanted or UpdatePictureVisibility is called.
 */
#include "platform/media/MediaView.h"

#include "platform/media/ControlBar.h"
#include "platform/media/FrameView.h"
#include "platform/media/MediaSession.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

QString FormatTime(qint64 ms)
{
    // Minutes do not wrap into hours: 3725000 ms gives 62:05.
    const qint64 seconds = ms / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

MediaView::MediaView(const MediaSession& session, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_picture(new FrameView(session, this))
    , m_bar(new ControlBar(this))
    , m_status(new QLabel(this))
{
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setContentsMargins(4, 1, 4, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Stretch 1 gives the picture all spare height, while the bar and status keep their size
    // hints.
    layout->addWidget(m_picture, 1);
    layout->addWidget(m_bar);
    layout->addWidget(m_status);
    layout->addStretch(0);
    m_status->hide();
}

void MediaView::SetPictureWanted(bool wanted)
{
    m_pictureWanted = wanted;
    UpdatePictureVisibility();
}

void MediaView::SetBarVisible(bool visible) { m_bar->setVisible(visible); }
void MediaView::SetStatusVisible(bool visible) { m_status->setVisible(visible); }

void MediaView::SetStatus(const QString& state, qint64 positionMs, qint64 durationMs)
{
    QString text = state;
    // With the default -1 arguments only the state word shows; 65000 of 200000 ms gives "Playing
    // 1:05 / 3:20".
    if (durationMs > 0 && positionMs >= 0)
        text += QStringLiteral("  %1 / %2").arg(FormatTime(positionMs), FormatTime(durationMs));
    m_status->setText(text);
}

void MediaView::UpdatePictureVisibility()
{
    // Before the media is open the picture area stays, so a movie does not jump into place.
    const bool noPicture = m_session.IsOpen() && !m_session.HasPicture();
    m_picture->setVisible(m_pictureWanted && !noPicture);
}

int MediaView::ChromeHeight() const
{
    int height = 0;
    // isHidden rather than isVisible, so the height is counted even before the whole view is
    // shown.
    if (!m_bar->isHidden())
        height += m_bar->sizeHint().height();
    if (!m_status->isHidden())
        height += m_status->sizeHint().height();
    return height;
}
