/*
 * Builds test catalogues in the temp folder, times pieces of work against a floor and prints the
 * results as table rows. benchMain() drives a whole program: it takes its own options out with
 * tableOnly(), which leaves the figure filter in g_figures for wanted(), and then calls the
 * program's prepare, registerRuns, table and finish. A figure goes from measure() through
 * pairedFigure(), which reduces the pairs to medians, to report(). PaintCounter and
 * actAndWaitForPaint() let timed work include the painting of a view.
 */
#include "benchsupport.h"

#include "core/catalogue/catalogue.h"
#include "core/catalogue/fileerror.h"
#include "core/catalogue/records.h"
#include "platform/largememory.h"
#include "tools/maker/catalogmaker.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSet>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <vector>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace lorvo::bench {

namespace {

QString g_figures; // from --figures=

// Leaves the files of a folder in the file cache as a read from disk leaves
// them. Pages written a moment ago stay cached in the small pieces they were
// written in, and copying those out took two to three times as long as the
// large pieces a read from disk brings in (88 MB: 12-18 ms against 6 ms on a
// 2-core virtual machine). Which of the two a run met depended on what the
// machine had done before, and files just written flattered every ratio. So
// each file is written out, dropped from the cache and read back.
void cacheAsReadFromDisk(const QString& folder)
{
#if defined(__unix__) || defined(__APPLE__)
    std::vector<char> buffer(size_t(1) << 20);
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files)) {
        // The sync has to come before the drop, because POSIX_FADV_DONTNEED leaves pages that are
        // not yet on disk in the cache. Where that macro is missing, the files are only synced and
        // read through.
        const int fd = ::open(QFile::encodeName(info.absoluteFilePath()).constData(), O_RDONLY);
        if (fd < 0)
            continue;
        ::fsync(fd);
#if defined(POSIX_FADV_DONTNEED)
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
#endif
        // The bytes are thrown away; reading is what fills the cache. The loop ends at the end of
        // the file (0) and on an error (-1).
        while (::read(fd, buffer.data(), buffer.size()) > 0) {
        }
        ::close(fd);
    }
#else
    (void)folder;
#endif
}

} // namespace

