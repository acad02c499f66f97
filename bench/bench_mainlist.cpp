// The software list as the user waits for it, in the real main window on the
// offscreen platform: from the input event (a key on efFilter, a click on a
// column header or a sort button) until the list's viewport has painted. Each
// run is paired with its floor, a raw 64 KiB chunked read of the same Main.scl,
// on catalogues of 100 000 and 1 000 000 titles that all lie in one category,
// and the header sorts by text once more on 1 000 000 titles of a small
// vocabulary (many equal titles, many shared beginnings).
#include "benchsupport.h"

#include "core/catalogue/catalogue.h"
#include "core/text/scanthreads.h"
#include "gui/common/titlelistview.h"
#include "gui/main/mainwindow.h"
#include "models/softwarelistmodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>

using namespace lorvo;

namespace {

struct Size {
    int titles;
    int pairs;
    double sortLimit;
    double narrowLimit;
    double refillLimit;
};
constexpr Size kSizes[] = {{100000, 15, 3.0, 1.4, 1.8}, {1000000, 7, 4.0, 1.25, 1.6}};
constexpr int kVocabularyTitles = 1000000;
constexpr int kVocabularyPairs = 7;
constexpr double kVocabularySortLimit = 2.0;

// A letter that narrows the synthetic titles to about a tenth.
constexpr Qt::Key kNarrowingKey = Qt::Key_C;

// The main window over one catalogue, shown and painted once.
struct ListWindow {
    ListWindow(int titles, const QString& catalogue) : folder(catalogue), mainPath(folder + QLatin1String(kMainFile))
    {
        window = std::make_unique<TfrmMain>(
            folder, dialogs, [] { return QDate(2024, 1, 1); }, nullptr, '.');
        painted = std::make_unique<bench::PaintCounter>(window->softwareList());
        filter = window->findChild<QLineEdit*>(QStringLiteral("efFilter"));
        if (!filter) {
            std::fprintf(stderr, "no efFilter\n");
            std::exit(1);
        }
        bench::actAndWaitForPaint(*painted, [&] { window->show(); });
        // A large catalogue is listed right after the window's first paint.
        while (!window->selectedCategory())
            painted->waitForPaintAfter(painted->paints());
        if (window->softwareModel()->rowCount() != titles) {
            std::fprintf(stderr, "%d rows listed instead of %d\n", window->softwareModel()->rowCount(), titles);
            std::exit(1);
        }
    }

    void floor() const { bench::rawRead(mainPath); }

    void clickHeader(int section) const
    {
        QHeaderView* h = window->softwareList()->header();
        const QPoint at(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2);
        bench::actAndWaitForPaint(*painted, [&] { QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at); });
    }

    void clickButton(const char* name) const
    {
        auto* button = window->findChild<QToolButton*>(QLatin1String(name));
        if (!button) {
            std::fprintf(stderr, "no %s\n", name);
            std::exit(1);
        }
        bench::actAndWaitForPaint(*painted, [&] { QTest::mouseClick(button, Qt::LeftButton); });
    }

    void sortBy(Comparison cmp) const
    {
        switch (cmp) {
        case Comparison::Title:
            return clickHeader(SoftwareListModel::Title);
        case Comparison::Size:
            return clickHeader(SoftwareListModel::Size);
        case Comparison::CDName:
            return clickHeader(SoftwareListModel::CDName);
        case Comparison::CodeAscending:
            return clickButton("btnSortCodeAsc");
        case Comparison::CodeDescending:
            return clickButton("btnSortCodeDesc");
        case Comparison::None:
            break;
        }
    }

    void key(Qt::Key key) const
    {
        bench::actAndWaitForPaint(*painted, [&] { QTest::keyClick(filter, key); });
    }

    QString folder;
    QString mainPath;
    bench::SilentDialogs dialogs;
    std::unique_ptr<TfrmMain> window;
    std::unique_ptr<bench::PaintCounter> painted;
    QLineEdit* filter = nullptr;
};

