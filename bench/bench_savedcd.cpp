// Opening a saved-CD file of 2 000 titles against its floor: one raw 64 KiB
// chunked read of Main.scl and of Melody.scl, alternating with the work. The
// figure is the Open command of the real main window on the offscreen
// platform, from the command until the CD list has painted; the core's reading
// alone (read, parse, catalogue check) stands beside it. The catalogue check
// reads each file once for all ids.
#include "benchsupport.h"
#include "core/text/scanthreads.h"

#include "core/catalogue/catalogue.h"
#include "core/savedcd/savedcdreader.h"
#include "core/savedcd/savedcdwriter.h"
#include "core/text/numbers.h"
#include "gui/cds/cdjournal.h"
#include "gui/main/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QWidget>

#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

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
            return CDRow{rec.Title, sizeText(rec.Size, '.'), rec.CDName, TitleId::software(rec.Code).text()};
        });
        pickSpread(s.melodyPath, kMelodyRecordSize, kMelodyRows, cd.rows, [](const char* r) {
            const TMelodyRecord rec = decodeMelody(r);
            return CDRow{rec.Title, sizeText(rec.Size, '.'), "ALBUM", TitleId::melody(rec.Code).text()};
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

// The main window whose Open command loads the file into the first designed
// CD; the CD list is found by its name only.
struct OpenWindow {
    OpenWindow()
    {
        dialogs.openAnswer = setup().file;
        window = std::make_unique<TfrmMain>(
            setup().folder, dialogs, [] { return QDate(2024, 1, 1); }, nullptr, '.');
        open = window->action(QStringLiteral("btnOpen"));
        QWidget* list = window->findChild<QWidget*>(QStringLiteral("lvCD1"));
        if (!open || !list) {
            std::fprintf(stderr, "no btnOpen or lvCD1\n");
            std::exit(1);
        }
        painted = std::make_unique<bench::PaintCounter>(list);
        bench::actAndWaitForPaint(*painted, [&] { window->show(); });
    }
    void run() const
    {
        bench::actAndWaitForPaint(*painted, [&] { open->trigger(); });
    }

    bench::SilentDialogs dialogs;
    std::unique_ptr<TfrmMain> window;
    QAction* open = nullptr;
    std::unique_ptr<bench::PaintCounter> painted;
};

// Made on first use, destroyed before the application object.
std::unique_ptr<OpenWindow> g_openWindow;

OpenWindow& openWindow()
{
    if (!g_openWindow)
        g_openWindow = std::make_unique<OpenWindow>();
    return *g_openWindow;
}

void BM_OpenCommand(benchmark::State& state)
{
    for (auto _ : state)
        openWindow().run();
}

void BM_OpenCore(benchmark::State& state)
{
    for (auto _ : state)
        openFile();
}

constexpr double kThreadedLimit = 1.0;

void printTable()
{
    OpenWindow& w = openWindow();
    w.run(); // the first load fills the views; every later one replaces the same rows
    // The figures kept from before passes were shared: one thread's processor time.
    setScanThreads(1);
    bench::report(bench::pairedFigure(
        QStringLiteral("Open 2 000-title CD to painted CD list"), kLimit, 11, [&] { w.run(); }, rawFloor));
    bench::report(bench::pairedFigure(QStringLiteral("open 2 000-title CD, core reading only"), std::nullopt, 11,
                                      openFile, rawFloor));
    // The wait with the lookups shared by 1, 2 or all threads, on wall time.
    const std::vector<int> counts = bench::threadCounts();
    for (int threads : counts) {
        setScanThreads(threads);
        bench::report(bench::onWall(bench::pairedFigure(
            QStringLiteral("Open 2 000-title CD to painted CD list, wall, %1").arg(bench::threadsText(threads)),
            threads == counts.back() ? std::optional(kThreadedLimit) : std::nullopt, 11, [&] { w.run(); }, rawFloor)));
    }
    setScanThreads(0);

    // The journal of the three CDs, CD 1 holding the 2 000 titles: what the
    // window's thread does per write (the CDs' state as text), and the whole
    // write, against a plain write of the same bytes.
    CDJournal journal(*w.window->cdSet(), QDir::temp().filePath(QStringLiteral("lorvo-bench-journals")));
    const QString path = QDir::temp().filePath(QStringLiteral("lorvo-bench-journal"));
    const QByteArray bytes = journalBytes(journal.snapshot());
    const auto plainWrite = [&] {
        QFile file(path + QStringLiteral(".plain"));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "plain write failed\n");
            std::exit(1);
        }
    };
    bench::report(bench::pairedFigure(
        QStringLiteral("journal of a 2 000-title CD, window's share (state to text)"), std::nullopt, 21,
        [&] { benchmark::DoNotOptimize(journalBytes(journal.snapshot())); }, plainWrite));
    bench::report(bench::pairedFigure(
        QStringLiteral("journal of a 2 000-title CD, whole write (atomic replace)"), std::nullopt, 21,
        [&] {
            if (writeJournal(path, journalBytes(journal.snapshot()))) {
                std::fprintf(stderr, "journal write failed\n");
                std::exit(1);
            }
        },
        plainWrite));
    QFile::remove(path);
    QFile::remove(path + QStringLiteral(".plain"));
    bench::failOnMessages(w.dialogs);
}

} // namespace

int main(int argc, char** argv)
{
    return bench::benchMain(
        argc, argv, bench::App::Gui,
        {[] {
             // the catalogue and the saved file exist before anything is timed
             setup();
         },
         [] {
             benchmark::RegisterBenchmark("raw read Main.scl + Melody.scl", BM_Raw)->Unit(benchmark::kMillisecond);
             benchmark::RegisterBenchmark("Open command to painted CD list", BM_OpenCommand)
                 ->Unit(benchmark::kMillisecond);
             benchmark::RegisterBenchmark("open saved CD, core only", BM_OpenCore)->Unit(benchmark::kMillisecond);
         },
         [] { printTable(); }, [] { g_openWindow.reset(); }});
}
