// Catalogue reading against its floor: each measurement is reported as the
// median of per-pair ratios to a raw 64 KiB chunked read of the same file, work
// and floor alternating. The keystroke figures here are the core's scan alone;
// bench_mainlist times the whole keystroke up to the repainted list.
#include "benchsupport.h"
#include "core/text/scanthreads.h"

#include "core/catalogue/catalogue.h"

#include <QHash>
#include <QSet>
#include <cstdio>
#include <limits>
#include <optional>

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
    double limit; // at most this many times the raw read; 0: shown for information
    QString (*file)();
    void (*run)();
};

SoftwareRows& rowsBuffer()
{
    static SoftwareRows rows;
    return rows;
}

void keystroke(bool fromStart)
{
    auto& rows = rowsBuffer();
    rows.clear();
    setup().catalogue.filterSoftware(setup().bigCategory, setup().filter, fromStart, rows);
    benchmark::DoNotOptimize(rows.size());
}

const Work kWorks[] = {
    {"core scan of a keystroke, match from start", 1.5, [] { return setup().mainPath; }, [] { keystroke(true); }},
    {"core scan of a keystroke, match anywhere", 1.5, [] { return setup().mainPath; }, [] { keystroke(false); }},
    {"lookup miss in Main.scl", 1.2, [] { return setup().mainPath; },
     [] { benchmark::DoNotOptimize(setup().catalogue.FindSoftware(setup().missCode)); }},
    // The Find window's album lookup: the title and CD name of the albums of
    // its hits. Opening a saved CD asks only which codes exist.
    {"titles of 10 000 codes from Main.scl (Find's albums)", 0, [] { return setup().mainPath; },
     [] {
         qsizetype bytes = 0;
         setup().catalogue.FindTitlesBatch(setup().mainCodes, [&](qint32, QByteArray&& title, QByteArray&& cdName) {
             bytes += title.size() + cdName.size();
         });
         benchmark::DoNotOptimize(bytes);
     }},
    {"batch lookup of 10 000 codes in Main.scl (Open)", 1.5, [] { return setup().mainPath; },
     [] { benchmark::DoNotOptimize(setup().catalogue.ExistingSoftware(setup().mainCodes)); }},
    {"batch lookup of 10 000 codes in Melody.scl (Open)", 1.5, [] { return setup().melodyPath; },
     [] { benchmark::DoNotOptimize(setup().catalogue.ExistingMelodies(setup().melodyCodes)); }},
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
    for (auto _ : state)
        work->run();
}

void printTable()
{
    const Setup& s = setup();
    // The figures kept from before passes were shared: one thread's processor time.
    setScanThreads(1);
    std::fprintf(stderr, "synthetic catalogue %s; keystroke category %d (%lld titles), filter \"%s\"\n",
                 qPrintable(s.folder), s.bigCategory, static_cast<long long>(s.bigCategoryTitles),
                 s.filter.constData());
    for (const Work& w : kWorks) {
        const QString path = w.file();
        bench::report(bench::pairedFigure(QString::fromLatin1(w.name),
                                          w.limit > 0 ? std::optional<double>(w.limit) : std::nullopt, 21, w.run,
                                          [&] { bench::rawRead(path); }));
    }
    setScanThreads(0);
}

} // namespace

int main(int argc, char** argv)
{
    return bench::benchMain(
        argc, argv, bench::App::None,
        {[] {
             // The synthetic catalogue is written before anything is timed.
             setup();
         },
         [] {
             benchmark::RegisterBenchmark("raw read Main.scl", BM_Raw, false)->Unit(benchmark::kMillisecond);
             benchmark::RegisterBenchmark("raw read Melody.scl", BM_Raw, true)->Unit(benchmark::kMillisecond);
             for (const Work& w : kWorks)
                 benchmark::RegisterBenchmark(w.name, BM_Work, &w)->Unit(benchmark::kMillisecond);
         },
         [] { printTable(); }});
}
