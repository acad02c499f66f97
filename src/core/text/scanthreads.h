#pragma once
// The threads that share one pass over a record file, or one sort. A pass is
// split into ranges of whole records; the calling thread and the pool's
// threads take the ranges one by one, and the caller returns only when every
// range is done, so a pass stays synchronous for whoever started it.
#include <functional>

namespace lorvo {

// How many threads a pass uses: the count set by setScanThreads, else the
// LORVO_SCAN_THREADS environment variable, else one per processor core.
int scanThreads();
// 0 goes back to the default. For measurements and tests.
void setScanThreads(int threads);

// Runs work(i) for every i in [0, count) on up to scanThreads() threads, the
// calling one among them, and returns when all have returned. Ranges are
// taken in ascending order. `work` must not throw.
void runOnScanThreads(int count, const std::function<void(int)>& work);

} // namespace lorvo