struct SortCase {
    const char* name;
    Comparison cmp;
    Comparison before; // the order the list is in when the click comes
};
constexpr SortCase kVocabularySorts[] = {
    {"header click Title", Comparison::Title, Comparison::CodeDescending},
    {"header click CD Name", Comparison::CDName, Comparison::Title},
};
constexpr SortCase kSorts[] = {
    {"header click Title", Comparison::Title, Comparison::CodeDescending},
    {"header click Size", Comparison::Size, Comparison::Title},
    {"header click CD Name", Comparison::CDName, Comparison::Title},
    {"button btnSortCodeAsc", Comparison::CodeAscending, Comparison::Title},
    {"button btnSortCodeDesc", Comparison::CodeDescending, Comparison::Title},
};

QString rowsText(int titles)
{
    return titles >= 1000000 ? QStringLiteral("1 000 000") : QStringLiteral("100 000");
}

void printTable(const Size& size)
{
    // The figures kept from before passes were shared between threads: the
    // processor time of one thread against the raw read.
    setScanThreads(1);
    ListWindow w(size.titles, bench::oneCategoryCatalogue(size.titles));
    const QString n = rowsText(size.titles);
    for (const SortCase& s : kSorts) {
        const bench::Figure f = bench::pairedFigure(
            QStringLiteral("%1 to repaint, %2 rows").arg(QLatin1String(s.name), n), size.sortLimit, size.pairs,
            [&] { w.sortBy(s.cmp); }, [&] { w.floor(); }, [&] { w.sortBy(s.before); });
        bench::report(f);
    }
    // Narrowing: all rows listed, one letter typed. Refill: that letter taken back.
    const bench::Figure narrow = bench::pairedFigure(
        QStringLiteral("keystroke to repaint, narrowing, %1 rows").arg(n), size.narrowLimit, size.pairs,
        [&] { w.key(kNarrowingKey); }, [&] { w.floor(); },
        [&] {
            if (!w.filter->text().isEmpty())
                w.key(Qt::Key_Backspace);
        });
    bench::report(narrow);
    const bench::Figure refill = bench::pairedFigure(
        QStringLiteral("keystroke to repaint, refill to all %1 rows").arg(n), size.refillLimit, size.pairs,
        [&] { w.key(Qt::Key_Backspace); }, [&] { w.floor(); },
        [&] {
            if (w.filter->text().isEmpty())
                w.key(kNarrowingKey);
        });
    bench::report(refill);
    // For reading the figures above: what a repaint of the list alone costs.
    bench::report(bench::pairedFigure(
        QStringLiteral("list repaint alone, %1 rows").arg(n), std::nullopt, size.pairs,
        [&] { bench::actAndWaitForPaint(*w.painted, [&] { w.window->softwareList()->viewport()->update(); }); },
        [&] { w.floor(); }));
    bench::failOnMessages(w.dialogs);
    setScanThreads(0);
}

// The wait for a keystroke when the pass over Main.scl is shared by 1, 2 or
// all threads: wall time against the raw read on one thread.
constexpr double kThreadedNarrowLimit = 0.65, kThreadedRefillLimit = 0.8;