// Takes its own copy because nth_element reorders it. Index size / 2 is the middle: {4, 1, 3, 2}
// gives index 2, which is 3.
double median(std::vector<double> v)
{
    // Happens for a figure that is filtered out, whose lists stay empty.
    if (v.empty())
        return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// A complete folder is reused on the strength of its name alone; the options are not compared.
// Different options therefore need a different name, which is why the callers below put the number
// of titles into it.
QString syntheticCatalogueNamed(const QString& name, const maker::SyntheticOptions& options)
{
    // Writing a million records takes a while: do it once.
    const QString folder = QDir::tempPath() + QLatin1Char('/') + name;
    const QString marker = folder + QStringLiteral("/.complete");
    if (!QFile::exists(marker)) {
        // Keeps two benchmark programs from writing the same folder at once. The lock file lies
        // beside the folder, not in it, so that removeRecursively() below does not delete it.
        QLockFile lock(folder + QStringLiteral(".lock"));
        // By default a lock counts as stale after 30 seconds, and writing a large catalogue may
        // take longer. Zero turns that age limit off.
        lock.setStaleLockTime(0);
        lock.lock();
        // Another process may have finished the catalogue while this one waited for the lock.
        if (!QFile::exists(marker)) {
            std::fprintf(stderr, "writing the synthetic catalogue %s ...\n", qPrintable(folder));
            // Without the marker, whatever is in the folder is left over from an interrupted run.
            QDir(folder).removeRecursively();
            QDir().mkpath(folder);
            maker::writeSynthetic(folder, options);
            // Opening the file for writing creates it, and that is enough: only its existence is
            // tested. It must stay the last step.
            QFile done(marker);
            if (!done.open(QIODevice::WriteOnly))
                throw FileError(marker, done.errorString());
        }
    }
    // Once in each bench program: other work (a build, say) can leave the
    // files cached in small pieces again without dropping them.
    static QSet<QString> cached;
    if (!cached.contains(folder)) {
        cacheAsReadFromDisk(folder);
        cached.insert(folder);
    }
    return folder + QLatin1Char('/');
}

QString syntheticCatalogue()
{
    return syntheticCatalogueNamed(QStringLiteral("lorvo-bench-catalogue"), maker::SyntheticOptions{});
}

namespace {

// Shared by the one-category and the vocabulary catalogue, so that the two differ in the
// vocabulary option and nothing else.
maker::SyntheticOptions oneCategory(int titles)
{
    maker::SyntheticOptions o;
    o.titles = titles;
    o.melodies = 0;
    o.categories = 1;
    o.albumCategories = 0;
    return o;
}

} // namespace

QString oneCategoryCatalogue(int titles)
{
    return syntheticCatalogueNamed(QStringLiteral("lorvo-bench-one-category-%1").arg(titles), oneCategory(titles));
}

QString vocabularyCatalogue(int titles)
{
    maker::SyntheticOptions o = oneCategory(titles);
    o.vocabulary = true;
    return syntheticCatalogueNamed(QStringLiteral("lorvo-bench-vocabulary-%1").arg(titles), o);
}

QString emptyListCatalogue(int titles)
{
    // Asked for even when the folder below is complete, because Main.scl there may be a link into
    // this catalogue, whose files must then exist.
    const QString source = oneCategoryCatalogue(titles);
    const QString folder = QDir::tempPath() + QStringLiteral("/lorvo-bench-empty-list-%1").arg(titles);
    const QString marker = folder + QStringLiteral("/.complete");
    if (!QFile::exists(marker)) {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        for (const char* name : {kMelodyFile, kInfoFile, kRemarksFile, kPlaceholderPicture}) {
            if (!QFile::copy(source + QLatin1String(name), folder + QLatin1Char('/') + QLatin1String(name)))
                throw FileError(source + QLatin1String(name), QStringLiteral("cannot copy"));
        }
        const QString main = folder + QLatin1Char('/') + QLatin1String(kMainFile);
        // A link makes the program read the very file that the source catalogue has, in the same
        // cache state. The copy is for file systems that refuse links.
        if (!QFile::link(source + QLatin1String(kMainFile), main) &&
            !QFile::copy(source + QLatin1String(kMainFile), main))
            throw FileError(main, QStringLiteral("cannot link or copy Main.scl"));
        TCategoryRecord none;
        none.Id = 999999; // no title has it
        none.Name = "NOTHING";
        const QByteArray bytes = encodeCategory(none);
        QFile category(folder + QLatin1Char('/') + QLatin1String(kCategoryFile));
        // The flush brings out a write error, such as a full disk, before the marker declares the
        // folder complete.
        if (!category.open(QIODevice::WriteOnly) || category.write(bytes) != bytes.size() || !category.flush())
            throw FileError(category.fileName(), category.errorString());
        QFile done(marker);
        if (!done.open(QIODevice::WriteOnly))
            throw FileError(marker, done.errorString());
    }
    return folder + QLatin1Char('/');
}

qint64 rawRead(const QString& path)
{
    QFile file(path);
    // Unbuffered, so that QFile does not pass the data through a buffer of its own and add to the
    // cost of the floor.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw FileError(path, file.errorString());
    constexpr qint64 kChunk = 64 * 1024;
    // Left uninitialised on purpose: clearing the buffer would be charged to the floor.
    const auto buffer = std::make_unique_for_overwrite<char[]>(size_t(kChunk));
    qint64 total = 0;
    for (;;) {
        // A read may return less than a chunk. A file of 150 KiB typically comes as 64, 64 and 22
        // KiB, and a last read of 0 ends the loop.
        const qint64 got = file.read(buffer.get(), kChunk);
        if (got < 0)
            throw FileError(path, file.errorString(), FileError::Operation::Read);
        if (got == 0)
            break;
        // Makes the compiler treat the data as used, so the reading is not optimised away.
        benchmark::DoNotOptimize(buffer.get()[0]);
        total += got;
    }
    return total;
}

Times measure(const std::function<void()>& fn)
{
    // std::clock() counts the processor time of all threads together: four threads busy for 10 ms
    // give about 40 ms here and 10 ms of wall time.
    const std::clock_t cpu = std::clock();
    const auto wall = std::chrono::steady_clock::now();
    fn();
    Times t;
    t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    t.cpu = double(std::clock() - cpu) / CLOCKS_PER_SEC;
    return t;
}

Figure pairedFigure(const QString& name, std::optional<double> limit, int pairs, const std::function<void()>& work,
                    const std::function<void()>& floor, const std::function<void()>& prepare)
{
    std::vector<double> cpuRatios, wallRatios, works, floors, workWalls, floorWalls;
    // With no pairs nothing runs, and the medians below come out as 0.
    if (!wanted(name))
        pairs = 0;
    for (int i = 0; i < pairs; ++i) {
        Times w, f;
        // prepare stays outside measure(), so its cost is in neither clock.
        auto runWork = [&] {
            if (prepare)
                prepare();
            w = measure(work);
        };
        // Even pairs start with the floor and odd ones with the work, so neither gains steadily
        // from following the other.
        if (i % 2 == 0) {
            f = measure(floor);
            runWork();
        } else {
            runWork();
            f = measure(floor);
        }
        // A floor below the clock's resolution would make a meaningless ratio.
        cpuRatios.push_back(w.cpu / std::max(f.cpu, 1e-6));
        wallRatios.push_back(w.wall / std::max(f.wall, 1e-6));
        works.push_back(w.cpu);
        floors.push_back(f.cpu);
        workWalls.push_back(w.wall);
        floorWalls.push_back(f.wall);
    }
    Figure fig;
    fig.name = name;
    fig.limit = limit;
    fig.pairs = pairs;
    // The median of the ratios is not the ratio of the medians. Work of 10, 30 and 20 ms over
    // floors of 10, 10 and 20 ms has the ratios 1, 3 and 1, so 1 is reported, though the medians
    // are 20 and 10 ms.
    fig.ratio = median(cpuRatios);
    fig.wallRatio = median(wallRatios);
    fig.workMs = median(works) * 1e3;
    fig.floorMs = median(floors) * 1e3;
    fig.workWallMs = median(workWalls) * 1e3;
    fig.floorWallMs = median(floorWalls) * 1e3;
    return fig;
}

Figure onWall(Figure f)
{
    f.onWall = true;
    return f;
}

// One core gives {1}, two give {1, 2} and eight give {1, 2, 8}.
std::vector<int> threadCounts()
{
    const int all = std::max(1, QThread::idealThreadCount());
    std::vector<int> counts{1};
    if (all >= 2)
        counts.push_back(2);
    if (all > 2)
        counts.push_back(all);
    return counts;
}

QString threadsText(int threads)
{
    if (threads == 1)
        return QStringLiteral("1 thread");
    // "all" wins over the plain number: on a machine with two cores, 2 reads "all 2 threads".
    return threads == std::max(1, QThread::idealThreadCount()) ? QStringLiteral("all %1 threads").arg(threads)
                                                               : QStringLiteral("%1 threads").arg(threads);
}

void report(const Figure& f)
{
    if (!wanted(f.name))
        return;
    const QByteArray unit = f.unit.toUtf8();
    // Three significant digits: a limit of 1.25 shows as "1.25x". Without a limit the column says
    // "info" and the verdict stays empty.
    const QByteArray limit = f.limit ? QByteArray::number(*f.limit, 'g', 3) + unit : QByteArray("info");
    const char* verdict = !f.limit ? "" : (f.within() ? "ok" : "OVER");
    QString detail = f.detail;
    if (detail.isEmpty() && f.onWall)
        detail = QStringLiteral("wall %1 / %2 ms, processor-time ratio %3, %4 pairs")
                     .arg(f.workWallMs, 0, 'f', 1)
                     .arg(f.floorWallMs, 0, 'f', 1)
                     .arg(f.ratio, 0, 'f', 2)
                     .arg(f.pairs);
    else if (detail.isEmpty())
        detail = QStringLiteral("cpu %1 / %2 ms, wall ratio %3, %4 pairs")
                     .arg(f.workMs, 0, 'f', 1)
                     .arg(f.floorMs, 0, 'f', 1)
                     .arg(f.wallRatio, 0, 'f', 2)
                     .arg(f.pairs);
    std::printf("ROW|%s|%.2f%s|%s|%s|%s\n", f.name.toUtf8().constData(), f.judged(), unit.constData(),
                limit.constData(), verdict, detail.toUtf8().constData());
    std::fflush(stdout);
}

bool tableOnly(int& argc, char** argv)
{
    // Arguments that are not ours move down over the ones taken out: {prog, --table, --x,
    // --figures=a} becomes {prog, --x} with argc 2. Of several --figures= the last one counts.
    bool found = false;
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--table") == 0)
            found = true;
        else if (std::strncmp(argv[i], "--figures=", 10) == 0)
            g_figures = QString::fromLocal8Bit(argv[i] + 10);
        else
            argv[out++] = argv[i];
    }
    argc = out;
    // Keeps the rule that argv ends with a null pointer after it got shorter.
    argv[argc] = nullptr;
    return found;
}

