/*
 * Decodes the ADPCM sound format into 16-bit samples. A 2-bit field gives the code size, 2 to 5
 * bits. Packets of up to 4096 sample frames follow; each starts with a raw 16-bit sample and a
 * 6-bit step index per channel, then holds one code per channel per frame. Step turns each code
 * into a delta from the step table, updates the sample and moves the step index. Decoding ends
 * when too few bits remain or maxSamples frames are out.
 */
#include "platform/flash/SwfAdpcm.h"

#include <algorithm>

namespace swf {
namespace {

constexpr int kPacketSamples = 4096;

constexpr int kStepSizes[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Step index changes by the code's magnitude, for 2, 3, 4 and 5-bit codes.
constexpr int kIndexShift2[] = {-1, 2};
constexpr int kIndexShift3[] = {-1, -1, 2, 4};
constexpr int kIndexShift4[] = {-1, -1, -1, -1, 2, 4, 6, 8};
constexpr int kIndexShift5[] = {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16};
constexpr const int* kIndexShifts[] = {kIndexShift2, kIndexShift3, kIndexShift4, kIndexShift5};

// Reads bit fields of up to 16 bits, most significant bit first; past the end it reads
// zeros (the caller counts the bits it may read).
class CodeReader {
public:
    explicit CodeReader(const QByteArray& data)
        : m_data(reinterpret_cast<const std::uint8_t*>(data.constData())), m_size(data.size())
    {
    }

    std::uint32_t Read(int count)
    {
        const std::int64_t byte = m_bit >> 3;
        std::uint32_t window = 0;
        for (int i = 0; i < 3; ++i)
            window = (window << 8) | (byte + i < m_size ? m_data[byte + i] : 0u);
        // The 24-bit window always holds the field, since at most 7 offset bits plus 16 field bits
        // are needed. Example: m_bit = 13 and count = 16 give shift = 24 − 5 − 16 = 3.
        const int shift = 24 - static_cast<int>(m_bit & 7) - count;
        m_bit += count;
        return (window >> shift) & ((1u << count) - 1);
    }

    int ReadSigned16() { return static_cast<std::int16_t>(Read(16)); }

private:
    const std::uint8_t* m_data;
    std::int64_t m_size;
    std::int64_t m_bit = 0;
};

struct ChannelState {
    int sample = 0;
    int index = 0;
};

// One code: the magnitude bits add halving fractions of the step, the top bit is the sign.
void Step(ChannelState& state, std::uint32_t code, int bits)
{
    const std::uint32_t sign = 1u << (bits - 1);
    int step = kStepSizes[state.index];
    int delta = 0;
    // Example: a 4-bit code 0b0101 with step 16. Bit 4 adds 16 and bit 1 adds 4, then the final
    // half-step adds 2, for a delta of 22. The sign bit is clear, so the sample rises by 22 and
    // the index moves by kIndexShift4[5] = 4.
    for (std::uint32_t bit = sign >> 1; bit; bit >>= 1) {
        if (code & bit)
            delta += step;
        step >>= 1;
    }
    delta += step;
    state.sample = std::clamp(state.sample + ((code & sign) ? -delta : delta), -32768, 32767);
    state.index = std::clamp(state.index + kIndexShifts[bits - 2][code & (sign - 1)], 0, 88);
}

}  // namespace

void DecodeAdpcm(const QByteArray& data, bool stereo, std::int64_t maxSamples, std::vector<std::int16_t>& out)
{
    CodeReader reader(data);
    const int bits = static_cast<int>(reader.Read(2)) + 2;
    const int channels = stereo ? 2 : 1;
    const std::int64_t headerBits = 22 * channels;
    const std::int64_t sampleBits = std::int64_t(bits) * channels;
    // Bits left after the code size, counted here so that a packet cut short ends cleanly.
    std::int64_t remaining = std::int64_t(data.size()) * 8 - 2;
    std::int64_t decoded = 0;
    // The reservation is capped at maxSamples frames times the channel count.
    out.reserve(out.size() + std::size_t(std::clamp<std::int64_t>(remaining / sampleBits + 1, 0, maxSamples) * channels));
    ChannelState states[2];
    // decoded counts sample frames, one sample per channel. Each packet's header sample counts as
    // one frame.
    while (remaining >= headerBits && decoded < maxSamples) {
        for (int c = 0; c < channels; ++c) {
            states[c].sample = reader.ReadSigned16();
            states[c].index = static_cast<int>(reader.Read(6));
            out.push_back(static_cast<std::int16_t>(states[c].sample));
        }
        remaining -= headerBits;
        ++decoded;
        for (int i = 1; i < kPacketSamples && remaining >= sampleBits && decoded < maxSamples; ++i) {
            for (int c = 0; c < channels; ++c) {
                Step(states[c], reader.Read(bits), bits);
                out.push_back(static_cast<std::int16_t>(states[c].sample));
            }
            remaining -= sampleBits;
            ++decoded;
        }
    }
}

}  // namespace swf
