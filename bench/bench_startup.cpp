// Start-up as the user waits for it: a whole new process, on a catalogue of
// 1 000 000 titles that all lie in the first category, from its start until
// the window's first paint, and on until the software list has painted those
// rows. Each start is paired with a floor process (Qt starts, Main.scl is read
// once in 64 KiB chunks, an empty window paints), run alternately. Both report
// their own processor time; the wall time is taken here from starting the
// process until its report. The figures kept from before passes were shared
// come from starts on one scan thread, where the program reads as it always
// did; the wall figure and the memory from starts on every thread.
//
// The memory a listed row costs comes from the same kind of runs: the peak
// resident size of the program once its list has painted the 1 000 000 rows,
// less the resident size of the same program, once it has read the same
// Main.scl for a category that lists none of them, per listed row. The view's own records of its rows
// are included.
#include "benchsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

using namespace lorvo;

namespace {

constexpr int kTitles = 1000000;
constexpr double kStartLimit = 1.8;
constexpr double kListedWallLimit = 1.6;
constexpr double kBytesPerRowLimit = 90;
constexpr int kPairs = 7;

// One report line of the probe, with the wall time until it arrived.
struct Mark {
    double cpuMs = 0;
    double wallMs = 0;
    double peakKiB = 0;
    int rows = 0;
    double nowKiB = 0; // resident at the report
};

QString probePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/lorvo-startprobe");
}

// Starts the probe and collects `lines` report lines; threads: the scan
// threads the probe uses (0: its default, one per core).
std::vector<Mark> startOnce(const QString& mode, const QString& folder, int lines, int threads = 0)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!env.contains(QStringLiteral("XDG_RUNTIME_DIR")))
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir::tempPath() + QStringLiteral("/lorvo-bench-runtime"));
    if (threads > 0)
        env.insert(QStringLiteral("LORVO_SCAN_THREADS"), QString::number(threads));
    else
        env.remove(QStringLiteral("LORVO_SCAN_THREADS"));
    child.setProcessEnvironment(env);
    const auto began = std::chrono::steady_clock::now();
    child.start(probePath(), {mode, folder});
    std::vector<Mark> marks;
    while (int(marks.size()) < lines) {
        if (!child.canReadLine() && !child.waitForReadyRead(120000)) {
            std::fprintf(stderr, "%s start did not report: %s\n", qPrintable(mode), qPrintable(child.errorString()));
            child.kill();
            std::exit(1);
        }
        while (child.canReadLine() && int(marks.size()) < lines) {
            const QList<QByteArray> parts = child.readLine().trimmed().split(' ');
            if (parts.size() != 4) {
                std::fprintf(stderr, "unexpected report from the %s start\n", qPrintable(mode));
                std::exit(1);
            }
            Mark m;
            m.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
            m.cpuMs = parts[0].toDouble();
            m.peakKiB = parts[1].toDouble();
            m.rows = parts[2].toInt();
            m.nowKiB = parts[3].toDouble();
            marks.push_back(m);
        }
    }
    child.waitForFinished(60000);
    return marks;
}

void BM_Start(benchmark::State& state, const QString& mode)
{
    const QString folder = bench::oneCategoryCatalogue(kTitles);
    const bool window = mode == QLatin1String("window");
    for (auto _ : state) {
        const std::vector<Mark> marks = startOnce(mode, folder, window ? 2 : 1);
        state.SetIterationTime(marks.back().wallMs / 1e3);
        state.counters["first_paint_cpu_ms"] = marks.front().cpuMs;
        state.counters["cpu_ms"] = marks.back().cpuMs;
        state.counters["peak_MiB"] = marks.back().peakKiB / 1024;
        state.counters["rows"] = marks.back().rows;
    }
}

// The per-pair series of one kind of start: for its first paint ([0]) and
// its painted list ([1]), the ratios to the pair's floor and its own times.
struct StartSeries {
    std::array<std::vector<double>, 2> cpuRatio, wallRatio, cpuMs, wallMs;
    void add(const std::vector<Mark>& start, const Mark& floor)
    {
        for (size_t mark = 0; mark < 2; ++mark) {
            cpuRatio[mark].push_back(start[mark].cpuMs / floor.cpuMs);
            wallRatio[mark].push_back(start[mark].wallMs / floor.wallMs);
            cpuMs[mark].push_back(start[mark].cpuMs);
            wallMs[mark].push_back(start[mark].wallMs);
        }
    }
    // The figure of one mark; the floor's medians are the caller's.
    bench::Figure figure(size_t mark, const QString& name, std::optional<double> limit) const
    {
        bench::Figure f;
        f.name = name;
        f.limit = limit;
        f.pairs = kPairs;
        f.ratio = bench::median(cpuRatio[mark]);
        f.wallRatio = bench::median(wallRatio[mark]);
        f.workMs = bench::median(cpuMs[mark]);
        f.workWallMs = bench::median(wallMs[mark]);
        return f;
    }
};

