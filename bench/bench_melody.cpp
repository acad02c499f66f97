// Opening the Melodies window of an album of 10 000 melodies in a catalogue of
// 1 000 000 melodies, against its floor: a raw chunked read of the same
// Melody.scl. The figure with the limit runs from the View command (an album
// selected in the software list) until the new window's list is filled, the
// moment the command goes on to show the window; the show, the first paint
// and the core's read alone are shown beside it. Work and floor alternate run
// by run, and each figure is the median of the per-pair ratios, in processor
// time. The catalogue is made once by the catalogue maker's synthetic options
// (100 albums in one album category, 10 000 melodies each).
#include "benchsupport.h"
#include "core/text/scanthreads.h"

#include "core/albums/albums.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/fileerror.h"
#include "gui/common/dialogs.h"
#include "gui/common/titlelistview.h"
#include "gui/main/mainwindow.h"
#include "gui/windows/melodywindow.h"
#include "models/melodylistmodel.h"
#include "tools/maker/catalogmaker.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

using namespace lorvo;

namespace {

constexpr double kLimit = 1.5;
constexpr int kPairs = 21;

// 100 albums in one album category, 10 000 melodies each, 1 000 000 in all.
maker::SyntheticOptions catalogueOptions()
{
    maker::SyntheticOptions o;
    o.titles = 100;
    o.melodies = 1000000;
    o.categories = 1;
    o.albumCategories = 1;
    return o;
}

QString albumCatalogue()
{
    return bench::syntheticCatalogueNamed(QStringLiteral("lorvo-bench-albums"), catalogueOptions());
}

struct Setup {
    QString folder;
    QString melodyPath;
    bench::SilentDialogs dialogs;
    std::unique_ptr<TfrmMain> window;
    int listed = 0;
};

Setup& setup()
{
    static Setup s = [] {
        Setup s;
        s.folder = albumCatalogue();
        s.melodyPath = s.folder + QLatin1String(kMelodyFile);
        s.window = std::make_unique<TfrmMain>(
            s.folder, s.dialogs, [] { return QDate(2024, 1, 1); }, nullptr, '.');
        s.window->show();
        QCoreApplication::processEvents();
        // The first album of the album category, as a click would choose it.
        QAbstractItemView* list = s.window->softwareList();
        list->setCurrentIndex(list->model()->index(0, 0));
        return s;
    }();
    return s;
}

TfrmMelody* openWindow()
{
    return setup().window->findChild<TfrmMelody*>();
}

void closeWindows()
{
    for (TfrmMelody* w : setup().window->findChildren<TfrmMelody*>())
        delete w;
}

// The View button with an album selected in the software list: a window is
// made, its list filled from Melody.scl, and shown.
void viewCommand()
{
    setup().window->action(QStringLiteral("btnView"))->trigger();
}

// Notes the moment the View command, its new window filled, goes on to show
// it: showing begins by polishing the window.
class FilledProbe : public QObject {
public:
    std::clock_t at = 0;
    int rowsThen = -1;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish && at == 0) {
            if (auto* window = qobject_cast<TfrmMelody*>(watched)) {
                at = std::clock();
                rowsThen = window->melodyModel()->rowCount();
            }
        }
        return false;
    }
};

int g_unfilledAtShow = 0; // runs whose window was polished before its list was filled

// From the View command to the filled list (the figure with the limit).
double viewToFilledList()
{
    FilledProbe probe;
    qApp->installEventFilter(&probe);
    const std::clock_t start = std::clock();
    viewCommand();
    const std::clock_t end = std::clock();
    qApp->removeEventFilter(&probe);
    if (probe.rowsThen != setup().listed)
        ++g_unfilledAtShow;
    return double((probe.at != 0 ? probe.at : end) - start) / CLOCKS_PER_SEC;
}

double cpuSeconds(void (*fn)())
{
    const std::clock_t start = std::clock();
    fn();
    return double(std::clock() - start) / CLOCKS_PER_SEC;
}

// From the View command to the shown window, before its first paint.
double viewToShownWindow()
{
    return cpuSeconds(viewCommand);
}

// The same, with the window's first paint.
void viewAndPaint()
{
    viewCommand();
    QCoreApplication::processEvents();
}

double viewToPaintedWindow()
{
    return cpuSeconds(viewAndPaint);
}

// The core alone: the album's rows read from Melody.scl.
double coreFill()
{
    const Catalogue catalogue(setup().folder);
    std::vector<MelodyRow> rows;
    const std::clock_t start = std::clock();
    readAlbumMelodies(catalogue, 1, rows);
    const std::clock_t end = std::clock();
    benchmark::DoNotOptimize(rows.data());
    return double(end - start) / CLOCKS_PER_SEC;
}

double rawSeconds()
{
    const std::clock_t start = std::clock();
    bench::rawRead(setup().melodyPath);
    return double(std::clock() - start) / CLOCKS_PER_SEC;
}

