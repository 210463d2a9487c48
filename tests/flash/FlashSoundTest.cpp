// The sound of movies written with the test tag writer: event sounds and their start
// records (loops, in and out points, envelope, SyncStop, SyncNoMultiple, names), raw
// streams and the timeline that follows them, the caps, and hostile sound tags. Each
// soundtrack is made offline, written as a WAV and read back.
#include "SoundWav.h"
#include "SwfBuilder.h"
#include "SwfSoundBuilder.h"
#include "TestMovie.h"

#include "platform/flash/SwfAudioMixer.h"
#include "platform/flash/SwfLimits.h"
#include "platform/flash/SwfMovieReader.h"
#include "platform/flash/SwfSoundDriver.h"
#include "platform/flash/SwfSoundtrack.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace swfbuilder;
using soundwav::Stereo;

constexpr int kRate = 10;             // frames a second in every movie here
constexpr int kFrameSamples = 4410;   // output samples a frame at that rate

struct Made {
    Stereo wav;
    swf::SoundtrackSummary summary;
};

// The soundtrack of a movie made of `tags` at 10 frames a second.
Made Soundtrack(const QByteArray& tags)
{
    Made made;
    const auto movie = swftest::LoadMovie(Movie(40, 30, kRate, tags));
    if (!movie)
        return made;
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    EXPECT_TRUE(swf::WriteSoundtrackWav(movie, 0, buffer, &made.summary));
    made.wav = soundwav::ParseWav(buffer.data());
    EXPECT_TRUE(made.wav.valid);
    return made;
}

QByteArray Frames(int count)
{
    QByteArray tags;
    for (int i = 0; i < count; ++i)
        tags += ShowFrame();
    return tags;
}

// A mono 44.1 kHz 16-bit sound whose sample i is i: where a sample lands tells which one
// it is.
QByteArray RampSound(int id, int samples)
{
    std::vector<std::int16_t> ramp(samples);
    for (int i = 0; i < samples; ++i)
        ramp[i] = static_cast<std::int16_t>(i);
    return DefineSound(id, {}, samples, Samples16(ramp));
}

QByteArray ConstantSound(int id, int samples, std::int16_t value)
{
    return DefineSound(id, {}, samples, Samples16(std::vector<std::int16_t>(samples, value)));
}

double MaxAbs(const std::vector<double>& samples, std::size_t from = 0, std::size_t to = SIZE_MAX)
{
    double most = 0;
    for (std::size_t i = from; i < std::min(to, samples.size()); ++i)
        most = std::max(most, std::abs(samples[i]));
    return most;
}

