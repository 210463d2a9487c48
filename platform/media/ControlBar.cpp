/*
 * Builds the bar's button and two sliders in one row and turns the user's actions into signals.
 * The Set methods change what is shown while blocking the sliders' signals, so they are never
 * reported back as requests.
 */
#include "platform/media/ControlBar.h"

#include <QHBoxLayout>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

ControlBar::ControlBar(QWidget* parent)
    : QWidget(parent)
    , m_playPause(new QToolButton(this))
    , m_position(new QSlider(Qt::Horizontal, this))
    , m_volume(new QSlider(Qt::Horizontal, this))
{
    m_playPause->setObjectName(QStringLiteral("playPause"));
    m_position->setObjectName(QStringLiteral("position"));
    m_volume->setObjectName(QStringLiteral("volume"));
    m_volume->setRange(0, 100);
    m_volume->setMaximumWidth(80);
    m_volume->setToolTip(tr("Volume"));
    // The bar starts showing the play icon.
    SetPlaying(false);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_playPause);
    layout->addWidget(m_position, 1);
    layout->addWidget(m_volume);

    connect(m_playPause, &QToolButton::clicked, this, &ControlBar::PlayPauseClicked);
    // sliderMoved fires only while the user drags, not when SetProgress sets the value.
    connect(m_position, &QSlider::sliderMoved, this, [this](int ms) { emit SeekRequested(ms); });
    // valueChanged also fires on setValue, so SetVolume blocks the slider's signals.
    connect(m_volume, &QSlider::valueChanged, this, &ControlBar::VolumeRequested);
}

void ControlBar::SetPlaying(bool playing)
{
    m_playPause->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    m_playPause->setToolTip(playing ? tr("Pause") : tr("Play"));
}

void ControlBar::SetProgress(qint64 positionMs, qint64 durationMs)
{
    // While the user drags, progress updates are skipped, so the slider does not jump out from
    // under the pointer.
    if (m_position->isSliderDown())
        return;
    const QSignalBlocker blocker(m_position);
    // A negative duration gives the range 0..0.
    m_position->setRange(0, int(qMax<qint64>(0, durationMs)));
    m_position->setValue(int(positionMs));
}

void ControlBar::SetVolume(int percent)
{
    const QSignalBlocker blocker(m_volume);
    m_volume->setValue(percent);
}

void ControlBar::SetPositionVisible(bool visible) { m_position->setVisible(visible); }