// Bytes this process has read through system calls so far (Linux); -1 elsewhere.
qint64 bytesReadSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = io.readAll();
    const qsizetype at = text.indexOf("rchar:");
    return at < 0 ? -1 : text.mid(at + 6, text.indexOf('\n', at) - at - 6).trimmed().toLongLong();
}

void BM_RawMelody(benchmark::State& state)
{
    qint64 bytes = 0;
    for (auto _ : state)
        bytes += bench::rawRead(setup().melodyPath);
    state.SetBytesProcessed(bytes);
}

void BM_Open(benchmark::State& state, void (*work)())
{
    for (auto _ : state) {
        work();
        state.PauseTiming();
        closeWindows();
        state.ResumeTiming();
    }
}

void printSummary()
{
    Setup& s = setup();
    // One pass: what one open reads, against the file's size.
    closeWindows();
    const qint64 before = bytesReadSoFar();
    viewCommand();
    const qint64 after = bytesReadSoFar();
    const TfrmMelody* w = openWindow();
    s.listed = w ? w->melodyModel()->rowCount() : 0;
    closeWindows();
    const double passes =
        before < 0 || after < 0 ? -1 : double(after - before) / double(QFileInfo(s.melodyPath).size());

    std::printf("\nMelodies window of one album against a raw chunked read of Melody.scl (processor time, median of "
                "%d alternating pairs' ratios)\n%s: %lld bytes; %d melodies listed; %.3f passes over the file "
                "(bytes read / file size)\n",
                kPairs, qPrintable(s.melodyPath), qlonglong(QFileInfo(s.melodyPath).size()), s.listed, passes);
    const struct {
        const char* name;
        double (*measure)();
        double limit; // 0: shown for information
    } works[] = {{"View (album melodies) to filled list", viewToFilledList, kLimit},
                 {"  ... to the shown window", viewToShownWindow, 0},
                 {"  ... to the painted window", viewToPaintedWindow, 0},
                 {"  core: the album's rows from the file", coreFill, 0}};
    for (const auto& work : works) {
        if (!bench::wanted(QString::fromLatin1(work.name)))
            continue;
        std::vector<double> workTimes, rawTimes, ratios;
        for (int i = 0; i < kPairs; ++i) {
            const double raw = rawSeconds();
            const double t = work.measure();
            closeWindows();
            rawTimes.push_back(raw);
            workTimes.push_back(t);
            if (raw > 0)
                ratios.push_back(t / raw);
        }
        bench::Figure f;
        f.name = QString::fromLatin1(work.name);
        f.ratio = ratios.empty() ? 0 : bench::median(ratios);
        f.workMs = bench::median(workTimes) * 1e3;
        f.floorMs = bench::median(rawTimes) * 1e3;
        f.pairs = kPairs;
        if (work.limit > 0)
            f.limit = work.limit;
        f.detail = QStringLiteral("cpu %1 / %2 ms, %3 melodies, %4 passes over Melody.scl")
                       .arg(f.workMs, 0, 'f', 2)
                       .arg(f.floorMs, 0, 'f', 2)
                       .arg(s.listed)
                       .arg(passes, 0, 'f', 3);
        bench::report(f);
    }
    // The wait with the pass shared by 1, 2 or all threads, on wall time.
    for (int threads : bench::threadCounts()) {
        setScanThreads(threads);
        bench::report(bench::onWall(bench::pairedFigure(
            QStringLiteral("View (album melodies) to painted window, wall, %1").arg(bench::threadsText(threads)),
            std::nullopt, kPairs, viewAndPaint, [] { bench::rawRead(setup().melodyPath); }, closeWindows)));
    }
    closeWindows();
    setScanThreads(1);
    std::fprintf(stderr, "%d message boxes; %d runs whose list was not filled when the window was shown\n",
                 s.dialogs.messages, g_unfilledAtShow);
    if (s.dialogs.messages > 0)
        std::exit(1);
}

} // namespace

int main(int argc, char** argv)
{
    return bench::benchMain(
        argc, argv, bench::App::Gui,
        {[] {
             // the catalogue and the main window exist before anything is timed
             setup();
         },
         [] {
             benchmark::RegisterBenchmark("raw read Melody.scl", BM_RawMelody)->Unit(benchmark::kMillisecond);
             benchmark::RegisterBenchmark("View to shown window", BM_Open, &viewCommand)->Unit(benchmark::kMillisecond);
             benchmark::RegisterBenchmark("View to painted window", BM_Open, &viewAndPaint)
                 ->Unit(benchmark::kMillisecond);
         },
         [] {
             // The figures kept from before passes were shared: one thread's processor time.
             setScanThreads(1);
             printSummary();
             setScanThreads(0);
         },
         [] {
             closeWindows();
             setup().window.reset();
         }});
}