bool wanted(const QString& figure)
{
    return g_figures.isEmpty() || figure.contains(g_figures, Qt::CaseInsensitive);
}

void failOnMessages(const SilentDialogs& dialogs)
{
    // The count can exceed the boxes printed, as beep() and information() count without printing.
    if (dialogs.messages > 0) {
        std::fprintf(stderr, "%d message boxes during the measurements\n", dialogs.messages);
        std::exit(1);
    }
}

int benchMain(int argc, char** argv, App app, const Program& program)
{
    // Has to precede Google Benchmark's check for unrecognised arguments, which would refuse these
    // two options.
    const bool onlyTable = tableOnly(argc, argv);
    if (program.programHeap)
        prepareHeap(); // as the program does
    // Declared out here so that the application lives until the function returns, past finish().
    std::optional<QCoreApplication> core;
    std::optional<QApplication> gui;
    if (app == App::Gui) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        gui.emplace(argc, argv);
    } else if (app == App::Core) {
        core.emplace(argc, argv);
    }
    benchmark::Initialize(&argc, argv);
    // Comes before prepare, so a mistyped flag does not first cost the writing of a catalogue.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    program.prepare();
    if (!onlyTable) {
        program.registerRuns();
        benchmark::RunSpecifiedBenchmarks();
    }
    program.table();
    benchmark::Shutdown();
    if (program.finish)
        program.finish();
    return 0;
}

