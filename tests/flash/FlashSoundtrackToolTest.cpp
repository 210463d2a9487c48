// flashrender --audio on soundtracks written by ffmpeg: MP3 streams from its SWF writer and
// ADPCM packets from its FLV writer (packed into a SWF stream here, since its SWF writer
// takes MP3 only). Each soundtrack is compared with ffmpeg's own decoding of the same
// sound, and the movie's frames are checked to keep in step with it.
#include "ProcessRun.h"
#include "SoundWav.h"
#include "SwfBuilder.h"
#include "SwfSoundBuilder.h"
#include "TestFiles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using testprocess::RunProgram;

testprocess::ProcessResult FlashRender(const QStringList& arguments)
{
    return RunProgram(testfiles::BuiltProgram("tools/flashrender/flashrender"), arguments);
}

bool Ffmpeg(const QStringList& arguments)
{
    const auto run = RunProgram("ffmpeg", QStringList{"-nostdin", "-v", "error", "-y"} + arguments);
    EXPECT_EQ(run.exitCode, 0) << run.ErrText();
    return run.exitCode == 0;
}

// ffmpeg's decoding of `file` at 44.1 kHz, one channel after another.
std::vector<std::vector<double>> Reference(const QString& file, int channels)
{
    std::vector<std::vector<double>> reference(channels);
    const QString raw = file + ".raw";
    if (!Ffmpeg({"-i", file, "-f", "s16le", "-ar", "44100", "-ac", QString::number(channels), raw}))
        return reference;
    const std::vector<double> samples = soundwav::ParseS16(testfiles::ReadFile(raw));
    for (std::size_t i = 0; i < samples.size(); ++i)
        reference[i % channels].push_back(samples[i]);
    return reference;
}

struct Rendered {
    soundwav::Stereo wav;
    QJsonObject info;
};

Rendered RenderAudio(const QString& movie, const QStringList& more = {})
{
    Rendered rendered;
    const QString wav = movie + ".wav";
    const auto run = FlashRender(QStringList{movie, "--audio", wav} + more);
    EXPECT_EQ(run.exitCode, 0) << run.ErrText();
    rendered.info = QJsonDocument::fromJson(run.out).object();
    rendered.wav = soundwav::ParseWav(testfiles::ReadFile(wav));
    EXPECT_TRUE(rendered.wav.valid);
    return rendered;
}

int FrameCount(const QString& movie)
{
    const auto run = FlashRender({movie, "--info"});
    return QJsonDocument::fromJson(run.out).object().value("frameCount").toInt();
}

// Each channel of the soundtrack against ffmpeg's: the same length, and a difference
// small against the sound itself once aligned (within a few samples).
void ExpectSameSound(const Rendered& rendered, const std::vector<std::vector<double>>& reference, double tolerance)
{
    ASSERT_FALSE(reference.empty());
    ASSERT_GT(reference[0].size(), 1000u);
    EXPECT_NEAR(double(rendered.wav.left.size()), double(reference[0].size()), 4);
    const std::vector<double>* channels[] = {&rendered.wav.left, &rendered.wav.right};
    for (int c = 0; c < 2; ++c) {
        const auto& expected = reference[std::min<std::size_t>(c, reference.size() - 1)];
        int lag = 0;
        const double difference = soundwav::BestAlignedRmsDifference(*channels[c], expected, 8, &lag);
        const double level = soundwav::Rms(expected);
        EXPECT_GT(level, 1000) << "channel " << c;
        EXPECT_LT(difference, tolerance * level) << "channel " << c << " lag " << lag;
    }
}

class FlashSoundtrack : public ::testing::Test {
protected:
    void SetUp() override { m_folder = testfiles::MakeTempFolder(); }
    QString m_folder;
};

