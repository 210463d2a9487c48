#pragma once
// TShockwaveFlash: the Flash control of the show and the preview, a widget that plays a
// SWF movie with our own player. It offers the members the engine uses: Movie, Play,
// Stop, GotoFrame, CurrentFrame, Menu, BackgroundColor and OnReadyStateChange, and a mute
// and volume for the movie's sound. A movie with sound is timed by its sound clock (see
// SwfSoundDriver), a silent one by a timer at its frame rate. Mouse movement and clicks the
// widget receives reach the movie's buttons and clip events; the pointer shows a hand over
// a button.
#include "platform/flash/SwfRenderer.h"

#include <QCursor>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>

namespace swf {
class AudioMixer;
class SoundDriver;
}  // namespace swf
class SwfAudioOutput;

class TShockwaveFlash : public QWidget {
    Q_OBJECT
public:
    // Values of the ready state: loading while the file is read, complete once it is
    // fully loaded, and an error state for a file that cannot be read as a movie.
    static constexpr int kReadyStateLoading = 0;
    static constexpr int kReadyStateComplete = 4;
    static constexpr int kReadyStateError = -1;
    // BackgroundColor value that keeps the movie's own background colour.
    static constexpr int kMovieBackground = -1;

    explicit TShockwaveFlash(QWidget* parent = nullptr);
    ~TShockwaveFlash() override;

    // Loads the movie at `path` (a file path or a file: address) and shows its first
    // frame; reports the ready state through OnReadyStateChange before returning. The
    // movie does not play until Play.
    void SetMovie(const QString& path);
    QString Movie() const { return m_moviePath; }

    // Starts or resumes the movie's clock at the movie's frame rate; Stop freezes it and
    // silences every sound.
    void Play();
    void Stop();
    bool IsPlaying() const;
    // Moves the main timeline to `frame` (0-based, clamped to the movie).
    void GotoFrame(int frame);
    // The main timeline's frame, 0-based: it grows while the movie plays and goes back to
    // 0 when the movie loops. 0 without a movie.
    int CurrentFrame() const;
    int FrameCount() const;

    int ReadyState() const { return m_readyState; }
    QString ErrorString() const { return m_error; }

    // False: a right click shows no menu. True: a small menu to play, stop and step.
    void SetMenu(bool menu) { m_menu = menu; }
    bool Menu() const { return m_menu; }

    // The colour around and behind the movie, 0x00BBGGRR; kMovieBackground (the default)
    // uses the colour the movie sets.
    void SetBackgroundColor(int color);
    int BackgroundColor() const { return m_backgroundColor; }

    // The movie's sound: muted or not, and its volume 0..1; both last across movies.
    void SetSoundMuted(bool muted);
    bool SoundMuted() const { return m_soundMuted; }
    void SetSoundVolume(double volume);
    // The mixer of the loaded movie's sound, none without a movie: it starts event sounds
    // by id for callers outside the timeline (button sounds).
    swf::AudioMixer* SoundMixer() const { return m_mixer.get(); }

signals:
    void OnReadyStateChange(int newState);
    // After every tick of the movie clock, with the main timeline's frame then.
    void FrameEntered(int frame);

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void FrameTimerTimeout();
    void SoundStepped(int framesEntered, bool pictureChanged);
    void SetReadyState(int state);
    QColor StageColor() const;
    // Tells the player where the pointer is; true when the picture changed.
    bool MovePointer(const QPointF& position);
    void AfterPointerEvent(bool changed);

    QString m_moviePath;
    std::shared_ptr<const swf::Movie> m_movie;
    std::unique_ptr<swf::AudioMixer> m_mixer;  // outlives the player, which reports to it
    std::unique_ptr<swf::Player> m_player;
    std::unique_ptr<swf::SoundDriver> m_soundDriver;  // movies with sound only
    SwfAudioOutput* m_audio = nullptr;
    bool m_soundMuted = false;
    double m_soundVolume = 1.0;
    swf::Renderer m_renderer;
    QTimer m_frameTimer;
    int m_readyState = kReadyStateLoading;
    QString m_error;
    bool m_menu = true;
    int m_backgroundColor = kMovieBackground;
    // The pointer the widget had before it showed the hand over a button.
    std::optional<QCursor> m_cursorBeforeHand;
};
