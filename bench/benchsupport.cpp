#include "benchsupport.h"

#include "core/catalogue/fileerror.h"
#include "tools/maker/catalogmaker.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

namespace lorvo::bench {

QString syntheticCatalogue()
{
    // Writing 1 000 000 melodies takes a while: do it once, and let a marker
    // file written last tell a complete folder from an interrupted one.
    const QString folder = QDir::tempPath() + QStringLiteral("/lorvo-bench-catalogue");
    const QString marker = folder + QStringLiteral("/.complete");
    if (!QFile::exists(marker)) {
        QLockFile lock(folder + QStringLiteral(".lock"));
        lock.setStaleLockTime(0);
        lock.lock();
        if (!QFile::exists(marker)) {
            QDir(folder).removeRecursively();
            QDir().mkpath(folder);
            maker::writeSynthetic(folder, maker::SyntheticOptions{});
            QFile done(marker);
            if (!done.open(QIODevice::WriteOnly))
                throw FileError(marker, done.errorString());
        }
    }
    return folder + QLatin1Char('/');
}

qint64 rawRead(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw FileError(path, file.errorString());
    constexpr qint64 kChunk = 64 * 1024;
    const auto buffer = std::make_unique_for_overwrite<char[]>(size_t(kChunk));
    qint64 total = 0;
    for (;;) {
        const qint64 got = file.read(buffer.get(), kChunk);
        if (got < 0)
            throw FileError(path, file.errorString(), FileError::Operation::Read);
        if (got == 0)
            break;
        benchmark::DoNotOptimize(buffer.get()[0]);
        total += got;
    }
    return total;
}

namespace {

template <typename Clock> double median(int runs, const std::function<void()>& fn, Clock elapsedSince)
{
    std::vector<double> times;
    times.reserve(size_t(std::max(runs, 1)));
    for (int i = 0; i < std::max(runs, 1); ++i)
        times.push_back(elapsedSince(fn));
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

} // namespace

double medianSeconds(int runs, const std::function<void()>& fn)
{
    return median(runs, fn, [](const std::function<void()>& f) {
        const auto start = std::chrono::steady_clock::now();
        f();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    });
}

double medianCpuSeconds(int runs, const std::function<void()>& fn)
{
    return median(runs, fn, [](const std::function<void()>& f) {
        const std::clock_t start = std::clock();
        f();
        return double(std::clock() - start) / CLOCKS_PER_SEC;
    });
}

} // namespace lorvo::bench
