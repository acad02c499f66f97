// The Find window's melody search against its floor: a search that lists
// about 100 000 of the synthetic catalogue's 1 000 000 melodies, from
// Enter in the title box to the filled results list painted once, as a ratio
// to a raw chunked read of Melody.scl and Main.scl (the two files the search
// reads once each).
#include "benchsupport.h"

#include "core/catalogue/catalogue.h"
#include "core/search/titlesearch.h"
#include "core/text/scanthreads.h"
#include "gui/common/dialogs.h"
#include "gui/common/titlelistview.h"
#include "gui/windows/findwindow.h"
#include "models/findresultsmodel.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace lorvo;

namespace {

constexpr double kLimit = 2.0;
constexpr int kPairs = 21;
// Melody titles are one to four words drawn evenly from a list of 120; this
// text occurs in about a tenth of them.
const char* const kQuery = "mo";
constexpr bool kFromStart = false;

// A shown Find window set to search the melodies for the query, and the
// paints of its results list.
struct FindWindow {
    std::unique_ptr<TfrmFind> window;
    std::unique_ptr<bench::PaintCounter> painted;
    TfrmFind* operator->() const { return window.get(); }
};

FindWindow openWindow(const QString& folder, Dialogs& dialogs, bool fromStart = kFromStart)
{
    FindWindow f;
    f.window = std::make_unique<TfrmFind>(Catalogue(folder), dialogs, '.', [](const std::vector<CDRow>&) {});
    TfrmFind& w = *f.window;
    w.resize(700, 500);
    w.show();
    w.findChild<QRadioButton*>(QStringLiteral("rgTypeMelody"))->setChecked(true);
    w.findChild<QLineEdit*>(QStringLiteral("efTitle"))->setText(QString::fromLatin1(kQuery));
    if (fromStart)
        w.findChild<QAction*>(QStringLiteral("btnMatch"))->setChecked(true);
    QCoreApplication::processEvents();
    f.painted = std::make_unique<bench::PaintCounter>(w.resultsList());
    return f;
}

struct Setup {
    QString folder;
    QString melodyPath;
    QString mainPath;
    bench::SilentDialogs dialogs;
    FindWindow window;
};

Setup& setup()
{
    static Setup s = [] {
        Setup s;
        s.folder = bench::syntheticCatalogue();
        const Catalogue catalogue(s.folder);
        s.melodyPath = catalogue.filePath(kMelodyFile);
        s.mainPath = catalogue.filePath(kMainFile);
        s.window = openWindow(s.folder, s.dialogs);
        return s;
    }();
    return s;
}

void rawReadBoth()
{
    bench::rawRead(setup().melodyPath);
    bench::rawRead(setup().mainPath);
}

// What the user waits for after pressing Enter in the title box: the search,
// the list filled in its order and painted once.
void findAndPaint(const FindWindow& w)
{
    QLineEdit* const title = w->findChild<QLineEdit*>(QStringLiteral("efTitle"));
    bench::actAndWaitForPaint(*w.painted, [&] { QTest::keyClick(title, Qt::Key_Return); });
}

void findAgain()
{
    findAndPaint(setup().window);
}

// The first search of a new window, whose lists have no memory yet (the
// window is opened before the clock starts and closed after it stops).
FindWindow g_newWindow;
void openNewWindow()
{
    g_newWindow = openWindow(setup().folder, setup().dialogs);
}
void findInNewWindow()
{
    findAndPaint(g_newWindow);
}
void closeNewWindow()
{
    g_newWindow = {};
}

// The same work without any widget: both file passes and the ordering, with
// the working memory kept from one search to the next as the window keeps it.
void coreOnly()
{
    static FoundTitles found;
    static ListSorter sorter;
    static std::vector<int> order;
    found.clear();
    searchMelodies(Catalogue(setup().folder), TitleQuery(kQuery, kFromStart), found);
    orderResults(sorter, found, ResultComparison::None, order);
    benchmark::DoNotOptimize(order.data());
}

void BM_RawBoth(benchmark::State& state)
{
    for (auto _ : state)
        rawReadBoth();
}

void BM_Work(benchmark::State& state, void (*work)())
{
    for (auto _ : state)
        work();
    state.counters["rows"] = setup().window->resultsModel()->rowCount();
}

void printTable()
{
    Setup& s = setup();
    findAgain();
    const QString query =
        QStringLiteral("\"%1\" (%2), %3 melodies listed")
            .arg(QLatin1String(kQuery), kFromStart ? QStringLiteral("from the start") : QStringLiteral("anywhere"))
            .arg(s.window->resultsModel()->rowCount());
    const struct {
        QString name;
        std::function<void()> run;
        std::optional<double> limit;
        std::function<void()> prepare;
    } works[] = {
        {QStringLiteral("Find melodies to filled, painted list"), findAgain, kLimit, {}},
        {QStringLiteral("  the same, first search of a new window"), findInNewWindow, std::nullopt,
         [] {
             closeNewWindow();
             openNewWindow();
         }},
        {QStringLiteral("  core only (two passes, order)"), coreOnly, std::nullopt, {}},
    };
    for (const auto& w : works) {
        bench::Figure f = bench::pairedFigure(w.name, w.limit, kPairs, w.run, rawReadBoth, w.prepare);
        if (f.pairs > 0)
            f.detail =
                QStringLiteral("cpu %1 / %2 ms, %3").arg(f.workMs, 0, 'f', 2).arg(f.floorMs, 0, 'f', 2).arg(query);
        bench::report(f);
    }
    closeNewWindow();
    bench::failOnMessages(s.dialogs);
}

// The same wait with the passes shared by 1, 2 or all threads, on wall time
// against the raw reads on one thread: the window's default (anywhere) and
// from the start; and once over ten million melodies.
constexpr double kThreadedLimit = 1.2;
constexpr int kThreadedPairs = 15;

// A wall figure with the number of melodies the window listed.
void reportListed(bench::Figure f, const FindWindow& window)
{
    if (f.pairs > 0)
        f.detail = QStringLiteral("wall %1 / %2 ms, %3 melodies listed")
                       .arg(f.workWallMs, 0, 'f', 1)
                       .arg(f.floorWallMs, 0, 'f', 1)
                       .arg(window->resultsModel()->rowCount());
    bench::report(f);
}

void printThreadedTable()
{
    Setup& s = setup();
    const std::vector<int> counts = bench::threadCounts();
    for (const bool fromStart : {false, true}) {
        const auto window = openWindow(s.folder, s.dialogs, fromStart);
        const QString how = fromStart ? QStringLiteral("from the start") : QStringLiteral("anywhere");
        for (int threads : counts) {
            setScanThreads(threads);
            const bench::Figure f = bench::onWall(bench::pairedFigure(
                QStringLiteral("Find melodies to painted list, %1, wall, %2").arg(how, bench::threadsText(threads)),
                threads == counts.back() ? std::optional(kThreadedLimit) : std::nullopt, kThreadedPairs,
                [&] { findAndPaint(window); }, rawReadBoth));
            reportListed(f, window);
        }
    }
    const QString tenMillion = QStringLiteral("Find melodies to painted list, 10 000 000 melodies, anywhere, wall, %1")
                                   .arg(bench::threadsText(counts.back()));
    if (bench::wanted(tenMillion)) {
        maker::SyntheticOptions o;
        o.melodies = 10000000;
        const QString folder = bench::syntheticCatalogueNamed(QStringLiteral("lorvo-bench-10m-melodies"), o);
        const Catalogue catalogue(folder);
        const auto window = openWindow(folder, s.dialogs, false);
        setScanThreads(counts.back());
        const bench::Figure f = bench::onWall(bench::pairedFigure(
            tenMillion, std::nullopt, 5, [&] { findAndPaint(window); },
            [&] {
                bench::rawRead(catalogue.filePath(kMelodyFile));
                bench::rawRead(catalogue.filePath(kMainFile));
            }));
        reportListed(f, window);
    }
    setScanThreads(0);
    bench::failOnMessages(s.dialogs);
}

} // namespace

int main(int argc, char** argv)
{
    return bench::benchMain(
        argc, argv, bench::App::Gui,
        {[] {
             // the catalogue and the window exist before anything is timed
             setup();
         },
         [] {
             benchmark::RegisterBenchmark("raw read Melody.scl + Main.scl", BM_RawBoth)->Unit(benchmark::kMillisecond);
             benchmark::RegisterBenchmark("find melodies to painted list", BM_Work, &findAgain)
                 ->Unit(benchmark::kMillisecond);
             benchmark::RegisterBenchmark("find melodies, core only", BM_Work, &coreOnly)
                 ->Unit(benchmark::kMillisecond);
         },
         [] {
             // The figures kept from before passes were shared: one thread's processor time.
             setScanThreads(1);
             printTable();
             setScanThreads(0);
             printThreadedTable();
         },
         [] { setup().window = {}; }});
}
