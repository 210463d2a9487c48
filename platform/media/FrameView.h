#pragma once
// The picture area of a media control: paints the session's latest video frame scaled to
// the widget, keeping its aspect ratio, centred on black.

#include <QWidget>

class MediaSession;

class FrameView : public QWidget {
    Q_OBJECT

public:
    FrameView(const MediaSession& session, QWidget* parent);

    // Number of frames painted since creation.
    int PaintedFrames() const { return m_paintedFrames; }

signals:
    void Clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const MediaSession& m_session;
    int m_paintedFrames = 0;
};
