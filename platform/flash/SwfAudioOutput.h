#pragma once
// Plays a movie's mix through the default sound device and lets the sound clock drive
// the movie: every few milliseconds it mixes as much as the device has room for (entering
// the frames that fall due meanwhile) and reports what changed. Without a sound device, or
// when the device fails, a monotonic clock takes the device's place and the sound is
// dropped, so the movie still plays at its pace.
#include "platform/flash/SwfSoundDriver.h"

#include <QAudioFormat>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <vector>

class QAudioSink;
class QIODevice;

class SwfAudioOutput : public QObject {
    Q_OBJECT
public:
    explicit SwfAudioOutput(QObject* parent = nullptr);
    ~SwfAudioOutput() override;

    // Starts or resumes pulling sound from `driver`, which must live until Stop or the
    // next Start.
    void Start(swf::SoundDriver* driver);
    // Stops pulling and closes the device; what it still held is dropped.
    void Stop();
    bool IsRunning() const { return m_timer.isActive(); }
    // Whether the sound goes to a device (false: the monotonic clock drives).
    bool HasDevice() const { return m_sink != nullptr; }

signals:
    // After each pull in which a frame period ended.
    void Stepped(int framesEntered, bool pictureChanged);

private:
    void Pull();
    void OpenDevice();
    void CloseDevice();

    swf::SoundDriver* m_driver = nullptr;
    QTimer m_timer;
    QAudioFormat m_format;
    QAudioSink* m_sink = nullptr;
    QIODevice* m_device = nullptr;
    QElapsedTimer m_clock;       // without a device: time since Start
    std::int64_t m_clockFrames = 0;  // without a device: frames pulled since Start
    std::vector<std::int16_t> m_buffer;
};
