// Video frames into pictures: every format the conversion knows gives the colour its planes
// hold, with padded rows and odd sizes; planes too small for the format they are labelled
// with (a YUV9 frame labelled YUV422P among them) are refused, never read past their end.
// Each plane is a heap block of exactly its size, so the sanitizer build sees any overread.
#include "platform/media/FrameImage.h"

#include <QByteArray>
#include <QColor>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using Format = QVideoFrameFormat::PixelFormat;

// One plane: bytes per row, rows, the bytes each row repeats, and bytes cut from the end
// (a last row that holds only its samples and no padding).
struct PlaneSpec {
    int bytesPerLine;
    int rows;
    QByteArray pattern;
    int cutFromEnd = 0;
};

// The planes hold raw pointers into `blocks`, so an OwnedPlanes must outlive every use of its
// planes. Moving a unique_ptr leaves the memory where it is, so those pointers stay valid.
struct OwnedPlanes {
    std::vector<std::unique_ptr<uchar[]>> blocks;
    QList<FramePlane> planes;
};

OwnedPlanes MakePlanes(const QList<PlaneSpec>& specs)
{
    OwnedPlanes owned;
    for (const PlaneSpec& spec : specs) {
        // Each block is exactly the plane's size. For example, {16, 5, kY, 9} gives 16*5-9 = 71
        // bytes, leaving a last row of 7 bytes, just the 7-pixel width.
        const qsizetype bytes = qsizetype(spec.bytesPerLine) * spec.rows - spec.cutFromEnd;
        auto block = std::make_unique<uchar[]>(bytes);
        for (qsizetype i = 0; i < bytes; ++i)
            block[i] = uchar(spec.pattern[(i % spec.bytesPerLine) % spec.pattern.size()]);
        // The size handed over is the allocation itself, which the fit check must respect.
        owned.planes.append({block.get(), spec.bytesPerLine, bytes});
        owned.blocks.push_back(std::move(block));
    }
    return owned;
}

// char(v) wraps values above 127 into the signed char range; the bytes stay the same.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int v : values)
        bytes.append(char(v));
    return bytes;
}

// Studio-range YUV of pure red, and the same samples at 10 and 16 bits.
const QByteArray kY = Bytes({81});
const QByteArray kU = Bytes({90});
const QByteArray kV = Bytes({240});
// For NV12 the chroma is interleaved U then V; kVU is the NV21 order.
const QByteArray kUV = Bytes({90, 240});
const QByteArray kVU = Bytes({240, 90});

struct ConvertCase {
    const char* name;
    Format format;
    QSize size;
    QList<PlaneSpec> planes;
};

// gtest prints the case name instead of dumping the struct's bytes.
void PrintTo(const ConvertCase& c, std::ostream* os) { *os << c.name; }

class FrameConversion : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(FrameConversion, GivesThePictureThePlanesHold)
{
    const ConvertCase& c = GetParam();
    const OwnedPlanes owned = MakePlanes(c.planes);
    // Fit is asserted first, so a wrongly refused layout fails here rather than as a wrong colour.
    ASSERT_TRUE(PlanesFitFormat(c.format, c.size, owned.planes));
    const QImage image = ImageFromPlanes(c.format, c.size, owned.planes);
    ASSERT_EQ(image.size(), c.size);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            // The loose bounds allow for rounding in the YUV to RGB conversion.
            ASSERT_GE(colour.red(), 250) << "at " << x << "," << y;
            ASSERT_LE(colour.green(), 4) << "at " << x << "," << y;
            ASSERT_LE(colour.blue(), 4) << "at " << x << "," << y;
        }
    }
}