// MP3 streams as ffmpeg's SWF writer makes them: at 44.1 kHz the samples are ffmpeg's own
// to the last bit; at 22 kHz in stereo they differ by the resampling only.
TEST_F(FlashSoundtrack, Mp3StreamsMatchFfmpegsDecoding)
{
    const struct {
        const char* name;
        QString source;
        int rate;
        int channels;
        double tolerance;
    } rows[] = {
        {"44.1 kHz mono", "sine=frequency=440:sample_rate=44100:duration=2", 44100, 1, 0.001},
        {"22 kHz stereo", "aevalsrc=0.3*sin(2*PI*440*t)|0.3*sin(2*PI*660*t):s=22050:d=2", 22050, 2, 0.02},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString movie = m_folder + QStringLiteral("/mp3-%1.swf").arg(row.rate);
        ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", row.source, "-c:a", "libmp3lame", "-ar", QString::number(row.rate),
                            "-ac", QString::number(row.channels), "-f", "swf", movie}));
        const Rendered rendered = RenderAudio(movie);
        ExpectSameSound(rendered, Reference(movie, row.channels), row.tolerance);
        EXPECT_EQ(rendered.info.value("movieFrames").toInt(), FrameCount(movie));
        if (row.channels == 1) {
            EXPECT_EQ(rendered.wav.left, rendered.wav.right);
        }
    }
}

// A movie with pictures and an MP3 soundtrack: the sound plays whole and without a gap,
// and the frames keep in step with it (each within a frame period of its place by the
// frame rate, the last ending with the sound).
TEST_F(FlashSoundtrack, FramesKeepInStepWithAnMp3Soundtrack)
{
    constexpr int kRate = 10, kFrames = 30;
    const QString movie = m_folder + "/pictures-and-tone.swf";
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", QStringLiteral("testsrc=size=64x48:rate=%1").arg(kRate), "-f", "lavfi",
                        "-i", "sine=frequency=440:sample_rate=44100:duration=3", "-frames:v", QString::number(kFrames),
                        "-c:v", "mjpeg", "-c:a", "libmp3lame", "-f", "swf", movie}));
    const Rendered rendered = RenderAudio(movie);
    const QJsonArray starts = rendered.info.value("frameStarts").toArray();
    ASSERT_EQ(starts.size(), kFrames);
    constexpr double kPeriod = 44100.0 / kRate;
    for (int i = 0; i < kFrames; ++i)
        EXPECT_NEAR(starts[i].toDouble(), i * kPeriod, kPeriod) << "frame " << i;
    EXPECT_NEAR(double(rendered.wav.left.size()), kFrames * kPeriod, kPeriod);
    // Whatever ffmpeg decodes of the stream is in the soundtrack, in order.
    const auto reference = Reference(movie, 1);
    ASSERT_FALSE(reference[0].empty());
    const std::size_t common = std::min(reference[0].size(), rendered.wav.left.size());
    std::vector<double> heard(rendered.wav.left.begin(), rendered.wav.left.begin() + std::ptrdiff_t(common));
    std::vector<double> expected(reference[0].begin(), reference[0].begin() + std::ptrdiff_t(common));
    EXPECT_LT(soundwav::BestAlignedRmsDifference(heard, expected, 8), 0.001 * soundwav::Rms(expected));
}

// ADPCM packets of 4096 samples from ffmpeg's FLV writer, one per frame of a SWF stream.
TEST_F(FlashSoundtrack, AdpcmStreamsMatchFfmpegsDecoding)
{
    const struct {
        const char* name;
        QString source;
        int rate;
        int rateCode;
        bool stereo;
        double tolerance;
    } rows[] = {
        {"44.1 kHz stereo", "aevalsrc=0.3*sin(2*PI*440*t)|0.2*sin(2*PI*550*t):s=44100:d=2", 44100, swfbuilder::k44100,
         true, 0.001},
        {"22 kHz mono", "sine=frequency=440:sample_rate=22050:duration=2", 22050, swfbuilder::k22050, false, 0.02},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString flv = m_folder + QStringLiteral("/adpcm-%1.flv").arg(row.rate);
        ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", row.source, "-c:a", "adpcm_swf", "-ar", QString::number(row.rate),
                            "-ac", row.stereo ? "2" : "1", flv}));
        const auto packets = swfbuilder::FlvAudioPackets(testfiles::ReadFile(flv));
        ASSERT_GT(packets.size(), 5u);
        const swfbuilder::SoundFormatSpec format{swfbuilder::kAdpcm, row.rateCode, true, row.stereo};
        QByteArray tags = swfbuilder::SoundStreamHead(format, 4096);
        for (const QByteArray& packet : packets)
            tags += swfbuilder::SoundStreamBlock(packet) + swfbuilder::ShowFrame();
        // The frame rate is rounded: the sound sets the pace.
        const int frameRate = int(std::lround(row.rate / 4096.0));
        const QString movie = m_folder + QStringLiteral("/adpcm-%1.swf").arg(row.rate);
        testfiles::WriteFile(movie, swfbuilder::Movie(32, 32, frameRate, tags));
        const Rendered rendered = RenderAudio(movie);
        ExpectSameSound(rendered, Reference(flv, row.stereo ? 2 : 1), row.tolerance);
        EXPECT_EQ(rendered.info.value("movieFrames").toInt(), int(packets.size()));
    }
}

