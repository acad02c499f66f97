// Best Fill against its floor, the greedy fill (largest first) of the same
// titles: in the real main window, from Ctrl+B on 1 000 selected titles of
// 100 000 until the CD's list has painted them; in core, 1 000 and 10 000
// titles of the synthetic catalogue's sizes against 700 Mb free, each set
// timed for both in alternation (processor time of the whole process), the
// memory the search takes beyond what it was given, and over 1 000 random
// sets the free space each leaves.
#include "benchsupport.h"

#include "core/catalogue/catalogue.h"
#include "core/catalogue/records.h"
#include "core/cds/bestfill.h"
#include "core/text/numbers.h"
#include "gui/cds/bestfillrunner.h"
#include "gui/cds/cdsetwidget.h"
#include "gui/common/titlelistview.h"
#include "gui/main/mainwindow.h"
#include "models/softwarelistmodel.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QUndoStack>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <numeric>
#include <random>
#include <vector>

using namespace lorvo;
using namespace lorvo::bench;

// Heap in use and its peak, counted by the global operator new and delete.
namespace {
// Both counts are atomic because any thread may allocate. They hold the bytes callers asked for,
// without the headers added below.
std::atomic<qint64> g_inUse{0};
std::atomic<qint64> g_peak{0};
// Room before each block for its size. A whole max_align_t alignment is used, not just
// sizeof(size_t), so that the pointer handed out stays as well aligned as the one malloc returned.
constexpr std::size_t kHeader = alignof(std::max_align_t);

// Stores the size in front of the block so that uncounted can subtract the same amount later. A
// request for zero bytes still yields a distinct non-null pointer, since the header is allocated
// anyway.
void* counted(std::size_t n)
{
    void* p = std::malloc(n + kHeader);
    if (!p)
        throw std::bad_alloc();
    *static_cast<std::size_t*>(p) = n;
    const qint64 now = g_inUse += qint64(n);
    qint64 peak = g_peak;
    // A failed exchange reloads peak, so the loop ends either when this thread has stored its
    // value or when another has stored one at least as high. The peak is never lowered here.
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
    return static_cast<char*>(p) + kHeader;
}

// Takes only pointers that came from counted: it steps back over the header to find the size and
// the address malloc gave. The size must be read before the block is freed.
void uncounted(void* p) noexcept
{
    if (!p)
        return;
    void* block = static_cast<char*>(p) - kHeader;
    g_inUse -= qint64(*static_cast<std::size_t*>(block));
    std::free(block);
}
} // namespace

