#pragma once
// Shared pieces of the benchmarks: the synthetic catalogue and the floor that
// every benchmark is compared to (a raw chunked read of the same files).
#include <QString>
#include <functional>
#include <benchmark/benchmark.h>

namespace lorvo::bench {

// Folder of the synthetic catalogue (100 000 titles, 1 000 000 melodies),
// written once by the catalogue maker into the temp folder and reused.
QString syntheticCatalogue();

// Reads the whole file in 64 KiB chunks and returns the bytes read.
qint64 rawRead(const QString& path);

// Median wall time in seconds of `runs` calls of fn.
double medianSeconds(int runs, const std::function<void()>& fn);

// Median processor time in seconds of `runs` calls of fn. On a machine shared
// with builds, processor time is far steadier than wall time.
double medianCpuSeconds(int runs, const std::function<void()>& fn);

} // namespace lorvo::bench
