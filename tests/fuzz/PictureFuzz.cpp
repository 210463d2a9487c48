// Feeds arbitrary bytes to the picture decoders of our own: Photoshop documents (merged
// image and layers), TIFF through libtiff, the structure checks in front of Qt's BMP and GIF
// readers, and JPEG through libjpeg. Each must fail cleanly or return a whole picture.
#include "platform/graphics/JpegDecoder.h"
#include "platform/graphics/PsdDecoder.h"
#include "platform/graphics/PsdLayers.h"
#include "platform/graphics/StructureCheck.h"
#include "platform/graphics/TiffDecoder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const TPictureResult psd = DecodePsd(bytes, QStringLiteral("fuzz.psd"));
    if (psd && psd.Image.isNull())
        __builtin_trap();  // success must come with a picture
    // The bytes as layer records too, composited onto a small document of 8 or 16 bits, so
    // the layer paths are reached without a whole document around them.
    std::vector<TPsdLayer> layers;
    if (size > 0 && ReadPsdLayers(bytes.sliced(1), layers).isEmpty()) {
        const TPsdHeader header{4, 64, 48, data[0] & 1 ? 16 : 8, PsdRgb};
        QImage composite;
        if (CompositePsdLayers(header, layers, {}, composite).isEmpty() && composite.size() != QSize(64, 48))
            __builtin_trap();
    }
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
