// Opening a saved-CD file of 2 000 titles (read, parse, catalogue check, apply)
// against its floor: one raw 64 KiB chunked read of Main.scl and of Melody.scl,
// taken in the same run. The catalogue check reads each file once for all ids.
#include "benchsupport.h"

#include "core/catalogue/catalogue.h"
#include "core/savedcd/savedcdreader.h"
#include "core/savedcd/savedcdwriter.h"
#include "core/text/numbers.h"

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace lorvo;

namespace {

constexpr int kSoftwareRows = 1500;
constexpr int kMelodyRows = 500;
constexpr double kLimit = 2.0;

struct Setup {
    QString folder;
    Catalogue catalogue;
    QString mainPath;
    QString melodyPath;
    QTemporaryDir dir;
    QString file;
};

// Every n-th record of a file, so that the ids lie spread over all of it.
template <typename Decode>
void pickSpread(const QString& path, int recordSize, int wanted, std::vector<CDRow>& rows, Decode decode)
{
    qint64 count = 0;
    forEachRecord(path, recordSize, [&](const char*) { return ++count, true; });
    const qint64 step = std::max<qint64>(1, count / wanted);
    qint64 index = 0;
    int taken = 0;
    forEachRecord(path, recordSize, [&](const char* r) {
        if (index++ % step == 0 && taken < wanted) {
            rows.push_back(decode(r));
            ++taken;
        }
        return taken < wanted;
    });
}

Setup& setup()
{
    static Setup s = [] {
        Setup s;
        s.folder = bench::syntheticCatalogue();
        s.catalogue = Catalogue(s.folder);
        s.mainPath = s.catalogue.filePath(kMainFile);
        s.melodyPath = s.catalogue.filePath(kMelodyFile);

        DesignedCD cd;
        cd.cdLabel = "BENCH";
        cd.cdCapacity = 650;
        pickSpread(s.mainPath, kSoftwareRecordSize, kSoftwareRows, cd.rows, [](const char* r) {
            const TSoftwareRecord rec = decodeSoftware(r);
            return CDRow{rec.Title, sizeText(rec.Size, '.'), rec.CDName, "S" + QByteArray::number(rec.Code)};
        });
        pickSpread(s.melodyPath, kMelodyRecordSize, kMelodyRows, cd.rows, [](const char* r) {
            const TMelodyRecord rec = decodeMelody(r);
            return CDRow{rec.Title, sizeText(rec.Size, '.'), "ALBUM", "M" + QByteArray::number(rec.Code)};
        });
        // Twenty directories under the root, the titles dealt out among them.
        cd.tree.ResetTree(cd.cdLabel);
        std::vector<CDNode*> dirs;
        for (int i = 0; i < 20; ++i)
            dirs.push_back(cd.tree.addChild(cd.tree.root(), "Dir " + QByteArray::number(i),
                                            "D" + QByteArray::number(cd.tree.nextDirectoryNumber())));
        for (std::size_t i = 0; i < cd.rows.size(); ++i)
            cd.tree.addChild(dirs[i % dirs.size()], cd.rows[i].title, cd.rows[i].id);

        s.file = s.dir.filePath("bench.lrv");
        const SaveResult saved = saveCD(cd, "Bench Client", s.file, QDate(2004, 3, 5), '.');
        if (!saved.ok()) {
            std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(s.file), qPrintable(saved.detail));
            std::exit(1);
        }
        DesignedCD check;
        const OpenResult opened = openSavedCD(check, s.file, s.catalogue, '.');
        if (!opened.ok() || check.rows.size() != std::size_t(kSoftwareRows + kMelodyRows)) {
            std::fprintf(stderr, "the bench file does not load whole: %s\n", qPrintable(opened.error));
            std::exit(1);
        }
        return s;
    }();
    return s;
}

void openFile()
{
    DesignedCD cd;
    cd.comparison = Comparison::Title;
    const OpenResult result = openSavedCD(cd, setup().file, setup().catalogue, '.');
    benchmark::DoNotOptimize(result.status);
    benchmark::DoNotOptimize(cd.rows.data());
}

void rawFloor()
{
    bench::rawRead(setup().mainPath);
    bench::rawRead(setup().melodyPath);
}

void BM_Raw(benchmark::State& state)
{
    for (auto _ : state)
        rawFloor();
}

void BM_Open(benchmark::State& state)
{
    const double floor = bench::medianSeconds(5, rawFloor);
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        openFile();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["x_raw"] = total / double(state.iterations()) / floor;
    state.counters["limit"] = kLimit;
}

// Work and floor alternate, so that both see the same machine load.
void printSummary()
{
    std::vector<double> work, raw;
    for (int i = 0; i < 11; ++i) {
        raw.push_back(bench::medianSeconds(1, rawFloor));
        work.push_back(bench::medianSeconds(1, openFile));
    }
    const auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    const double workS = median(work), rawS = median(raw);
    const double ratio = workS / rawS;
    std::printf("\nOpening a saved CD of %d titles (%d software, %d melodies) against a raw read of Main.scl and "
                "Melody.scl (median of 11 alternating runs)\n",
                kSoftwareRows + kMelodyRows, kSoftwareRows, kMelodyRows);
    std::printf("%-24s %10s %10s %8s %6s\n", "work", "work ms", "raw ms", "ratio", "limit");
    std::printf("%-24s %10.2f %10.2f %8.2f %6.1f%s\n", "open 2 000 titles", workS * 1e3, rawS * 1e3, ratio, kLimit,
                ratio <= kLimit ? "" : "  OVER");
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    setup(); // catalogue and saved file exist before anything is timed
    benchmark::RegisterBenchmark("raw read Main.scl + Melody.scl", BM_Raw)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("open saved CD of 2 000 titles", BM_Open)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    printSummary();
    benchmark::Shutdown();
    return 0;
}
