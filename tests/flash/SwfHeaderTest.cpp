// The header reader on ffmpeg-made movies, their compressed forms and broken headers.
#include "platform/flash/SwfHeader.h"

#include "SwfFixtures.h"
#include "TestFiles.h"

#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// The static builds the movie once, so every test in this file shares one ffmpeg run: 320x240 at
// 12 frames per second, with 3 frames.
QByteArray FfmpegMovie()
{
    static const QByteArray movie = testfiles::ReadFile(
        swffixtures::MakeFfmpegSwf(testfiles::MakeTempFolder(), "header.swf", 320, 240, 12, 3));
    return movie;
}

// One row of the compression table: a label for SCOPED_TRACE, the signature letter the reader must
// report, and the function that packs the stored movie.
struct PackCase {
    const char* name;
    char signature;
    QByteArray (*pack)(const QByteArray&);
};

TEST(FlashHeader, ReadsFfmpegMovieInEveryCompression)
{
    // The stored case is a capture-free lambda, so it converts to the same function-pointer type
    // as the zlib and LZMA helpers.
    const PackCase cases[] = {
        {"stored", 'F', [](const QByteArray& b) { return b; }},
        {"zlib", 'C', swffixtures::CompressZlib},
        {"lzma", 'Z', swffixtures::CompressLzma},
    };
    for (const PackCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes to its own temp folder, so ReadSwfHeader reads the packed bytes from
        // disk through its file path.
        const QString path = testfiles::MakeTempFolder() + "/movie.swf";
        testfiles::WriteFile(path, c.pack(FfmpegMovie()));
        QString error;
        const auto info = ReadSwfHeader(path, &error);
        ASSERT_TRUE(info) << error.toStdString();
        EXPECT_EQ(info->signature, c.signature);
        // The same header values are expected for every packing, because both helpers keep the
        // first 8 bytes and compress only what follows.
        EXPECT_EQ(info->version, 4);
        EXPECT_EQ(info->frameWidth, 320);
        EXPECT_EQ(info->frameHeight, 240);
        EXPECT_DOUBLE_EQ(info->frameRate, 12.0);
        EXPECT_EQ(info->frameCount, 0);  // ffmpeg leaves the count at 0
    }
}

TEST(FlashHeader, LzmaDictionaryClaimIsNotTrusted)
{
    // The 5 LZMA property bytes follow the 12-byte block; bytes 1 to 4 are the dictionary
    // size, here claimed as 4 GiB. Found by the fuzz target as a 3.5 GB allocation.
    QByteArray movie = swffixtures::CompressLzma(FfmpegMovie());
    // Offset 13 is the 12-byte block plus the first property byte, so this write changes only the
    // dictionary size. The header must still parse, with the width still 320.
    qToLittleEndian<quint32>(0xffffffffu, movie.data() + 13);
    QString error;
    const auto info = ParseSwfHeader(movie, &error);
    ASSERT_TRUE(info) << error.toStdString();
    EXPECT_EQ(info->frameWidth, 320);
}

// A stored header with the given frame rectangle (twips), rate 24, one frame, no tags.
QByteArray HeaderWithRect(int width, int height)
{
    // 5-bit field size 31 and four 31-bit values (0, width, 0, height): 129 bits, 17 bytes.
    QByteArray rect(17, '\0');
    // Writes `value` most significant bit first, starting at bit `bitPos` of the zeroed buffer.
    // Bit p sets byte p/8 under mask 0x80 >> (p%8); for bitPos 5, for example, the first bit goes
    // to byte 0 under mask 0x04.
    auto put = [&](int bitPos, quint32 value, int bits) {
        for (int i = 0; i < bits; ++i)
            if (value & (1u << (bits - 1 - i)))
                rect[(bitPos + i) / 8] = char(rect[(bitPos + i) / 8] | (0x80 >> ((bitPos + i) % 8)));
    };
    put(0, 31, 5);
    // Xmin and Ymin stay 0 because the buffer starts zeroed. Xmax starts after the 5-bit size and
    // one 31-bit field, and Ymax starts after three 31-bit fields.
    put(5 + 31, static_cast<quint32>(width), 31);
    put(5 + 31 * 3, static_cast<quint32>(height), 31);
    QByteArray body = rect + QByteArray::fromHex("0018" "0100" "0000");
    QByteArray file("FWS\x06", 4);
    char length[4];
    // The declared file length includes the 8 header bytes as well as the body.
    qToLittleEndian<quint32>(static_cast<quint32>(body.size() + 8), length);
    return file + QByteArray(length, 4) + body;
}

TEST(FlashHeader, RoundsTwipsToPixels)
{
    QString error;
    // A pixel is 20 twips, so 11009 twips are 550.45 pixels and 8011 are 400.55. Expecting 550 and
    // 401 shows that the reader rounds to the nearest pixel rather than truncating.
    const auto info = ParseSwfHeader(HeaderWithRect(550 * 20 + 9, 400 * 20 + 11), &error);
    ASSERT_TRUE(info) << error.toStdString();
    EXPECT_EQ(info->frameWidth, 550);
    EXPECT_EQ(info->frameHeight, 401);
    EXPECT_EQ(info->frameCount, 1);
    EXPECT_DOUBLE_EQ(info->frameRate, 24.0);
}

TEST(FlashHeader, RefusesBrokenHeaders)
{
    QByteArray hugeLength = FfmpegMovie();
    // Bytes 4 to 7 hold the declared file length. Only that field changes, to a value far beyond
    // the real size, and the movie is otherwise whole.
    qToLittleEndian<quint32>(0x7fffffff, hugeLength.data() + 4);
    const struct {
        const char* name;
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"not a movie", QByteArray("GIF89a....................."), "signature"},
        {"ends inside signature block", QByteArray("FWS\x06\x20", 5), "8-byte header"},
        {"ends inside frame rectangle", FfmpegMovie().left(10), "frame header"},
        {"frame too wide", HeaderWithRect(20000 * 20, 100 * 20), "exceeds the cap"},
        {"empty frame", HeaderWithRect(0, 100 * 20), "empty frame size"},
        {"declared length too large", hugeLength, "declared length"},
        {"corrupt zlib body", QByteArray("CWS\x06\x40\x00\x00\x00garbage-garbage", 23), "decompressed"},
    };
    // Each broken input must fail and its error must name the problem. Matching only a substring
    // lets the rest of the message wording change without breaking the test.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(ParseSwfHeader(c.bytes, &error));
        EXPECT_TRUE(error.contains(c.message)) << error.toStdString();
    }
}

TEST(FlashHeader, ReportsMissingFile)
{
    QString error;
    // The file comes from a fresh temp folder, so no earlier test can have created it.
    EXPECT_FALSE(ReadSwfHeader(testfiles::MakeTempFolder() + "/absent.swf", &error));
    EXPECT_TRUE(error.contains("cannot open")) << error.toStdString();
}

}  // namespace
