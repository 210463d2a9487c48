#pragma once
// What a media control shows, top to bottom: the picture, the control bar and the status
// line, each of which can be hidden. The picture area is also hidden for media without
// a picture.

#include <QWidget>

class ControlBar;
class FrameView;
class MediaSession;
class QLabel;

class MediaView : public QWidget {
    Q_OBJECT

public:
    MediaView(const MediaSession& session, QWidget* parent);

    FrameView* Picture() const { return m_picture; }
    ControlBar* Bar() const { return m_bar; }

    void SetPictureWanted(bool wanted);
    void SetBarVisible(bool visible);
    void SetStatusVisible(bool visible);
    // state: a word such as "Playing"; the time is added when the media has a length.
    void SetStatus(const QString& state, qint64 positionMs = -1, qint64 durationMs = -1);
    // Shows or hides the picture area by whether the media has a picture.
    void UpdatePictureVisibility();
    // Height taken by the bar and the status line while they are shown.
    int ChromeHeight() const;

private:
    const MediaSession& m_session;
    FrameView* m_picture;
    ControlBar* m_bar;
    QLabel* m_status;
    bool m_pictureWanted = true;
};
