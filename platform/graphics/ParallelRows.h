#pragma once
// Splits a loop over rows into one contiguous band per processor core.

#include <functional>

// Calls body(first, end) for consecutive bands that together cover [0, count), on up to one
// thread per core (the calling thread takes the last band), and returns when all are done.
// Small loops stay on the calling thread.
void ForEachRowBand(int count, const std::function<void(int first, int end)>& body);
