#pragma once
// Reading back the 44.1 kHz stereo WAV files of the soundtrack, and comparing sounds.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace soundwav {

struct Stereo {
    std::vector<double> left;
    std::vector<double> right;
    bool valid = false;  // a 44.1 kHz stereo 16-bit WAV whose sizes agree
};

Stereo ParseWav(const QByteArray& wav);
// Mono 16-bit little-endian samples (as ffmpeg writes with -f s16le).
std::vector<double> ParseS16(const QByteArray& raw);

double Rms(const std::vector<double>& samples);
// The root-mean-square difference of `a` and `b` over their common length, with `b`
// shifted by the lag (-maxLag..maxLag) that makes it smallest; the lag is returned too.
double BestAlignedRmsDifference(const std::vector<double>& a, const std::vector<double>& b, int maxLag,
                                int* lag = nullptr);

}  // namespace soundwav
