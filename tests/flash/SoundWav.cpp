/*
 * Reads and measures audio for the Flash tests. ParseWav accepts only a canonical 44-byte-header
 * WAV that is PCM, two channels, 44.1 kHz and 16-bit, and splits it into left and right samples.
 * ParseS16 turns raw little-endian 16-bit data into doubles. Rms gives the level of a signal, and
 * BestAlignedRmsDifference tries each shift of the second signal within ±maxLag and keeps the
 * smallest RMS difference.
 */
#include "SoundWav.h"

#include <QtEndian>
#include <cmath>
#include <limits>

namespace soundwav {

Stereo ParseWav(const QByteArray& wav)
{
    Stereo stereo;
    // Any other header leaves `valid` false and both channels empty.
    if (wav.size() < 44 || !wav.startsWith("RIFF") || wav.mid(8, 8) != "WAVEfmt ")
        return stereo;
    const auto* h = reinterpret_cast<const std::uint8_t*>(wav.constData());
    const bool format = qFromLittleEndian<quint16>(h + 20) == 1 && qFromLittleEndian<quint16>(h + 22) == 2 &&
                        qFromLittleEndian<quint32>(h + 24) == 44100 && qFromLittleEndian<quint16>(h + 34) == 16;
    const quint32 dataBytes = qFromLittleEndian<quint32>(h + 40);
    // The sizes must match exactly: the data chunk fills the rest of the file, and the RIFF size
    // is 36 plus the data size.
    if (!format || wav.mid(36, 4) != "data" || dataBytes != quint32(wav.size() - 44) ||
        qFromLittleEndian<quint32>(h + 4) != 36 + dataBytes)
        return stereo;
    // A trailing partial frame of fewer than four bytes is ignored.
    for (qsizetype at = 44; at + 4 <= wav.size(); at += 4) {
        stereo.left.push_back(qFromLittleEndian<qint16>(h + at));
        stereo.right.push_back(qFromLittleEndian<qint16>(h + at + 2));
    }
    stereo.valid = true;
    return stereo;
}

std::vector<double> ParseS16(const QByteArray& raw)
{
    std::vector<double> samples;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(raw.constData());
    for (qsizetype at = 0; at + 2 <= raw.size(); at += 2)
        samples.push_back(qFromLittleEndian<qint16>(bytes + at));
    return samples;
}

double Rms(const std::vector<double>& samples)
{
    double sum = 0;
    for (double sample : samples)
        sum += sample * sample;
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

double BestAlignedRmsDifference(const std::vector<double>& a, const std::vector<double>& b, int maxLag, int* lag)
{
    double best = std::numeric_limits<double>::infinity();
    for (int shift = -maxLag; shift <= maxLag; ++shift) {
        double sum = 0;
        std::size_t count = 0;
        // Skipping maxLag samples at each end of `a` keeps every shift working on nearly the same
        // range. With maxLag 8 and 100 samples in `a`, indices 8 to 91 are compared.
        for (std::size_t i = std::size_t(maxLag); i + std::size_t(maxLag) < a.size(); ++i) {
            const std::ptrdiff_t j = std::ptrdiff_t(i) + shift;
            if (j < 0 || std::size_t(j) >= b.size())
                continue;
            const double d = a[i] - b[std::size_t(j)];
            sum += d * d;
            ++count;
        }
        // A shift with no overlap gives no value and leaves `best` and `lag` as they are. If no
        // shift overlaps at all, the result is infinity. On ties, the most negative shift is kept.
        const double rms = count ? std::sqrt(sum / double(count)) : best;
        if (rms < best) {
            best = rms;
            if (lag)
                *lag = shift;
        }
    }
    return best;
}

}  // namespace soundwav