// Odd sizes round chroma up. For example, 7x5 in 4:2:0 needs 4x3 chroma, and the luma rows of 8
// bytes carry one padding byte each.
INSTANTIATE_TEST_SUITE_P(
    EveryFormat, FrameConversion,
    ::testing::Values(
        ConvertCase{"yuv420p_odd_size_padded", Format::Format_YUV420P, {7, 5}, {{8, 5, kY}, {4, 3, kU}, {4, 3, kV}}},
        ConvertCase{"yuv420p_tight_last_rows", Format::Format_YUV420P, {7, 5},
                    {{16, 5, kY, 9}, {8, 3, kU, 4}, {8, 3, kV, 4}}},
        ConvertCase{"yv12", Format::Format_YV12, {8, 6}, {{8, 6, kY}, {4, 3, kV}, {4, 3, kU}}},
        ConvertCase{"yuv422p", Format::Format_YUV422P, {9, 4}, {{12, 4, kY}, {5, 4, kU}, {5, 4, kV}}},
        ConvertCase{"nv12", Format::Format_NV12, {7, 5}, {{7, 5, kY}, {8, 3, kUV}}},
        ConvertCase{"nv21", Format::Format_NV21, {6, 4}, {{8, 4, kY}, {8, 2, kVU}}},
        ConvertCase{"uyvy", Format::Format_UYVY, {5, 3}, {{12, 3, Bytes({90, 81, 240, 81})}}},
        ConvertCase{"yuyv", Format::Format_YUYV, {6, 3}, {{12, 3, Bytes({81, 90, 81, 240})}}},
        ConvertCase{"ayuv", Format::Format_AYUV, {3, 3}, {{12, 3, Bytes({255, 81, 90, 240})}}},
        ConvertCase{"p010", Format::Format_P010, {4, 4}, {{8, 4, Bytes({0, 81})}, {8, 2, Bytes({0, 90, 0, 240})}}},
        ConvertCase{"yuv420p10", Format::Format_YUV420P10, {4, 2},
                    {{8, 2, Bytes({0x44, 0x01})}, {4, 1, Bytes({0x68, 0x01})}, {4, 1, Bytes({0xc0, 0x03})}}},
        ConvertCase{"bgrx", Format::Format_BGRX8888, {5, 2}, {{24, 2, Bytes({0, 0, 255, 0})}}},
        ConvertCase{"rgba", Format::Format_RGBA8888, {5, 2}, {{20, 2, Bytes({255, 0, 0, 255})}}},
        ConvertCase{"xrgb", Format::Format_XRGB8888, {2, 2}, {{8, 2, Bytes({0, 255, 0, 0})}}},
        ConvertCase{"abgr", Format::Format_ABGR8888, {2, 2}, {{8, 2, Bytes({255, 0, 0, 255})}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each case in this suite must be refused by both the fit check and the conversion.
struct RefuseCase {
    const char* name;
    Format format;
    QSize size;
    QList<PlaneSpec> planes;
};

void PrintTo(const RefuseCase& c, std::ostream* os) { *os << c.name; }

class FrameRefused : public ::testing::TestWithParam<RefuseCase> {};

TEST_P(FrameRefused, WithoutReadingPastThePlanes)
{
    const RefuseCase& c = GetParam();
    const OwnedPlanes owned = MakePlanes(c.planes);
    EXPECT_FALSE(PlanesFitFormat(c.format, c.size, owned.planes));
    // A refusal comes back as a null image, not a partial picture.
    EXPECT_TRUE(ImageFromPlanes(c.format, c.size, owned.planes).isNull());
}

// In last_plane_one_byte_short, an 8x6 4:2:0 picture needs 4x3 = 12 bytes of V, but the V plane
// holds 11. In yuv9_labelled_yuv422p, 4:2:2 at 64x48 needs 32x48 chroma, but the planes hold
// 16x12.
INSTANTIATE_TEST_SUITE_P(
    Mislabelled, FrameRefused,
    ::testing::Values(
        // YUV9: a chroma sample for every 4x4 pixels, handed over as 4:2:2 (one for every 2x1).
        RefuseCase{"yuv9_labelled_yuv422p", Format::Format_YUV422P, {64, 48},
                   {{64, 48, kY}, {16, 12, kU}, {16, 12, kV}}},
        RefuseCase{"yuv9_labelled_yuv420p", Format::Format_YUV420P, {64, 48},
                   {{64, 48, kY}, {16, 12, kU}, {16, 12, kV}}},
        RefuseCase{"last_plane_one_byte_short", Format::Format_YUV420P, {8, 6},
                   {{8, 6, kY}, {4, 3, kU}, {4, 3, kV, 1}}},
        RefuseCase{"rows_narrower_than_the_picture", Format::Format_NV12, {16, 4}, {{8, 8, kY}, {16, 2, kUV}}},
        RefuseCase{"packed_rows_too_short", Format::Format_BGRX8888, {10, 4}, {{36, 4, Bytes({0, 0, 255, 0})}}},
        RefuseCase{"uyvy_odd_width_without_the_last_group", Format::Format_UYVY, {5, 2}, {{10, 2, Bytes({90, 81})}}},
        RefuseCase{"one_plane_missing", Format::Format_YUV420P, {8, 6}, {{8, 6, kY}, {4, 3, kU}}},
        RefuseCase{"planar_data_labelled_packed", Format::Format_AYUV, {8, 6},
                   {{8, 6, kY}, {4, 3, kU}, {4, 3, kV}}},
        RefuseCase{"compressed_picture", Format::Format_Jpeg, {8, 8}, {{64, 1, kY}}},
        RefuseCase{"empty_picture", Format::Format_YUV420P, {0, 0}, {{1, 1, kY}, {1, 1, kU}, {1, 1, kV}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameToImage, ConvertsAFrameOfItsOwnAndRefusesAnInvalidOne)
{
    // QVideoFrame owns this buffer. Plane 0 is luma, and plane 1 interleaves U on even bytes and V
    // on odd bytes.
    QVideoFrame frame(QVideoFrameFormat(QSize(6, 4), Format::Format_NV12));
    ASSERT_TRUE(frame.map(QVideoFrame::WriteOnly));
    std::fill_n(frame.bits(0), frame.mappedBytes(0), uchar(81));
    for (int i = 0; i < frame.mappedBytes(1); ++i)
        frame.bits(1)[i] = uchar(i % 2 ? 240 : 90);
    frame.unmap();
    EXPECT_TRUE(FrameIsReadable(frame));
    const QImage image = FrameToImage(frame);
    ASSERT_EQ(image.size(), QSize(6, 4));
    // The bottom-right pixel is the last one, so the whole frame, including the last chroma pair,
    // must have been converted.
    EXPECT_GE(image.pixelColor(5, 3).red(), 250);
    EXPECT_LE(image.pixelColor(5, 3).blue(), 4);

    // A default QVideoFrame is invalid, and both calls must refuse it.
    EXPECT_FALSE(FrameIsReadable(QVideoFrame()));
    EXPECT_TRUE(FrameToImage(QVideoFrame()).isNull());
}

}  // namespace
