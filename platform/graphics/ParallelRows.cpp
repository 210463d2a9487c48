/*
 * Runs body over consecutive bands of rows, each band but the last on its own std::jthread and the
 * last on the calling thread. The jthreads join when the vector is destroyed at the end of the
 * call, so the function returns only after every band has finished.
 */
#include "platform/graphics/ParallelRows.h"

#include <QtGlobal>

#include <algorithm>
#include <thread>
#include <vector>

void ForEachRowBand(int count, const std::function<void(int first, int end)>& body)
{
    constexpr int MinRowsPerBand = 32;
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    // Each band has at least 32 rows and there is at most one band per core. For example, 100 rows
    // on 8 cores give 3 bands, and 31 rows give a single band run inline.
    const int bands = std::clamp(count / MinRowsPerBand, 1, cores);
    std::vector<std::jthread> helpers;
    helpers.reserve(size_t(bands - 1));
    for (int band = 0; band < bands; ++band) {
        // The multiplication is done in qint64 so that count * band cannot overflow int. For
        // example, 100 rows in 3 bands split at 0, 33, 66 and 100.
        const int first = int(qint64(count) * band / bands);
        const int end = int(qint64(count) * (band + 1) / bands);
        if (band + 1 < bands) {
            helpers.emplace_back(body, first, end);
        } else {
            body(first, end);
        }
    }
}
