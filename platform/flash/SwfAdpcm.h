#pragma once
// The ADPCM coding of SWF sound: a 2-bit code size (2 to 5 bits a sample), then packets
// of 4096 samples, each starting with a 16-bit sample and a 6-bit step index per channel,
// followed by the codes of the other 4095 samples (channels interleaved).
#include <QByteArray>
#include <cstdint>
#include <vector>

namespace swf {

// Appends the samples of `data` (interleaved when stereo) to `out`, stopping after
// `maxSamples` samples a channel; a packet cut short gives the samples it holds.
void DecodeAdpcm(const QByteArray& data, bool stereo, std::int64_t maxSamples, std::vector<std::int16_t>& out);

}  // namespace swf
