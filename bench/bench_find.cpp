// The Find window's melody search against its floor: a search that lists
// about 100 000 of the synthetic catalogue's 1 000 000 melodies, from the Find
// command to the filled and painted results list, as a ratio to a raw chunked
// read of Melody.scl and Main.scl (the two files the search reads once each).
#include "benchsupport.h"

#include "core/catalogue/catalogue.h"
#include "core/search/titlesearch.h"
#include "gui/common/dialogs.h"
#include "gui/common/titlelistview.h"
#include "gui/windows/findresultsmodel.h"
#include "gui/windows/findwindow.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace lorvo;

namespace {

constexpr double kLimit = 2.0;
constexpr int kPairs = 21;
// Melody titles are one to four words drawn evenly from a list of 120; this
// text occurs in about a tenth of them.
const char* const kQuery = "mo";
constexpr bool kFromStart = false;

// No box may open during a measurement; any message means the set-up is wrong.
class SilentDialogs final : public Dialogs {
public:
    int messages = 0;
    void beep() override { ++messages; }
    void error(QWidget*, const QString& text, const QString&) override
    {
        ++messages;
        std::fprintf(stderr, "error box: %s\n", qPrintable(text));
    }
    void warning(QWidget*, const QString&) override { ++messages; }
    void information(QWidget*, const QString&, const QString&) override { ++messages; }
    bool confirm(QWidget*, const QString&) override { return true; }
    std::optional<QString> input(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString openFile(QWidget*, const QString&, const QString&) override { return {}; }
    QString saveFile(QWidget*, const QString&, const QString&, const QString&, const QString&) override { return {}; }
};

struct Setup {
    QString folder;
    QString melodyPath;
    QString mainPath;
    SilentDialogs dialogs;
    std::unique_ptr<TfrmFind> window;
};

// A shown Find window set to search the melodies for the query.
std::unique_ptr<TfrmFind> openWindow(const QString& folder, Dialogs& dialogs)
{
    auto w = std::make_unique<TfrmFind>(Catalogue(folder), dialogs, '.', [](const std::vector<CDRow>&) {});
    w->resize(700, 500);
    w->show();
    w->findChild<QRadioButton*>(QStringLiteral("rgTypeMelody"))->setChecked(true);
    w->findChild<QLineEdit*>(QStringLiteral("efTitle"))->setText(QString::fromLatin1(kQuery));
    if (kFromStart)
        w->findChild<QAction*>(QStringLiteral("btnMatch"))->setChecked(true);
    QCoreApplication::processEvents();
    return w;
}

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

// What the user waits for after pressing Find: the search, the list filled
// in its order and painted once.
void findAndPaint(TfrmFind& w)
{
    w.btnFindClick();
    QCoreApplication::processEvents();
    w.resultsList()->viewport()->repaint();
}

void findAgain()
{
    findAndPaint(*setup().window);
}

// The first search of a new window, whose lists have no memory yet (the
// window is opened before the clock starts and closed after it stops).
std::unique_ptr<TfrmFind> g_newWindow;
void openNewWindow()
{
    g_newWindow = openWindow(setup().folder, setup().dialogs);
}
void findInNewWindow()
{
    findAndPaint(*g_newWindow);
}
void closeNewWindow()
{
    g_newWindow.reset();
}

// The same work without any widget: both file passes and the ordering, with
// the working memory kept from one search to the next as the window keeps it.
void coreOnly()
{
    static FoundTitles found;
    static ResultSorter sorter;
    static std::vector<int> order;
    found.clear();
    searchMelodies(Catalogue(setup().folder), TitleQuery(kQuery, kFromStart), found);
    sorter.sort(found, ResultComparison::None, order);
    benchmark::DoNotOptimize(order.data());
}

double median(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// Work and floor run by run; the figure is the median of the per-pair ratios.
struct Figure {
    double workMs, rawMs, ratio;
};
Figure measure(void (*work)(), void (*before)(), void (*after)())
{
    std::vector<double> works, raws, ratios;
    for (int i = 0; i < kPairs; ++i) {
        const double raw = bench::medianCpuSeconds(1, rawReadBoth);
        if (before)
            before();
        const double t = bench::medianCpuSeconds(1, work);
        if (after)
            after();
        raws.push_back(raw);
        works.push_back(t);
        ratios.push_back(t / raw);
    }
    return {median(works) * 1e3, median(raws) * 1e3, median(ratios)};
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

void printSummary()
{
    Setup& s = setup();
    findAgain();
    const int rows = s.window->resultsModel()->rowCount();
    std::printf("\nFind window, melody search \"%s\" (%s) on %s: %d melodies listed; %d message boxes\n", kQuery,
                kFromStart ? "from the start" : "anywhere", qPrintable(s.folder), rows, s.dialogs.messages);
    std::printf("against a raw chunked read of Melody.scl and Main.scl (processor time, median of the ratios of %d "
                "alternating pairs)\n",
                kPairs);
    std::printf("%-44s %10s %10s %8s %6s\n", "work", "work ms", "raw ms", "ratio", "limit");
    const struct {
        const char* name;
        void (*run)();
        double limit; // 0: shown for information, no limit
        void (*before)() = nullptr;
        void (*after)() = nullptr;
    } works[] = {{"Find to filled, painted list", findAgain, kLimit},
                 {"  the same, first search of a new window", findInNewWindow, 0, openNewWindow, closeNewWindow},
                 {"  core only (two passes, order)", coreOnly, 0}};
    for (const auto& w : works) {
        const Figure f = measure(w.run, w.before, w.after);
        if (w.limit > 0)
            std::printf("%-44s %10.2f %10.2f %8.2f %6.1f%s\n", w.name, f.workMs, f.rawMs, f.ratio, w.limit,
                        f.ratio <= w.limit ? "" : "  OVER");
        else
            std::printf("%-44s %10.2f %10.2f %8.2f %6s\n", w.name, f.workMs, f.rawMs, f.ratio, "-");
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The window needs a GUI application; no display is needed for the figures.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    setup(); // write the catalogue and open the window before anything is timed
    benchmark::RegisterBenchmark("raw read Melody.scl + Main.scl", BM_RawBoth)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("find melodies to painted list", BM_Work, &findAgain)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("find melodies, core only", BM_Work, &coreOnly)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    printSummary();
    benchmark::Shutdown();
    setup().window.reset();
    return 0;
}
