// Feeds arbitrary bytes to the picture decoders of our own: Photoshop documents (merged
// image and layers), TIFF through libtiff, the structure checks in front of Qt's BMP and GIF
// readers, and JPEG through libjpeg. Each must fail cleanly or return a whole picture.
#include "platform/graphics/JpegDecoder.h"
#include "platform/graphics/PsdDecoder.h"
#include "platform/graphics/StructureCheck.h"
#include "platform/graphics/TiffDecoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const TPictureResult psd = DecodePsd(bytes, QStringLiteral("fuzz.psd"));
    if (psd && psd.Image.isNull())
        __builtin_trap();  // success must come with a picture
    const TPictureResult tiff = DecodeTiff(bytes, QStringLiteral("fuzz.tif"));
    if (tiff && tiff.Image.isNull())
        __builtin_trap();
    (void)CheckBmpStructure(bytes);
    (void)CheckGifStructure(bytes);
    const TPictureResult jpeg = DecodeJpeg(bytes, [](QSize) { return QSize(64, 48); }, QStringLiteral("fuzz.jpg"));
    if (jpeg && jpeg.Image.size() != QSize(64, 48))
        __builtin_trap();
    return 0;
}
