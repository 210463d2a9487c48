/*
 * Gives the number of colour channels of a Photoshop colour mode. Also unpacks PackBits data into
 * a caller's buffer, returning false instead of reading past the packed bytes or writing past
 * `expected`.
 */
#include "platform/graphics/PsdChannels.h"

#include <algorithm>

int PsdColorChannels(int mode)
{
    switch (mode) {
    case PsdRgb: return 3;
    case PsdCmyk: return 4;
    default: return 1;
    }
}

bool UnpackBits(QByteArrayView packed, std::uint8_t* out, qsizetype expected)
{
    qsizetype in = 0, written = 0;
    // For example, the bytes FE 07 (n = 254) write 257 - 254 = 3 copies of 07, and the bytes 01 0A
    // 0B (n = 1) copy two literal bytes. A count of 128 consumes only itself and writes nothing.
    while (written < expected) {
        if (in >= packed.size()) {
            return false;
        }
        const int n = std::uint8_t(packed[in++]);
        if (n < 128) {
            const qsizetype count = n + 1;
            // Both limits keep a run inside the input and inside the output. A run that would
            // overshoot `expected` fails instead of being cut short.
            if (count > packed.size() - in || count > expected - written) {
                return false;
            }
            std::copy_n(packed.data() + in, count, out + written);
            in += count;
            written += count;
        } else if (n > 128) {
            const qsizetype count = 257 - n;
            if (in >= packed.size() || count > expected - written) {
                return false;
            }
            std::fill_n(out + written, count, std::uint8_t(packed[in++]));
            written += count;
        }
    }
    return true;
}
