// The watchdog of the media controls: media whose data stops coming, during opening or
// while playing, is given up with an error and a stop instead of hanging the caller.
// The stalled media is a WAV stream in a named pipe that the test keeps open but stops
// writing to.
#include "EventRecorder.h"
#include "TestFiles.h"
#include "platform/media/MediaSession.h"
#include "platform/media/TWindowsMediaPlayer.h"

#include <QtEndian>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kRate = 8000;  // mono, 16 bits: 16000 bytes a second

void Append32(QByteArray& bytes, quint32 value)
{
    const quint32 le = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char*>(&le), 4);
}

void Append16(QByteArray& bytes, quint16 value)
{
    const quint16 le = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char*>(&le), 2);
}

// A WAV header announcing ten seconds of sound.
QByteArray WavHeader()
{
    const quint32 dataBytes = kRate * 2 * 10;
    QByteArray header("RIFF");
    Append32(header, 36 + dataBytes);
    header.append("WAVEfmt ");
    Append32(header, 16);
    Append16(header, 1);  // PCM
    Append16(header, 1);  // mono
    Append32(header, kRate);
    Append32(header, kRate * 2);
    Append16(header, 2);
    Append16(header, 16);
    header.append("data");
    Append32(header, dataBytes);
    return header;
}

// A named pipe holding the given bytes; the write end stays open, so the reader waits
// for more instead of seeing the end of the stream.
class StalledPipe {
public:
    explicit StalledPipe(const QByteArray& bytes)
        : m_path(testfiles::MakeTempFolder() + "/stalled.wav")
    {
        if (::mkfifo(m_path.toLocal8Bit().constData(), 0600) != 0)
            return;
        m_fd = ::open(m_path.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK);
        if (m_fd >= 0 && ::write(m_fd, bytes.constData(), size_t(bytes.size())) != bytes.size()) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~StalledPipe()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    StalledPipe(const StalledPipe&) = delete;
    StalledPipe& operator=(const StalledPipe&) = delete;

    bool IsReady() const { return m_fd >= 0; }
    const QString& Path() const { return m_path; }

private:
    QString m_path;
    int m_fd = -1;
};

TEST(MediaWatchdog, GivesUpMediaThatStallsWhilePlaying)
{
    // The pipe goes first, so the reader sees its end and the player can be freed.
    TWindowsMediaPlayer player;
    const StalledPipe pipe(WavHeader() + QByteArray(kRate * 2, '\0'));  // one second of the ten
    ASSERT_TRUE(pipe.IsReady());
    player.Session().SetStallTimeoutMs(1000);
    EventRecorder events;
    events.Attach(player);
    player.SetFileName(pipe.Path());
    ASSERT_TRUE(events.WaitFor("play", TWindowsMediaPlayer::PlayPlaying, 5000)) << events.Describe().toStdString();
    ASSERT_TRUE(events.WaitFor("play", TWindowsMediaPlayer::PlayStopped, 6000)) << events.Describe().toStdString();
    EXPECT_TRUE(player.HasError());
    EXPECT_TRUE(player.ErrorDescription().contains("stalled")) << player.ErrorDescription().toStdString();
    EXPECT_EQ(events.OfKind("play").last().oldState, TWindowsMediaPlayer::PlayPlaying);
}

TEST(MediaWatchdog, GivesUpMediaThatNeverFinishesOpening)
{
    TWindowsMediaPlayer player;
    const StalledPipe pipe(WavHeader());
    ASSERT_TRUE(pipe.IsReady());
    player.Session().SetOpenTimeoutMs(1000);
    EventRecorder events;
    events.Attach(player);
    player.SetFileName(pipe.Path());
    ASSERT_TRUE(events.WaitFor("play", TWindowsMediaPlayer::PlayStopped, 5000)) << events.Describe().toStdString();
    EXPECT_TRUE(player.HasError());
    EXPECT_TRUE(player.ErrorDescription().contains("did not open")) << player.ErrorDescription().toStdString();
    EXPECT_EQ(events.IndexOf("open", TWindowsMediaPlayer::OpenOpen), -1);
}

}  // namespace
