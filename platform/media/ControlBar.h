#pragma once
// The control bar of the media controls: a play/pause button, the position slider and a
// volume slider. It only shows state and reports what the user asks for.

#include <QWidget>

class QSlider;
class QToolButton;

class ControlBar : public QWidget {
    Q_OBJECT

public:
    explicit ControlBar(QWidget* parent);

    void SetPlaying(bool playing);
    void SetProgress(qint64 positionMs, qint64 durationMs);
    // Volume in percent, 0 to 100.
    void SetVolume(int percent);
    void SetPositionVisible(bool visible);

signals:
    void PlayPauseClicked();
    void SeekRequested(qint64 positionMs);
    void VolumeRequested(int percent);

private:
    QToolButton* m_playPause;
    QSlider* m_position;
    QSlider* m_volume;
};