void printThreadedTable(int titles, int pairs)
{
    ListWindow w(titles, bench::oneCategoryCatalogue(titles));
    const QString n = rowsText(titles);
    const std::vector<int> counts = bench::threadCounts();
    for (int threads : counts) {
        setScanThreads(threads);
        const bool all = threads == counts.back();
        bench::report(bench::onWall(bench::pairedFigure(
            QStringLiteral("keystroke to repaint, narrowing, %1 rows, wall, %2").arg(n, bench::threadsText(threads)),
            all ? std::optional(kThreadedNarrowLimit) : std::nullopt, pairs, [&] { w.key(kNarrowingKey); },
            [&] { w.floor(); },
            [&] {
                if (!w.filter->text().isEmpty())
                    w.key(Qt::Key_Backspace);
            })));
        bench::report(bench::onWall(bench::pairedFigure(
            QStringLiteral("keystroke to repaint, refill to all %1 rows, wall, %2").arg(n, bench::threadsText(threads)),
            all ? std::optional(kThreadedRefillLimit) : std::nullopt, pairs, [&] { w.key(Qt::Key_Backspace); },
            [&] { w.floor(); },
            [&] {
                if (w.filter->text().isEmpty())
                    w.key(kNarrowingKey);
            })));
    }
    // Header sorts by text, their buckets shared by every thread.
    setScanThreads(counts.back());
    for (const SortCase& s : kSorts) {
        if (s.cmp != Comparison::Title && s.cmp != Comparison::CDName)
            continue;
        bench::report(bench::onWall(bench::pairedFigure(
            QStringLiteral("%1 to repaint, %2 rows, wall, %3")
                .arg(QLatin1String(s.name), n, bench::threadsText(counts.back())),
            std::nullopt, pairs, [&] { w.sortBy(s.cmp); }, [&] { w.floor(); }, [&] { w.sortBy(s.before); })));
    }
    setScanThreads(0);
    bench::failOnMessages(w.dialogs);
}

// How long the window stops answering while the user types: 20 keystrokes at
// 8 a second (a letter, then taking it back, ten times) into the full list,
// while a timer asks for the window's thread every 5 ms. The lateness of each
// tick is how long input would have waited; its 99th percentile and maximum.
constexpr double kStallLimitMs = 50;

void printStallFigure(int titles)
{
    const QString name = QStringLiteral("window stall while typing 8 keys/s, %1 rows, p99").arg(rowsText(titles));
    if (!bench::wanted(name))
        return;
    ListWindow w(titles, bench::oneCategoryCatalogue(titles));
    std::vector<double> lateness;
    QElapsedTimer clock;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(5);
    qint64 last = 0;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        lateness.push_back(std::max(0.0, double(now - last) / 1e6 - 5.0));
        last = now;
    });
    int typed = 0;
    QTimer keys;
    keys.setTimerType(Qt::PreciseTimer);
    keys.setInterval(125);
    QObject::connect(&keys, &QTimer::timeout, [&] {
        QTest::keyClick(w.filter, typed % 2 == 0 ? kNarrowingKey : Qt::Key_Backspace);
        ++typed;
    });
    clock.start();
    last = clock.nsecsElapsed();
    ticks.start();
    keys.start();
    while (typed < 20 || clock.elapsed() < 20 * 125 + 250)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    ticks.stop();
    keys.stop();
    std::sort(lateness.begin(), lateness.end());
    const double p99 = lateness.empty() ? 0 : lateness[std::min(lateness.size() - 1, lateness.size() * 99 / 100)];
    bench::Figure f;
    f.name = name;
    f.ratio = p99;
    f.unit = QStringLiteral(" ms");
    f.limit = kStallLimitMs;
    f.detail = QStringLiteral("max %1 ms over %2 ticks of 5 ms, %3 scan threads")
                   .arg(lateness.empty() ? 0 : lateness.back(), 0, 'f', 1)
                   .arg(lateness.size())
                   .arg(scanThreads());
    bench::report(f);
    bench::failOnMessages(w.dialogs);
}

QString vocabularyFigure(const SortCase& s)
{
    return QStringLiteral("%1 to repaint, %2 vocabulary rows").arg(QLatin1String(s.name), rowsText(kVocabularyTitles));
}