// An MP3 file by ffmpeg as an event sound: its samples are ffmpeg's, less the seek samples
// the sound names (the encoder's delay), and no more than its sample count.
TEST_F(FlashSoundtrack, Mp3EventSoundsMatchFfmpegsDecoding)
{
    const QString mp3 = m_folder + "/tone.mp3";
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=1", "-c:a", "libmp3lame",
                        "-write_xing", "0", "-id3v2_version", "0", mp3}));
    const std::vector<double> reference = Reference(mp3, 1)[0];
    ASSERT_GT(reference.size(), 44100u);
    const struct {
        const char* name;
        int seekSamples;
        int sampleCount;
    } rows[] = {{"whole", 0, int(reference.size())}, {"delay skipped, cut short", 1105, 30000}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const swfbuilder::SoundFormatSpec format{swfbuilder::kMp3, swfbuilder::k44100, true, false};
        QByteArray tags = swfbuilder::DefineSound(1, format, std::uint32_t(row.sampleCount),
                                                  swfbuilder::U16(row.seekSamples) + testfiles::ReadFile(mp3)) +
                          swfbuilder::StartSound(1);
        const int frames = int(reference.size() / 4410) + 2;
        for (int i = 0; i < frames; ++i)
            tags += swfbuilder::ShowFrame();
        const QString movie = m_folder + "/event-mp3.swf";
        testfiles::WriteFile(movie, swfbuilder::Movie(32, 32, 10, tags));
        const Rendered rendered = RenderAudio(movie);
        ASSERT_EQ(rendered.wav.left.size(), std::size_t(frames * 4410));
        std::vector<double> expected(reference.begin() + row.seekSamples,
                                     reference.begin() + row.seekSamples + row.sampleCount);
        std::vector<double> heard(rendered.wav.left.begin(), rendered.wav.left.begin() + row.sampleCount);
        int lag = 99;
        EXPECT_LT(soundwav::BestAlignedRmsDifference(heard, expected, 4, &lag), 1.0);
        EXPECT_EQ(lag, 0);
        std::vector<double> after(rendered.wav.left.begin() + row.sampleCount, rendered.wav.left.end());
        EXPECT_EQ(soundwav::Rms(after), 0);
    }
}

TEST_F(FlashSoundtrack, SecondsLimitTheSoundtrackAndBadValuesAreRefused)
{
    const QString movie = m_folder + "/tone.swf";
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=2", "-c:a", "libmp3lame",
                        "-f", "swf", movie}));
    const Rendered half = RenderAudio(movie, {"--seconds", "0.5"});
    EXPECT_EQ(half.wav.left.size(), 22050u);
    EXPECT_GT(soundwav::Rms(half.wav.left), 1000);
    const struct {
        const char* name;
        QStringList arguments;
        const char* error;
    } rows[] = {
        {"seconds not a number", {movie, "--audio", m_folder + "/x.wav", "--seconds", "soon"}, "--seconds needs"},
        {"seconds zero", {movie, "--audio", m_folder + "/x.wav", "--seconds", "0"}, "--seconds needs"},
        {"not a movie", {m_folder + "/missing.swf", "--audio", m_folder + "/x.wav"}, "SWF"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto run = FlashRender(row.arguments);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.err.contains(row.error)) << run.ErrText();
        EXPECT_FALSE(QFile::exists(m_folder + "/x.wav"));
    }
}

}  // namespace