// These replacements serve the whole program, so allocations made inside the library code count
// too. Memory taken straight from malloc, or through the align_val_t forms of new, is not counted.
void* operator new(std::size_t n)
{
    return counted(n);
}
void* operator new[](std::size_t n)
{
    return counted(n);
}
void operator delete(void* p) noexcept
{
    uncounted(p);
}
void operator delete[](void* p) noexcept
{
    uncounted(p);
}
// The size passed in is ignored, as the header already holds it.
void operator delete(void* p, std::size_t) noexcept
{
    uncounted(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    uncounted(p);
}

namespace {

constexpr qint64 kFree = 700 * kUnitsPerMb;
constexpr int kTimedSets = 25;
constexpr int kRandomSets = 1000;

// Filled once by readCatalogueSizes, which must run before randomTitles: with an empty vector,
// size() - 1 there would wrap around.
std::vector<qint64> g_catalogueSizes; // every title's size in the synthetic catalogue

void readCatalogueSizes()
{
    QFile main(syntheticCatalogue() + QLatin1String(kMainFile));
    if (!main.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(main.fileName()));
        std::exit(1);
    }
    const QByteArray bytes = main.readAll();
    // The bound is on the end of the record, so an incomplete record at the end of the file is
    // left out.
    for (qsizetype at = 0; at + kSoftwareRecordSize <= bytes.size(); at += kSoftwareRecordSize)
        g_catalogueSizes.push_back(decodeSoftware(bytes.constData() + at).Size);
}

// Draws with replacement, so a title can occur more than once in a set. The generator is the
// caller's and moves on with each call, which makes successive sets differ.
std::vector<qint64> randomTitles(std::mt19937_64& rng, int count)
{
    std::uniform_int_distribution<size_t> pick(0, g_catalogueSizes.size() - 1);
    std::vector<qint64> sizes;
    for (int i = 0; i < count; ++i)
        sizes.push_back(g_catalogueSizes[pick(rng)]);
    return sizes;
}

// The deadline starts running when it is constructed, so each search needs a fresh one. A shared
// object would leave later searches less time, or none.
FillLimits commandLimits()
{
    FillLimits limits;
    limits.deadline = QDeadlineTimer(3000); // the command's own limit
    return limits;
}

// Best fill and greedy over kTimedSets sets of `count` titles, alternating
// which goes first; the time figure, its ratio to greedy and the memory.
void timeSets(int count, double limitMs)
{
    // Seeded by the count, so every run of the program times the same sets.
    std::mt19937_64 rng{quint64(count)};
    std::vector<double> bestMs, greedyMs, ratios;
    qint64 extraPeak = 0;
    int proven = 0;
    qint64 totalBest = 0, totalGreedy = 0;
    const QString name = QStringLiteral("best fill, %1 titles, 700 Mb").arg(count);
    // With no sets the code below still builds its figures; that is why the maximum and the two
    // means are guarded by a test of sets.
    const int sets = wanted(name) ? kTimedSets : 0;
    for (int s = 0; s < sets; ++s) {
        const std::vector<qint64> sizes = randomTitles(rng, count);
        FillResult best, greedy;
        // Taken after the titles are allocated, so they are not part of the extra memory.
        // Resetting the peak to this level makes it belong to this pair alone; it is read after
        // both fills, so it spans the two.
        const qint64 before = g_inUse;
        g_peak = before;
        const auto runBest = [&] { best = BestFill(sizes, kFree, commandLimits()); };
        const auto runGreedy = [&] { greedy = greedyFill(sizes, kFree); };
        Times b, g;
        // Even sets run greedy first, 13 of the 25, and odd sets best fill first, so neither
        // always gains from caches the other has warmed.
        if (s % 2 == 0) {
            g = measure(runGreedy);
            b = measure(runBest);
        } else {
            b = measure(runBest);
            g = measure(runGreedy);
        }
        extraPeak = std::max(extraPeak, g_peak - before);
        bestMs.push_back(b.cpu * 1e3);
        greedyMs.push_back(g.cpu * 1e3);
        // The greedy time is taken as at least one microsecond, which avoids dividing by zero when
        // the clock shows no progress: 0.05 s against 0 gives 50 000.
        ratios.push_back(b.cpu / std::max(g.cpu, 1e-6));
        proven += best.proven ? 1 : 0;
        totalBest += best.total;
        totalGreedy += greedy.total;
        // Also a check of correctness: a search result worse than the greedy one ends the program
        // with a failure, whatever the times were.
        if (best.total < greedy.total) {
            std::fprintf(stderr, "best fill below greedy\n");
            std::exit(1);
        }
    }
    Figure time;
    time.name = name;
    time.unit = QStringLiteral(" ms");
    time.limit = limitMs;
    // The ratio field carries the median in milliseconds here, to be held against a limit in the
    // same unit.
    time.ratio = median(bestMs);
    time.pairs = sets;
    // Each arg call fills the lowest marker left, so the calls must keep the order of the numbers.
    // Mean free space is the total room less the total filled, per set: two sets filled to 1399 Mb
    // together leave (1400 - 1399) / 2 = 0.5 Mb.
    time.detail =
        QStringLiteral("cpu; worst %1 ms; greedy %2 ms, median ratio to greedy %3; proven best %4 of %5 sets; "
                       "mean free left %6 Mb (greedy %7 Mb)")
            .arg(sets ? *std::max_element(bestMs.begin(), bestMs.end()) : 0, 0, 'f', 1)
            .arg(median(greedyMs), 0, 'f', 2)
            .arg(median(ratios), 0, 'f', 0)
            .arg(proven)
            .arg(sets)
            .arg(sets ? double(qint64(sets) * kFree - totalBest) / sets / kUnitsPerMb : 0, 0, 'f', 4)
            .arg(sets ? double(qint64(sets) * kFree - totalGreedy) / sets / kUnitsPerMb : 0, 0, 'f', 4);
    report(time);
    Figure memory;
    memory.name = name + QStringLiteral(", extra memory");
    memory.unit = QStringLiteral(" MiB");
    memory.limit = 64;
    // Bytes to MiB: 3 145 728 / 1 048 576 = 3.
    memory.ratio = double(extraPeak) / (1 << 20);
    memory.pairs = sets;
    memory.detail = QStringLiteral("peak heap above the input, over %1 sets").arg(sets);
    report(memory);
}

// Random sets of 5 to 60 catalogue titles that do not all fit in 700 Mb: the
// free space each method leaves.
void compareOnRandomSets()
{
    const QString name = QStringLiteral("free space left, %1 random sets (Mb)").arg(kRandomSets);
    if (!wanted(name))
        return;
    std::mt19937_64 rng(2024);
    std::uniform_int_distribution<int> count(5, 60);
    std::vector<double> bestLeft, greedyLeft, closer;
    int proven = 0;
    for (int s = 0; s < kRandomSets; ++s) {
        std::vector<qint64> sizes;
        // Both the count and the titles are drawn again until the sum exceeds the free space; a
        // set that fits whole would leave nothing to choose. The loop relies on the catalogue
        // having sizes large enough for 60 titles to pass 700 Mb.
        do
            sizes = randomTitles(rng, count(rng));
        while (std::accumulate(sizes.begin(), sizes.end(), qint64(0)) <= kFree);
        const FillResult best = BestFill(sizes, kFree, commandLimits());
        const FillResult greedy = greedyFill(sizes, kFree);
        if (best.total < greedy.total) {
            std::fprintf(stderr, "best fill below greedy\n");
            std::exit(1);
        }
        proven += best.proven ? 1 : 0;
        bestLeft.push_back(double(kFree - best.total) / kUnitsPerMb);
        greedyLeft.push_back(double(kFree - greedy.total) / kUnitsPerMb);
        closer.push_back(double(best.total - greedy.total) / kUnitsPerMb);
    }
    // Needs a non-empty vector, which kRandomSets ensures. For closer the largest value is the
    // greatest gain, hence "most" in the text.
    const auto worst = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
    Figure f;
    f.name = name;
    f.unit = QStringLiteral(" Mb");
    f.ratio = median(bestLeft);
    f.pairs = kRandomSets;
    f.detail = QStringLiteral("best fill median %1, worst %2; greedy median %3, worst %4; closer by median %5, "
                              "most %6; proven best %7 of %8")
                   .arg(median(bestLeft), 0, 'f', 4)
                   .arg(worst(bestLeft), 0, 'f', 4)
                   .arg(median(greedyLeft), 0, 'f', 4)
                   .arg(worst(greedyLeft), 0, 'f', 4)
                   .arg(median(closer), 0, 'f', 4)
                   .arg(worst(closer), 0, 'f', 4)
                   .arg(proven)
                   .arg(kRandomSets);
    report(f);
}

// The main window over 100 000 titles in one category.
struct Window {
    // Declared before the window it is handed to, so it is destroyed after it.
    SilentDialogs dialogs;
    std::unique_ptr<TfrmMain> main;
};

// Built on the first call, which the prepare step makes so that the cost falls outside the
// measurements. After the finish step has reset it, main is null.
Window& window()
{
    static Window w = [] {
        Window w;
        w.main = std::make_unique<TfrmMain>(
            oneCategoryCatalogue(100000), w.dialogs, [] { return QDate(2024, 1, 1); }, nullptr, '.');
        w.main->show();
        QCoreApplication::processEvents();
        return w;
    }();
    return w;
}

// Ctrl+B on `count` random rows of the software list until the CD's list has
// painted what was added, against the greedy fill of the same titles.
void timeInWindow(int count, double limitMs)
{
    const QString name = QStringLiteral("Best Fill in the window, %1 of 100 000 titles, to painted CD list").arg(count);
    if (!wanted(name))
        return;
    Window& w = window();
    CDSetWidget* cds = w.main->cdSet();
    auto* runner = cds->findChild<BestFillRunner*>();
    QAction* bestFill = w.main->action(QStringLiteral("actBestFill"));
    TitleListView* list = w.main->softwareList();
    const PaintCounter painted(paintedPart(w.main->findChild<QWidget*>(QStringLiteral("lvCD1"))));
    std::mt19937_64 rng(99);
    std::uniform_int_distribution<int> row(0, w.main->softwareModel()->rowCount() - 1);
    std::vector<qint64> sizes;
    // Each pair its own selection, on an empty CD.
    const auto prepare = [&] {
        // Takes back what the previous pair added, so that each search starts with the whole CD
        // free.
        while (cds->historyOf(0)->canUndo())
            cds->historyOf(0)->undo();
        QItemSelection selection;
        // Rows may repeat: 1 000 draws from 100 000 give about five repeats, so slightly fewer
        // different rows end up selected.
        for (int i = 0; i < count; ++i) {
            const QModelIndex at = w.main->softwareModel()->index(row(rng), 0);
            selection.select(at, at);
        }
        list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        sizes = fillCandidates(w.main->selectedSoftwareTitles(), {}, '.').sizes;
        // Lets the repaints caused by the undo and the new selection happen now, or one of them
        // could pass for the paint that work waits for.
        QCoreApplication::processEvents();
    };
    const auto work = [&] {
        // Read before the trigger, so that a paint arriving while the search is still being waited
        // for counts as well.
        const int before = painted.paints();
        bestFill->trigger();
        // Spinning, not sleeping: the processor time must hold the wait.
        while (runner->running())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        painted.waitForPaintAfter(before);
    };
    Figure f = pairedFigure(
        name, std::nullopt, 15, work, [&] { benchmark::DoNotOptimize(greedyFill(sizes, kFree)); }, prepare);
    f.detail = QStringLiteral("cpu %1 / %2 ms (greedy), wall ratio %3, %4 pairs; limit %5 ms on the processor time")
                   .arg(f.workMs, 0, 'f', 2)
                   .arg(f.floorMs, 0, 'f', 3)
                   .arg(f.wallRatio, 0, 'f', 1)
                   .arg(f.pairs)
                   .arg(limitMs);
    report(f);
    // The figure above is a ratio to greedy and has no limit of its own; this copy puts the
    // processor time in its place and sets the limit on that.
    Figure ms = f;
    ms.name = QStringLiteral("  the same in ms");
    ms.unit = QStringLiteral(" ms");
    ms.ratio = f.workMs;
    ms.limit = limitMs;
    report(ms);
    // Undoing happens only in prepare, so the titles of the last run are still on the CD here.
    if (cds->cd(0).rows.empty()) {
        std::fprintf(stderr, "nothing was added\n");
        std::exit(1);
    }
    failOnMessages(w.dialogs);
}

void registerRuns()
{
    // Both benchmarks of a count use the same seed and so the same titles, drawn outside the timed
    // loop.
    for (int count : {1000, 10000}) {
        benchmark::RegisterBenchmark(("BestFill/" + std::to_string(count)).c_str(), [count](benchmark::State& state) {
            std::mt19937_64 rng(7);
            const std::vector<qint64> sizes = randomTitles(rng, count);
            for (auto _ : state)
                benchmark::DoNotOptimize(BestFill(sizes, kFree, commandLimits()));
        });
        benchmark::RegisterBenchmark(("GreedyFill/" + std::to_string(count)).c_str(), [count](benchmark::State& state) {
            std::mt19937_64 rng(7);
            const std::vector<qint64> sizes = randomTitles(rng, count);
            for (auto _ : state)
                benchmark::DoNotOptimize(greedyFill(sizes, kFree));
        });
    }
}

} // namespace

int main(int argc, char** argv)
{
    Program program;
    // The sizes must be read before any run or table draws from them.
    program.prepare = [] {
        readCatalogueSizes();
        window();
    };
    program.registerRuns = registerRuns;
    program.table = [] {
        timeInWindow(1000, 150);
        timeSets(1000, 150);
        timeSets(10000, 2000);
        compareOnRandomSets();
    };
    // Destroys the window here instead of leaving it to the static's destruction, which comes only
    // after main has returned.
    program.finish = [] { window().main.reset(); };
    return benchMain(argc, argv, App::Gui, program);
}
