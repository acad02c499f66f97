#pragma once
// Shared pieces of the benchmarks: the synthetic catalogues, the floor that
// every figure is compared to (a raw chunked read of the same files), the
// clocks, the alternating work/floor pairs and the rows of the one table that
// scripts/bench.sh prints.
#include "gui/common/dialogs.h"
#include "tools/maker/catalogmaker.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace lorvo::bench {

// Catalogues written by the catalogue maker into the temp folder once and
// reused by later runs (a marker file written last tells a complete folder
// from an interrupted one). Folders end with '/'.
// A synthetic catalogue of these options in the temp folder under `name`.
QString syntheticCatalogueNamed(const QString& name, const maker::SyntheticOptions& options);
// The maker's default: 100 000 titles over 40 categories, 1 000 000 melodies.
QString syntheticCatalogue();
// `titles` titles, all in category 1 (an ordinary category), no melodies.
QString oneCategoryCatalogue(int titles);
// The same with titles of a small vocabulary (the maker's `vocabulary`).
QString vocabularyCatalogue(int titles);
// The same Main.scl (linked, not copied) under a category that lists none of
// its titles: the program with the same reading and an empty list.
QString emptyListCatalogue(int titles);

// Reads the whole file in 64 KiB chunks and returns the bytes read.
qint64 rawRead(const QString& path);

// The middle value (the upper one of an even count).
double median(std::vector<double> v);

// Processor time of the whole process and wall time, in seconds.
struct Times {
    double cpu = 0;
    double wall = 0;
};
Times measure(const std::function<void()>& fn);

// One line of the table. Ratios are medians of per-pair ratios: work and floor
// run alternately, pair by pair, so both see the same machine load.
struct Figure {
    QString name;
    double ratio = 0;     // median of per-pair processor-time ratios (the figure)
    double wallRatio = 0; // the same on wall time, for information
    double workMs = 0;    // median processor time of the work
    double floorMs = 0;   // median processor time of the floor
    double workWallMs = 0;
    double floorWallMs = 0;
    int pairs = 0;
    std::optional<double> limit; // none: shown for information
    QString unit = QStringLiteral("x");
    QString detail; // replaces the clock details in the last column when set
    // Judged on wall time: for work shared by several threads, where the
    // processor time of all of them says nothing of the wait.
    bool onWall = false;
    double judged() const { return onWall ? wallRatio : ratio; }
    bool within() const { return !limit || judged() <= *limit; }
};

// The same figure judged on wall time.
Figure onWall(Figure f);

// The thread counts of the scaling figures: 1, 2 and every core (each once).
std::vector<int> threadCounts();
// "1 thread", "2 threads", "all 8 threads".
QString threadsText(int threads);

// Runs `pairs` pairs of floor and work, swapping which goes first every pair.
// `prepare`, when given, runs untimed before every work run. A figure that
// is not wanted() is not run and report() leaves it out.
Figure pairedFigure(const QString& name, std::optional<double> limit, int pairs, const std::function<void()>& work,
                    const std::function<void()>& floor, const std::function<void()>& prepare = {});

// Prints the figure as a table row ("ROW|..." for scripts/bench.sh) and as a
// readable line.
void report(const Figure& f);

// Command line of every benchmark program: "--table" skips the Google
// Benchmark runs and prints only the table rows; "--figures=TEXT" keeps only
// the figures whose name contains TEXT. Removes what it reads.
bool tableOnly(int& argc, char** argv);
// Whether "--figures=" keeps the figure of that name.
bool wanted(const QString& figure);

// Dialogs for a measured window: no box may open during a measurement, so
// every message is counted and printed; questions are answered yes and the
// open dialog answers with `openAnswer`.
class SilentDialogs final : public Dialogs {
public:
    int messages = 0;
    QString openAnswer;
    void beep() override { ++messages; }
    void error(QWidget*, const QString& text, const QString& detail) override;
    void warning(QWidget*, const QString& text) override;
    void information(QWidget*, const QString&, const QString&) override { ++messages; }
    bool confirm(QWidget*, const QString&) override { return true; }
    std::optional<QString> input(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString openFile(QWidget*, const QString&, const QString&) override { return openAnswer; }
    QString saveFile(QWidget*, const QString&, const QString&, const QString&, const QString&) override { return {}; }
};

// A measurement in which a box opened is void: ends the program with the count.
void failOnMessages(const SilentDialogs& dialogs);

// What each benchmark program's main does, in this order: reads "--table" and
// "--figures=", makes the application (`app`; a GUI one on the offscreen
// platform unless another is chosen), reads Google Benchmark's flags, runs
// `prepare` (catalogues, windows) before anything is timed, registers and
// runs the Google Benchmark runs (unless "--table"), prints the table rows
// and finally runs `finish` while the application still exists.
enum class App { None, Core, Gui };
struct Program {
    std::function<void()> prepare;
    std::function<void()> registerRuns;
    std::function<void()> table;
    std::function<void()> finish = {};
    // The heap set up as the program sets it up (prepareHeap), or left as the
    // C library sets it up, for a floor that takes large blocks of it.
    bool programHeap = true;
};
int benchMain(int argc, char** argv, App app, const Program& program);

// Counts the paint events a widget receives (for a scroll area, its viewport).
class PaintCounter {
public:
    explicit PaintCounter(QWidget* widget);
    ~PaintCounter();
    int paints() const;
    // Runs the event loop until the widget has painted once more than `before`.
    // Gives up after a minute with a message, so a set-up fault cannot hang.
    void waitForPaintAfter(int before) const;

private:
    class Filter;
    Filter* m_filter;
};

// The widget that paints a view: its viewport when it is a scroll area.
QWidget* paintedPart(QWidget* widget);

// Runs `act` and the event loop until `painted` has painted after it.
void actAndWaitForPaint(const PaintCounter& painted, const std::function<void()>& act);

} // namespace lorvo::bench
