#include "platform/graphics/PsdLayerSection.h"

#include "platform/graphics/ByteReader.h"

#include <cstdint>

namespace {

bool IsBlockSignature(QByteArrayView signature)
{
    return signature == QByteArrayView("8BIM") || signature == QByteArrayView("8B64");
}

// A negative layer count marks the first extra channel as the merged image's transparency.
bool CountMarksMergedAlpha(QByteArrayView layerInfo)
{
    TByteReader reader(layerInfo);
    const auto count = std::int16_t(reader.ReadU16BigEndian());
    return !reader.Failed() && count < 0;
}

}  // namespace

TPsdLayerSection ReadPsdLayerSection(QByteArrayView section)
{
    TPsdLayerSection result;
    TByteReader reader(section);
    result.LayerInfo = reader.ReadBytes(reader.ReadU32BigEndian());
    if (reader.Failed()) {
        return {};
    }
    result.MergedAlpha = CountMarksMergedAlpha(result.LayerInfo);
    if (reader.Remaining() == 0) {
        return result;  // some writers end the section after the layers
    }
    reader.ReadBytes(reader.ReadU32BigEndian());  // the global layer mask
    // Tagged blocks: signature, key, length, data.
    while (reader.Remaining() >= 12) {
        if (!IsBlockSignature(reader.ReadBytes(4))) {
            break;
        }
        const QByteArrayView key = reader.ReadBytes(4);
        const QByteArrayView data = reader.ReadBytes(reader.ReadU32BigEndian());
        if (reader.Failed()) {
            break;
        }
        if (key == QByteArrayView("Lr16") || key == QByteArrayView("Lr32")) {
            if (result.LayerInfo.isEmpty()) {
                result.LayerInfo = data;
                result.MergedAlpha = result.MergedAlpha || CountMarksMergedAlpha(data);
            }
        } else if (key == QByteArrayView("Mtrn") || key == QByteArrayView("Mt16") || key == QByteArrayView("Mt32")) {
            result.MergedAlpha = true;  // transparency of the merged image, in documents without layers
        }
        // Writers pad blocks to two or four bytes, some outside the length they give.
        for (int pad = 0; pad < 3 && reader.Remaining() >= 4
                          && !IsBlockSignature(section.sliced(reader.Position(), 4));
             ++pad) {
            reader.ReadBytes(1);
        }
    }
    return result;
}