void SilentDialogs::error(QWidget*, const QString& text, const QString& detail)
{
    ++messages;
    std::fprintf(stderr, "error box: %s %s\n", qPrintable(text), qPrintable(detail));
}

void SilentDialogs::warning(QWidget*, const QString& text)
{
    ++messages;
    std::fprintf(stderr, "warning box: %s\n", qPrintable(text));
}

class PaintCounter::Filter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // The base class returns false, so the event still reaches the widget.
        return QObject::eventFilter(watched, event);
    }
};

QWidget* paintedPart(QWidget* widget)
{
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
        return area->viewport();
    return widget;
}

PaintCounter::PaintCounter(QWidget* widget) : m_filter(new Filter)
{
    if (!widget) {
        std::fprintf(stderr, "no widget to watch for paints\n");
        std::exit(1);
    }
    // The filter has no parent and belongs to the counter. Qt drops a filter from the watched
    // object when the filter is destroyed.
    paintedPart(widget)->installEventFilter(m_filter);
}

PaintCounter::~PaintCounter()
{
    delete m_filter;
}

int PaintCounter::paints() const
{
    return m_filter->paints;
}

void PaintCounter::waitForPaintAfter(int before) const
{
    QElapsedTimer waited;
    waited.start();
    // Spinning rather than waiting for events: nothing here may sleep, or the
    // processor time would leave out what the user waits for.
    while (m_filter->paints <= before) {
        // Returns at once when no events are pending, which makes this loop a spin.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (waited.elapsed() > 60000) {
            std::fprintf(stderr, "the view did not paint within a minute\n");
            std::exit(1);
        }
    }
}

void actAndWaitForPaint(const PaintCounter& painted, const std::function<void()>& act)
{
    // Read before act() so that a paint inside act() counts too: from 3 to 4 during act(), and the
    // wait ends at once.
    const int before = painted.paints();
    act();
    painted.waitForPaintAfter(before);
}

} // namespace lorvo::bench
