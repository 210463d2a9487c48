#pragma once
// One run of mediaplay: a window with the control that plays the file's kind, the events
// it reports printed with their time, and the verdict once the media ends or fails.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTextStream>
#include <QWidget>

class TRealAudio;
class TWindowsMediaPlayer;

struct MediaPlayOptions {
    QString fileName;
    double seconds = 0;  // stop after this long; 0 plays to the end
    QString screenshotPath;
    QString player = QStringLiteral("auto");  // "auto", "backend" or "ffmpeg"
};

class MediaPlayRun : public QObject {
    Q_OBJECT

public:
    explicit MediaPlayRun(MediaPlayOptions options);

    // Shows the window and starts the file; the application's loop ends with the exit code.
    void Start();

private:
    void StartMediaPlayer();
    void StartReal();
    void Log(const QString& text);
    void Finish(int exitCode, const QString& reason = {});
    void SaveScreenshot();

    MediaPlayOptions m_options;
    QWidget m_window;
    TWindowsMediaPlayer* m_mediaPlayer = nullptr;
    TRealAudio* m_real = nullptr;
    QElapsedTimer m_clock;
    QTextStream m_out;
    bool m_played = false;
    bool m_finished = false;
};
