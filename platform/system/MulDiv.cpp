/*
 * Computes a * b / c in 64 bits on magnitudes, rounds half away from zero, then applies the sign
 * and checks the 32-bit range.
 */
#include "platform/system/MulDiv.h"

#include <cstdlib>
#include <limits>

std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c)
{
    if (c == 0)
        return -1;
    const std::int64_t product = std::int64_t(a) * std::int64_t(b);
    const bool negative = (product < 0) != (c < 0);
    // |product| fits in 63 bits (at most 2^62), so unsigned arithmetic on magnitudes is exact.
    const std::uint64_t magnitude = product < 0 ? std::uint64_t(-product) : std::uint64_t(product);
    const std::uint64_t divisor = c < 0 ? std::uint64_t(-std::int64_t(c)) : std::uint64_t(c);
    // Adding half the divisor before dividing rounds halves up in magnitude: 7 * 3 / 2 gives (21 +
    // 1) / 2 = 11, and -7 * 3 / 2 gives -11.
    const std::uint64_t rounded = (magnitude + divisor / 2) / divisor;
    // A negative result may reach -2^31, one more in magnitude than the largest positive result.
    const std::uint64_t limit = negative ? std::uint64_t(std::numeric_limits<std::int32_t>::max()) + 1
                                         : std::uint64_t(std::numeric_limits<std::int32_t>::max());
    if (rounded > limit)
        return -1;
    return negative ? std::int32_t(-std::int64_t(rounded)) : std::int32_t(rounded);
}