void printTable()
{
    const QString folder = bench::oneCategoryCatalogue(kTitles);
    const QString empty = bench::emptyListCatalogue(kTitles);
    const int all = bench::threadCounts().back();
    // One thread's starts give the kept figures, every thread's the others.
    StartSeries one, every;
    std::vector<double> floorMs, floorWallMs, bytesPerRow, fullPeak, emptyPeak;
    for (int i = 0; i < kPairs; ++i) {
        std::vector<Mark> oneStart, everyStart, floor;
        auto runWork = [&] {
            oneStart = startOnce(QStringLiteral("window"), folder, 2, 1);
            everyStart = startOnce(QStringLiteral("window"), folder, 2, all);
        };
        auto runFloor = [&] { floor = startOnce(QStringLiteral("floor"), folder, 1); };
        if (i % 2 == 0) {
            runFloor();
            runWork();
        } else {
            runWork();
            runFloor();
        }
        const std::vector<Mark> nothing = startOnce(QStringLiteral("window"), empty, 2, all);
        for (const std::vector<Mark>* start : {&oneStart, &everyStart}) {
            if ((*start)[1].rows != kTitles) {
                std::fprintf(stderr, "the start-up listed %d rows instead of %d\n", (*start)[1].rows, kTitles);
                std::exit(1);
            }
        }
        one.add(oneStart, floor[0]);
        every.add(everyStart, floor[0]);
        floorMs.push_back(floor[0].cpuMs);
        floorWallMs.push_back(floor[0].wallMs);
        fullPeak.push_back(everyStart[1].peakKiB / 1024);
        emptyPeak.push_back(nothing[1].nowKiB / 1024);
        // The program with an empty list as it stands once its pass is over:
        // its peak would also hold what the pass held only while it ran.
        bytesPerRow.push_back((everyStart[1].peakKiB - nothing[1].nowKiB) * 1024 / kTitles);
    }
    const auto withFloor = [&](bench::Figure f) {
        f.floorMs = bench::median(floorMs);
        f.floorWallMs = bench::median(floorWallMs);
        return f;
    };
    bench::report(
        withFloor(one.figure(0, QStringLiteral("start-up to first paint, 1 000 000-title category"), kStartLimit)));
    bench::report(withFloor(one.figure(1, QStringLiteral("start-up to 1 000 000 rows painted"), std::nullopt)));
    // Every thread: the first category is read beside the window's
    // construction, so the processor time to the first paint holds that
    // thread's work too.
    bench::report(withFloor(every.figure(
        0, QStringLiteral("start-up to first paint, 1 000 000-title category, %1").arg(bench::threadsText(all)),
        std::nullopt)));
    // The program shares its passes between every core: what the user waits for is wall time.
    bench::report(bench::onWall(withFloor(
        every.figure(1, QStringLiteral("start-up to 1 000 000 rows painted, wall, %1").arg(bench::threadsText(all)),
                     kListedWallLimit))));

    bench::Figure memory;
    memory.name = QStringLiteral("peak memory per listed row (1 000 000, view included)");
    memory.unit = QStringLiteral(" B");
    memory.limit = kBytesPerRowLimit;
    memory.pairs = kPairs;
    memory.ratio = bench::median(bytesPerRow);
    memory.detail = QStringLiteral("peak resident %1 MiB, %2 MiB resident with an empty list, %3 runs each")
                        .arg(bench::median(fullPeak), 0, 'f', 1)
                        .arg(bench::median(emptyPeak), 0, 'f', 1)
                        .arg(kPairs);
    bench::report(memory);
}

} // namespace

int main(int argc, char** argv)
{
    return bench::benchMain(argc, argv, bench::App::Core,
                            {[] {
                                 // Written before anything is timed.
                                 bench::emptyListCatalogue(kTitles);
                             },
                             [] {
                                 for (const char* mode : {"floor", "window"})
                                     benchmark::RegisterBenchmark((QByteArray("start, ") + mode).constData(), BM_Start,
                                                                  QString::fromLatin1(mode))
                                         ->UseManualTime()
                                         ->Iterations(3)
                                         ->Unit(benchmark::kMillisecond);
                             },
                             [] {
                                 if (bench::wanted(QStringLiteral("start-up")) ||
                                     bench::wanted(QStringLiteral("peak memory")))
                                     printTable();
                             }});
}
