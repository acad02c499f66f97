// Catalogue reading against its floor: each measurement is reported as a ratio
// to a raw 64 KiB chunked read of the same file, taken in the same run.
#include "benchsupport.h"

#include "core/catalogue/catalogue.h"

#include <QHash>
#include <QSet>
#include <cstdio>
#include <ctime>
#include <limits>

using namespace lorvo;

namespace {

struct Setup {
    QString folder;
    Catalogue catalogue;
    QString mainPath;
    QString melodyPath;
    qint32 bigCategory = 0;
    qsizetype bigCategoryTitles = 0;
    QByteArray filter;
    qint32 missCode = 0;
    QList<qint32> mainCodes;
    QList<qint32> melodyCodes;
};

// 10 000 keys spread over the whole file in file order; ten of them are
// absent, so the pass cannot stop early and reads the file to its end.
QList<qint32> spreadKeys(const std::vector<qint32>& codes, const QSet<qint32>& present)
{
    QList<qint32> keys;
    const size_t wanted = 10000;
    for (size_t i = 0; i < wanted - 10; ++i)
        keys.append(codes[i * codes.size() / (wanted - 10)]);
    qint32 absent = std::numeric_limits<qint32>::min();
    while (keys.size() < qsizetype(wanted)) {
        if (!present.contains(absent))
            keys.append(absent);
        ++absent;
    }
    return keys;
}

const Setup& setup()
{
    static const Setup s = [] {
        Setup s;
        s.folder = bench::syntheticCatalogue();
        s.catalogue = Catalogue(s.folder);
        s.mainPath = s.catalogue.filePath(kMainFile);
        s.melodyPath = s.catalogue.filePath(kMelodyFile);

        std::vector<qint32> mainCodes;
        QSet<qint32> mainPresent;
        QHash<qint32, qsizetype> perCategory;
        QHash<qint32, QByteArray> firstTitle;
        forEachRecord(s.mainPath, kSoftwareRecordSize, [&](const char* r) {
            const qint32 code = readI32(r + sw::Code);
            const qint32 category = readI32(r + sw::CategoryId);
            mainCodes.push_back(code);
            mainPresent.insert(code);
            ++perCategory[category];
            const QByteArrayView title = slotText(r + sw::Title, sw::TitleSlot);
            if (!firstTitle.contains(category) && title.size() >= 2)
                firstTitle.insert(category, title.first(2).toByteArray());
            return true;
        });
        for (auto it = perCategory.cbegin(); it != perCategory.cend(); ++it) {
            if (it.value() > s.bigCategoryTitles) {
                s.bigCategory = it.key();
                s.bigCategoryTitles = it.value();
            }
        }
        s.filter = firstTitle.value(s.bigCategory);
        s.missCode = std::numeric_limits<qint32>::min();
        while (mainPresent.contains(s.missCode))
            ++s.missCode;
        s.mainCodes = spreadKeys(mainCodes, mainPresent);

        std::vector<qint32> melodyCodes;
        QSet<qint32> melodyPresent;
        forEachRecord(s.melodyPath, kMelodyRecordSize, [&](const char* r) {
            melodyCodes.push_back(readI32(r));
            melodyPresent.insert(readI32(r));
            return true;
        });
        s.melodyCodes = spreadKeys(melodyCodes, melodyPresent);
        return s;
    }();
    return s;
}

struct Work {
    const char* name;
    double limit; // at most this many times the raw read
    QString (*file)();
    void (*run)();
};

std::vector<SoftwareRow>& rowsBuffer()
{
    static std::vector<SoftwareRow> rows;
    return rows;
}

void keystroke(bool fromStart)
{
    auto& rows = rowsBuffer();
    rows.clear();
    setup().catalogue.filterSoftware(setup().bigCategory, setup().filter, fromStart, rows);
    benchmark::DoNotOptimize(rows.data());
}

const Work kWorks[] = {
    {"keystroke, match from start", 1.5, [] { return setup().mainPath; }, [] { keystroke(true); }},
    {"keystroke, match anywhere", 1.5, [] { return setup().mainPath; }, [] { keystroke(false); }},
    {"lookup miss in Main.scl", 1.2, [] { return setup().mainPath; },
     [] { benchmark::DoNotOptimize(setup().catalogue.FindSoftware(setup().missCode)); }},
    {"batch of 10 000 in Main.scl", 1.5, [] { return setup().mainPath; },
     [] { benchmark::DoNotOptimize(setup().catalogue.FindSoftwareBatch(setup().mainCodes)); }},
    {"batch of 10 000 in Melody.scl", 1.5, [] { return setup().melodyPath; },
     [] { benchmark::DoNotOptimize(setup().catalogue.FindMelodyBatch(setup().melodyCodes)); }},
};

void BM_Raw(benchmark::State& state, bool melody)
{
    const QString path = melody ? setup().melodyPath : setup().mainPath;
    qint64 bytes = 0;
    for (auto _ : state)
        bytes += bench::rawRead(path);
    state.SetBytesProcessed(bytes);
}

void BM_Work(benchmark::State& state, const Work* work)
{
    const QString path = work->file();
    const double floor = bench::medianCpuSeconds(7, [&] { bench::rawRead(path); });
    double total = 0;
    for (auto _ : state) {
        const std::clock_t start = std::clock();
        work->run();
        total += double(std::clock() - start) / CLOCKS_PER_SEC;
    }
    state.counters["x_raw"] = total / double(state.iterations()) / floor;
    state.counters["limit"] = work->limit;
}

// Work and floor alternate, so that both see the same machine load.
void printSummary()
{
    const Setup& s = setup();
    std::printf("\nCatalogue reading against a raw chunked read of the same file (processor time, median of 21 "
                "alternating runs)\n");
    std::printf("synthetic catalogue %s; keystroke category %d (%lld titles), filter \"%s\"\n", qPrintable(s.folder),
                s.bigCategory, static_cast<long long>(s.bigCategoryTitles), s.filter.constData());
    std::printf("%-32s %10s %10s %8s %6s\n", "work", "work ms", "raw ms", "ratio", "limit");
    bool allWithin = true;
    for (const Work& w : kWorks) {
        const QString path = w.file();
        std::vector<double> work, raw;
        for (int i = 0; i < 21; ++i) {
            raw.push_back(bench::medianCpuSeconds(1, [&] { bench::rawRead(path); }));
            work.push_back(bench::medianCpuSeconds(1, w.run));
        }
        auto median = [](std::vector<double> v) {
            std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
            return v[v.size() / 2];
        };
        const double workS = median(work), rawS = median(raw);
        const double ratio = workS / rawS;
        allWithin = allWithin && ratio <= w.limit;
        std::printf("%-32s %10.2f %10.2f %8.2f %6.1f%s\n", w.name, workS * 1e3, rawS * 1e3, ratio, w.limit,
                    ratio <= w.limit ? "" : "  OVER");
    }
    std::printf("%s\n", allWithin ? "all within their limits" : "some over their limits");
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    setup(); // write the synthetic catalogue before anything is timed
    benchmark::RegisterBenchmark("raw read Main.scl", BM_Raw, false)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("raw read Melody.scl", BM_Raw, true)->Unit(benchmark::kMillisecond);
    for (const Work& w : kWorks)
        benchmark::RegisterBenchmark(w.name, BM_Work, &w)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    printSummary();
    benchmark::Shutdown();
    return 0;
}