TEST(FlashSound, EventSoundsPlayAsTheirStartRecordsSay)
{
    constexpr int kRamp = 8820;
    const QByteArray ramp = RampSound(1, kRamp);
    const QByteArray level = ConstantSound(2, kRamp, 1000);
    SoundInfoSpec loops;
    loops.loops = 3;
    SoundInfoSpec inOut;
    inOut.inPoint = 1000;
    inOut.outPoint = 2999;
    SoundInfoSpec longLoop;
    longLoop.loops = 10;
    SoundInfoSpec stop;
    stop.syncStop = true;
    SoundInfoSpec once;
    once.noMultiple = true;

    const struct {
        const char* name;
        QByteArray tags;
        int frames;
        std::function<void(const Stereo&)> check;
    } rows[] = {
        {"once", ramp + StartSound(1) + Frames(5), 5,
         [](const Stereo& wav) {
             for (int i : {0, 1, 4410, kRamp - 1})
                 EXPECT_EQ(wav.left[i], i);
             EXPECT_EQ(wav.left, wav.right);
             EXPECT_EQ(MaxAbs(wav.left, kRamp), 0);
         }},
        {"three loops", ramp + StartSound(1, loops) + Frames(7), 7,
         [](const Stereo& wav) {
             for (int i : {0, kRamp - 1, kRamp, kRamp + 7, 2 * kRamp + 100, 3 * kRamp - 1})
                 EXPECT_EQ(wav.left[i], i % kRamp) << i;
             EXPECT_EQ(MaxAbs(wav.left, 3 * kRamp), 0);
         }},
        {"in and out points", ramp + StartSound(1, inOut) + Frames(2), 2,
         [](const Stereo& wav) {
             EXPECT_EQ(wav.left[0], 1000);
             EXPECT_EQ(wav.left[1999], 2999);
             EXPECT_EQ(MaxAbs(wav.left, 2000), 0);
         }},
        {"SyncStop in the second frame", ramp + StartSound(1, longLoop) + ShowFrame() + StartSound(1, stop) + Frames(2),
         3,
         [](const Stereo& wav) {
             EXPECT_EQ(wav.left[kFrameSamples - 1], kFrameSamples - 1);
             EXPECT_EQ(MaxAbs(wav.left, kFrameSamples), 0);
         }},
        {"started again while playing", level + StartSound(2) + ShowFrame() + StartSound(2) + Frames(3), 4,
         [](const Stereo& wav) {
             EXPECT_EQ(wav.left[100], 1000);
             EXPECT_EQ(wav.left[5000], 2000);  // both play
         }},
        {"SyncNoMultiple while playing", level + StartSound(2) + ShowFrame() + StartSound(2, once) + Frames(3), 4,
         [](const Stereo& wav) {
             EXPECT_EQ(wav.left[5000], 1000);
             EXPECT_EQ(MaxAbs(wav.left, kRamp), 0);
         }},
        {"StartSound2 by class name", ramp + SymbolClass(1, "Ramp") + StartSound2("Ramp") + Frames(3), 3,
         [](const Stereo& wav) {
             EXPECT_EQ(wav.left[1234], 1234);
             EXPECT_EQ(wav.right[1234], 1234);
         }},
        {"8-bit at 22 kHz", DefineSound(3, {kRawLittle, k22050, false, false}, 2205, QByteArray(2205, char(192))) +
                                StartSound(3) + Frames(2), 2,
         [](const Stereo& wav) {
             EXPECT_EQ(wav.left[0], 64 << 8);
             EXPECT_EQ(wav.left[4408], 64 << 8);  // half the rate lasts twice as long
             EXPECT_EQ(MaxAbs(wav.left, 4410), 0);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Made made = Soundtrack(row.tags);
        ASSERT_TRUE(made.wav.valid);
        ASSERT_EQ(made.wav.left.size(), std::size_t(row.frames * kFrameSamples));
        row.check(made.wav);
    }
}

// The envelope moves a mono sound from the left channel to the right over one frame,
// levels interpolated between its points.
TEST(FlashSound, EnvelopeSetsEachChannelsLevel)
{
    SoundInfoSpec pan;
    pan.envelope = {{0, 32768, 0}, {4410, 0, 32768}};
    const Made made = Soundtrack(ConstantSound(1, 8820, 10000) + StartSound(1, pan) + Frames(3));
    ASSERT_EQ(made.wav.left.size(), std::size_t(3 * kFrameSamples));
    EXPECT_EQ(made.wav.left[0], 10000);
    EXPECT_EQ(made.wav.right[0], 0);
    EXPECT_NEAR(made.wav.left[2205], 5000, 2);
    EXPECT_NEAR(made.wav.right[2205], 5000, 2);
    EXPECT_EQ(made.wav.left[6000], 0);
    EXPECT_EQ(made.wav.right[6000], 10000);
}

// A raw stream: every frame's block is heard in its frame, the blocks join without a gap,
// and the timeline follows the sound when blocks hold more or less than a frame period.
TEST(FlashSound, StreamBlocksPlayInTheirFramesAndLeadTheTimeline)
{
    for (const int perBlock : {kFrameSamples, 2 * kFrameSamples, kFrameSamples / 2}) {
        SCOPED_TRACE(perBlock);
        QByteArray tags = SoundStreamHead({}, perBlock);
        constexpr int kFrames = 5;
        for (int frame = 0; frame < kFrames; ++frame)
            tags += SoundStreamBlock(Samples16(std::vector<std::int16_t>(perBlock, std::int16_t(100 * (frame + 1))))) +
                    ShowFrame();
        const Made made = Soundtrack(tags);
        ASSERT_EQ(made.wav.left.size(), std::size_t(kFrames * perBlock));
        ASSERT_EQ(made.summary.frameAt.size(), std::size_t(kFrames));
        for (int frame = 0; frame < kFrames; ++frame) {
            EXPECT_EQ(made.summary.frameAt[frame], frame * perBlock);
            EXPECT_EQ(made.wav.left[frame * perBlock], 100 * (frame + 1));
            EXPECT_EQ(made.wav.right[(frame + 1) * perBlock - 1], 100 * (frame + 1));
        }
    }
}

// A go-to in the stream's timeline restarts the stream at the block of the frame it lands
// on; the block of the frame that jumped is not heard.
TEST(FlashSound, AJumpRestartsTheStreamAtTheTargetsBlock)
{
    auto block = [](int value) {
        return SoundStreamBlock(Samples16(std::vector<std::int16_t>(kFrameSamples, std::int16_t(value))));
    };
    const QByteArray tags = SoundStreamHead({}, kFrameSamples) + block(100) + ShowFrame() + block(200) + ShowFrame() +
                            block(300) + GotoFrameAction(0) + ShowFrame();
    const Made made = Soundtrack(tags);
    ASSERT_EQ(made.wav.left.size(), std::size_t(3 * kFrameSamples));
    EXPECT_EQ(made.wav.left[10], 100);
    EXPECT_EQ(made.wav.left[kFrameSamples + 10], 200);
    EXPECT_EQ(made.wav.left[2 * kFrameSamples + 10], 100);
    EXPECT_EQ(made.wav.left[3 * kFrameSamples - 1], 100);
}

// A sprite's own stream plays while the sprite is on the stage.
TEST(FlashSound, SpriteStreamsPlay)
{
    const QByteArray sprite = Sprite(5, 2,
                                     SoundStreamHead({}, kFrameSamples) +
                                         SoundStreamBlock(Samples16(std::vector<std::int16_t>(kFrameSamples, 300))) +
                                         ShowFrame() +
                                         SoundStreamBlock(Samples16(std::vector<std::int16_t>(kFrameSamples, 600))) +
                                         ShowFrame());
    const Made made = Soundtrack(sprite + PlaceObject(1, 5) + Frames(4));
    ASSERT_EQ(made.wav.left.size(), std::size_t(4 * kFrameSamples));
    EXPECT_EQ(made.wav.left[10], 300);
    EXPECT_EQ(made.wav.left[kFrameSamples + 10], 600);
    EXPECT_EQ(made.wav.left[2 * kFrameSamples + 10], 300);  // the sprite loops, its sound with it
}

// Muting silences the mix but not the clock: the frames come at the same samples.
TEST(FlashSound, MutedMixKeepsTime)
{
    QByteArray tags = ConstantSound(1, 4410, 500) + StartSound(1) + SoundStreamHead({}, 2000);
    for (int frame = 0; frame < 4; ++frame)
        tags += SoundStreamBlock(Samples16(std::vector<std::int16_t>(2000, 50))) + ShowFrame();
    const auto movie = swftest::LoadMovie(Movie(40, 30, kRate, tags));
    ASSERT_TRUE(movie);
    for (const bool muted : {false, true}) {
        swf::AudioMixer mixer(movie);
        mixer.SetMuted(muted);
        swf::Player player(movie, &mixer);
        swf::SoundDriver driver(player, mixer, movie->frameRate);
        std::vector<std::int16_t> out(2 * 7000);
        const auto step = driver.Advance(out.data(), 7000);
        EXPECT_EQ(step.framesEntered, 3) << muted;
        EXPECT_EQ(driver.NextFrameAt(), 8000) << muted;
        EXPECT_EQ(out[0], muted ? 0 : 550) << muted;
    }
}

// Button sounds and other callers start sounds by id with a start record of their own.
TEST(FlashSound, SoundsStartById)
{
    const auto movie = swftest::LoadMovie(Movie(40, 30, kRate, RampSound(7, 1000) + ShowFrame()));
    ASSERT_TRUE(movie);
    swf::AudioMixer mixer(movie);
    swf::SoundInfo info;
    info.inPoint44 = 10;
    EXPECT_TRUE(mixer.StartSoundById(7, info));
    EXPECT_FALSE(mixer.StartSoundById(8, info)) << "no such sound";
    std::vector<std::int16_t> out(2 * 4);
    mixer.Mix(out.data(), 4);
    EXPECT_EQ(out[0], 10);
    EXPECT_EQ(out[6], 13);
    info.syncStop = true;
    EXPECT_FALSE(mixer.StartSoundById(7, info));
    EXPECT_EQ(mixer.PlayingSounds(), 0);
}

TEST(FlashSound, CapsHoldSoundsPlayingAndDecodedBytes)
{
    QByteArray starts;
    for (int i = 0; i < swf::kMaxPlayingSounds + 8; ++i)
        starts += StartSound(1);
    auto movie = swftest::LoadMovie(Movie(40, 30, kRate, ConstantSound(1, 100, 10) + starts + ShowFrame()));
    ASSERT_TRUE(movie);
    {
        swf::AudioMixer mixer(movie);
        swf::Player player(movie, &mixer);
        EXPECT_EQ(mixer.PlayingSounds(), swf::kMaxPlayingSounds);
        std::vector<std::int16_t> out(2);
        mixer.Mix(out.data(), 1);
        EXPECT_EQ(out[0], 10 * swf::kMaxPlayingSounds);
    }
    // 2-bit ADPCM decodes to eight times its size: 200 kB of it would decode past a cap of
    // 1 MiB, which stops it; a sound after it gets nothing. (The movie cap works the same
    // way at 64 MiB.)
    constexpr std::int64_t kCap = 1024 * 1024;
    QByteArray adpcm(200 * 1024, '\0');
    QRandomGenerator random(5);
    for (qsizetype i = 1; i < adpcm.size(); ++i)
        adpcm[i] = char(random.bounded(256));
    const SoundFormatSpec format{kAdpcm, k44100, true, false};
    movie = swftest::LoadMovie(Movie(40, 30, kRate,
                       DefineSound(1, format, 0xffffffffu, adpcm) + ConstantSound(2, 100, 10) + ShowFrame()));
    ASSERT_TRUE(movie);
    swf::AudioMixer mixer(movie, kCap);
    EXPECT_EQ(mixer.DecodedBytes(), kCap);
    EXPECT_FALSE(mixer.StartSoundById(2, {}));
    EXPECT_TRUE(mixer.StartSoundById(1, {}));
}

// Sound tags that are cut short, claim absurd counts, use codings this player does not
// decode, or carry noise: the movie loads, its soundtrack has the movie's length, and
// what cannot be played is silent.
TEST(FlashSound, HostileSoundTagsAreHandled)
{
    QRandomGenerator random(11);
    auto noise = [&](int size) {
        QByteArray bytes(size, '\0');
        for (char& byte : bytes)
            byte = char(random.bounded(256));
        return bytes;
    };
    SoundInfoSpec farIn;
    farIn.inPoint = 1000000000;
    SoundInfoSpec backwards;
    backwards.inPoint = 500;
    backwards.outPoint = 100;
    SoundInfoSpec manyLoops;
    manyLoops.loops = 65535;
    const QByteArray cutEnvelope = Tag(15, U16(1) + QByteArray(1, char(0x08)) + QByteArray(1, char(200)) + U32(0));
    enum Expect { kSilent, kSound, kAnything };
    const struct {
        const char* name;
        QByteArray tags;
        Expect expect;
    } rows[] = {
        {"DefineSound cut short", Tag(14, U16(1) + QByteArray(1, char(0x3e))) + StartSound(1), kSilent},
        {"absurd sample count", DefineSound(1, {}, 0xffffffffu, Samples16({1000, 1000})) + StartSound(1), kSound},
        {"unknown coding", DefineSound(1, {15, k44100, true, false}, 100, noise(200)) + StartSound(1), kSilent},
        {"Nellymoser", DefineSound(1, {kNellymoser, k22050, true, false}, 100, noise(200)) + StartSound(1), kSilent},
        {"Speex", DefineSound(1, {kSpeex, k5512, true, false}, 100, noise(200)) + StartSound(1), kSilent},
        {"MP3 of noise", DefineSound(1, {kMp3, k44100, true, true}, 5000, noise(3000)) + StartSound(1), kAnything},
        {"MP3 frame header then nothing", DefineSound(1, {kMp3, k44100, true, false}, 1152,
                                                       U16(0) + QByteArray::fromHex("fffb9064")) + StartSound(1), kSilent},
        {"ADPCM cut inside a packet", DefineSound(1, {kAdpcm, k11025, true, true}, 4096, noise(37)) + StartSound(1),
         kSound},
        {"ADPCM of one byte", DefineSound(1, {kAdpcm, k11025, true, true}, 4096, noise(1)) + StartSound(1), kSilent},
        {"stereo with half a frame", DefineSound(1, {kRawLittle, k44100, true, true}, 9, Samples16({9, 9, 9})) +
                                         StartSound(1), kSound},
        {"start of an unknown sound", StartSound(99), kSilent},
        {"name nobody gave", RampSound(1, 100) + StartSound2("Nobody"), kSilent},
        {"envelope cut short", RampSound(1, 100) + cutEnvelope, kSilent},
        {"in point past the end", RampSound(1, 100) + StartSound(1, farIn), kSilent},
        {"out point before in point", RampSound(1, 1000) + StartSound(1, backwards), kSilent},
        {"many loops of one sample", DefineSound(1, {}, 1, Samples16({77})) + StartSound(1, manyLoops), kSound},
        {"stream block without a head", SoundStreamBlock(Samples16({5, 5, 5})), kSilent},
        {"stream head cut short", Tag(45, QByteArray(1, char(0x0f))) + SoundStreamBlock(Samples16({5, 5})), kSilent},
        {"MP3 stream of noise", SoundStreamHead({kMp3, k44100, true, false}, 1152) + Mp3StreamBlock(1152, 0, noise(900)),
         kAnything},
        {"MP3 stream block cut short", SoundStreamHead({kMp3, k44100, true, false}, 1152) + Tag(19, QByteArray(1, 'x')),
         kSilent},
        {"Speex stream", SoundStreamHead({kSpeex, k5512, true, false}, 512) + SoundStreamBlock(noise(100)), kSilent},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Made made = Soundtrack(row.tags + Frames(3));
        ASSERT_TRUE(made.wav.valid);
        if (row.expect == kSilent) {
            EXPECT_EQ(made.wav.left.size(), std::size_t(3 * kFrameSamples));
            EXPECT_EQ(MaxAbs(made.wav.left) + MaxAbs(made.wav.right), 0);
        } else if (row.expect == kSound) {
            EXPECT_GT(MaxAbs(made.wav.left), 0);
        }
    }
}

}  // namespace
