#include "platform/flash/SwfAudioOutput.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>
#include <algorithm>

namespace {

constexpr int kPullMs = 10;
// The device's buffer: the picture runs this far ahead of the sound heard, and a GUI
// thread busy for longer than this lets the sound run dry.
constexpr int kDeviceBufferMs = 120;
// At most this much is mixed in one pull; a longer stall without a device is skipped.
constexpr int kMaxPullFrames = swf::AudioMixer::kRate / 4;

}  // namespace

SwfAudioOutput::SwfAudioOutput(QObject* parent) : QObject(parent)
{
    m_timer.setInterval(kPullMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SwfAudioOutput::Pull);
    m_format.setSampleRate(swf::AudioMixer::kRate);
    m_format.setChannelCount(2);
    m_format.setSampleFormat(QAudioFormat::Int16);
}

SwfAudioOutput::~SwfAudioOutput()
{
    CloseDevice();
}

void SwfAudioOutput::Start(swf::SoundDriver* driver)
{
    m_driver = driver;
    OpenDevice();
    m_clock.start();
    m_clockFrames = 0;
    m_timer.start();
    Pull();
}

void SwfAudioOutput::Stop()
{
    m_timer.stop();
    CloseDevice();
    m_driver = nullptr;
}

void SwfAudioOutput::OpenDevice()
{
    if (m_sink)
        return;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || !device.isFormatSupported(m_format))
        return;
    m_sink = new QAudioSink(device, m_format, this);
    m_sink->setBufferSize(m_format.bytesForDuration(kDeviceBufferMs * 1000));
    m_device = m_sink->start();
    if (!m_device || m_sink->error() != QAudio::NoError)
        CloseDevice();
}

void SwfAudioOutput::CloseDevice()
{
    if (!m_sink)
        return;
    m_sink->stop();
    delete m_sink;
    m_sink = nullptr;
    m_device = nullptr;
}

void SwfAudioOutput::Pull()
{
    if (!m_driver)
        return;
    if (m_sink && m_sink->error() != QAudio::NoError && m_sink->error() != QAudio::UnderrunError) {
        CloseDevice();  // the monotonic clock takes over from here
        m_clock.start();
        m_clockFrames = 0;
    }
    std::int64_t wanted = 0;
    if (m_sink) {
        wanted = m_sink->bytesFree() / 4;
    } else {
        const std::int64_t due = m_clock.elapsed() * swf::AudioMixer::kRate / 1000;
        if (due - m_clockFrames > kMaxPullFrames)
            m_clockFrames = due - kMaxPullFrames;
        wanted = due - m_clockFrames;
    }
    wanted = std::min<std::int64_t>(wanted, kMaxPullFrames);
    if (wanted <= 0)
        return;
    m_buffer.resize(std::size_t(wanted) * 2);
    const auto step = m_driver->Advance(m_buffer.data(), static_cast<int>(wanted));
    if (m_sink)
        m_device->write(reinterpret_cast<const char*>(m_buffer.data()), qint64(wanted) * 4);
    else
        m_clockFrames += wanted;
    if (step.framesEntered > 0)
        emit Stepped(step.framesEntered, step.pictureChanged);
}