void printVocabularyTable()
{
    if (std::none_of(std::begin(kVocabularySorts), std::end(kVocabularySorts),
                     [](const SortCase& s) { return bench::wanted(vocabularyFigure(s)); }))
        return;
    // Kept from before sorts were shared between threads: one thread's processor time.
    setScanThreads(1);
    ListWindow w(kVocabularyTitles, bench::vocabularyCatalogue(kVocabularyTitles));
    for (const SortCase& s : kVocabularySorts) {
        bench::report(bench::pairedFigure(
            vocabularyFigure(s), kVocabularySortLimit, kVocabularyPairs, [&] { w.sortBy(s.cmp); }, [&] { w.floor(); },
            [&] { w.sortBy(s.before); }));
    }
    // The same header clicks with the sort shared by every thread, on wall time.
    const int all = bench::threadCounts().back();
    setScanThreads(all);
    for (const SortCase& s : kVocabularySorts) {
        bench::report(bench::onWall(bench::pairedFigure(
            vocabularyFigure(s) + QStringLiteral(", wall, %1").arg(bench::threadsText(all)), std::nullopt,
            kVocabularyPairs, [&] { w.sortBy(s.cmp); }, [&] { w.floor(); }, [&] { w.sortBy(s.before); })));
    }
    setScanThreads(0);
    bench::failOnMessages(w.dialogs);
}

void BM_Floor(benchmark::State& state, int titles)
{
    const QString path = bench::oneCategoryCatalogue(titles) + QLatin1String(kMainFile);
    for (auto _ : state)
        bench::rawRead(path);
}

void BM_Sort(benchmark::State& state, int titles)
{
    ListWindow w(titles, bench::oneCategoryCatalogue(titles));
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        w.sortBy(flip ? Comparison::Title : Comparison::Size);
    }
}

void BM_VocabularySort(benchmark::State& state)
{
    ListWindow w(kVocabularyTitles, bench::vocabularyCatalogue(kVocabularyTitles));
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        w.sortBy(flip ? Comparison::Title : Comparison::CDName);
    }
}

void BM_Keystroke(benchmark::State& state, int titles)
{
    ListWindow w(titles, bench::oneCategoryCatalogue(titles));
    for (auto _ : state)
        w.key(w.filter->text().isEmpty() ? kNarrowingKey : Qt::Key_Backspace);
}

void BM_Repaint(benchmark::State& state, int titles)
{
    ListWindow w(titles, bench::oneCategoryCatalogue(titles));
    for (auto _ : state)
        bench::actAndWaitForPaint(*w.painted, [&] { w.window->softwareList()->viewport()->update(); });
}

} // namespace

int main(int argc, char** argv)
{
    return bench::benchMain(
        argc, argv, bench::App::Gui,
        {[] {
             // Written before anything is timed.
             for (const Size& s : kSizes)
                 bench::oneCategoryCatalogue(s.titles);
             bench::vocabularyCatalogue(kVocabularyTitles);
         },
         [] {
             for (const Size& s : kSizes) {
                 const std::string n = std::to_string(s.titles);
                 benchmark::RegisterBenchmark(("raw read Main.scl " + n).c_str(), BM_Floor, s.titles)
                     ->Unit(benchmark::kMillisecond);
                 benchmark::RegisterBenchmark(("header sort Title/Size " + n).c_str(), BM_Sort, s.titles)
                     ->Unit(benchmark::kMillisecond);
                 benchmark::RegisterBenchmark(("keystroke narrow/refill " + n).c_str(), BM_Keystroke, s.titles)
                     ->Unit(benchmark::kMillisecond);
                 benchmark::RegisterBenchmark(("list repaint " + n).c_str(), BM_Repaint, s.titles)
                     ->Unit(benchmark::kMillisecond);
             }
             benchmark::RegisterBenchmark("header sort Title/CD Name vocabulary 1000000", BM_VocabularySort)
                 ->Unit(benchmark::kMillisecond);
         },
         [] {
             for (const Size& s : kSizes)
                 printTable(s);
             printThreadedTable(kSizes[1].titles, kSizes[1].pairs);
             printStallFigure(kSizes[1].titles);
             printVocabularyTable();
         }});
}
