#include "PsdPlaceholder.h"

#include <QtEndian>

namespace {

QByteArray BigEndian16(quint16 v) { QByteArray b(2, 0); qToBigEndian(v, b.data()); return b; }
QByteArray BigEndian32(quint32 v) { QByteArray b(4, 0); qToBigEndian(v, b.data()); return b; }
quint32 BigEndian32At(const QByteArray& bytes, qsizetype at) { return qFromBigEndian<quint32>(bytes.constData() + at); }

}  // namespace

QByteArray PsdVersionResource(bool realMergedData)
{
    // Its version, "has real merged data", empty writer and reader names, the file version,
    // and a byte of padding.
    QByteArray data = BigEndian32(1) + QByteArray(1, realMergedData ? 1 : 0) + BigEndian32(0) + BigEndian32(0)
                      + BigEndian32(1);
    return "8BIM" + BigEndian16(1057) + QByteArray(2, 0) + BigEndian32(quint32(data.size())) + data + QByteArray(1, 0);
}

QByteArray WithPlaceholderMergedImage(QByteArray psd)
{
    const int channels = qFromBigEndian<quint16>(psd.constData() + 12);
    const qint64 height = BigEndian32At(psd, 14), width = BigEndian32At(psd, 18);
    const int depth = qFromBigEndian<quint16>(psd.constData() + 22);
    qsizetype at = 26;
    at += 4 + BigEndian32At(psd, at);  // colour mode data
    const quint32 resourcesLength = BigEndian32At(psd, at);
    const QByteArray resource = PsdVersionResource(false);
    psd.insert(at + 4 + resourcesLength, resource);
    psd.replace(at, 4, BigEndian32(resourcesLength + quint32(resource.size())));
    at += 4 + resourcesLength + resource.size();
    at += 4 + BigEndian32At(psd, at);  // layers and masks
    psd.truncate(at);
    return psd + BigEndian16(0) + QByteArray(qsizetype(channels * width * height * depth / 8), '\xff');
}

qsizetype PsdLayerCountOffset(const QByteArray& psd)
{
    qsizetype at = 26;
    at += 4 + BigEndian32At(psd, at);  // colour mode data
    at += 4 + BigEndian32At(psd, at);  // image resources
    return at + 4 + 4;                 // the section's length, then the layer records' length
}
