// The software list of the main window against its floor: one keystroke's full
// refill (read Main.scl, match, model reset) as a ratio to a raw chunked read of
// the same Main.scl, on a 100 000-title catalogue whose one category holds them
// all; and the time from start to a shown main window on the synthetic catalogue.
#include "benchsupport.h"

#include "core/catalogue/catalogue.h"
#include "core/catalogue/records.h"
#include "gui/common/dialogs.h"
#include "gui/main/mainwindow.h"
#include "gui/main/softwarelistmodel.h"
#include "tools/maker/jpegwriter.h"

#include <QApplication>
#include <QImage>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace lorvo;

namespace {

constexpr int kTitles = 100000;
constexpr double kLimit = 2.0;

// No box may open during a measurement; any message means the set-up is wrong.
class SilentDialogs final : public Dialogs {
public:
    int messages = 0;
    void beep() override { ++messages; }
    void error(QWidget*, const QString& text) override
    {
        ++messages;
        std::fprintf(stderr, "error box: %s\n", qPrintable(text));
    }
    void warning(QWidget*, const QString&) override { ++messages; }
    void information(QWidget*, const QString&, const QString&) override { ++messages; }
    bool confirm(QWidget*, const QString&) override { return true; }
    std::optional<QString> input(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString openFile(QWidget*, const QString&, const QString&) override { return {}; }
    QString saveFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
};

// One category holding every title, so an empty filter lists all 100 000.
QString writeOneCategoryCatalogue(const QString& folder)
{
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(folder + QLatin1String(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            throw FileError(f.fileName(), f.errorString());
    };
    TCategoryRecord category;
    category.Id = 1;
    category.Name = "Everything";
    write(kCategoryFile, encodeCategory(category));
    QByteArray main;
    main.reserve(qsizetype(kTitles) * kSoftwareRecordSize);
    for (int i = 0; i < kTitles; ++i) {
        TSoftwareRecord r;
        r.Code = (i * 7919) % 1000003;
        r.Title = "TITLE " + QByteArray::number(i * 37 % kTitles) + " OF THE BENCH";
        r.Size = qint64(i % 7000) * 1000 + 5000;
        r.CDName = "CD" + QByteArray::number(i / 500);
        r.CategoryId = 1;
        r.Year = quint16(1990 + i % 30);
        r.Comments = "Comments of title " + QByteArray::number(i);
        main += encodeSoftware(r);
    }
    write(kMainFile, main);
    write(kMelodyFile, {});
    write(kInfoFile, "Owner\r\nAddress\r\nMail\r\nWeb\r\nPhone\r\n1.0\r\n700\r\n");
    // Choosing the category shows the placeholder picture.
    QImage placeholder(99, 134, QImage::Format_RGB32);
    placeholder.fill(Qt::white);
    write(kPlaceholderPicture, maker::encodeJpeg(placeholder, 90, QString::fromLatin1(kPlaceholderPicture)));
    return folder;
}

struct Setup {
    QTemporaryDir dir;
    QString folder;
    QString mainPath;
    SilentDialogs dialogs;
    std::unique_ptr<TfrmMain> window;
};

Setup& setup()
{
    static Setup s = [] {
        Setup s;
        s.folder = writeOneCategoryCatalogue(s.dir.path() + QLatin1Char('/'));
        s.mainPath = s.folder + QLatin1String(kMainFile);
        s.window = std::make_unique<TfrmMain>(s.folder, s.dialogs, [] { return QDate(2024, 1, 1); }, nullptr, '.');
        s.window->show();
        QCoreApplication::processEvents();
        return s;
    }();
    return s;
}

// What one keystroke does with an empty filter in the category of all titles.
void refill()
{
    setup().window->FillSoftwareList(1, QString(), true);
}

// The same, with the view's deferred relayout and repaint that follow the reset.
void refillAndShow()
{
    refill();
    QCoreApplication::processEvents();
}

double median(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

void BM_RawMain(benchmark::State& state)
{
    qint64 bytes = 0;
    for (auto _ : state)
        bytes += bench::rawRead(setup().mainPath);
    state.SetBytesProcessed(bytes);
}

void BM_Refill(benchmark::State& state, void (*work)())
{
    const double floor = bench::medianCpuSeconds(7, [] { bench::rawRead(setup().mainPath); });
    double total = 0;
    for (auto _ : state) {
        const double t = bench::medianCpuSeconds(1, work);
        total += t;
    }
    state.counters["x_raw"] = total / double(state.iterations()) / floor;
    state.counters["rows"] = setup().window->softwareModel()->rowCount();
}

void BM_StartToShown(benchmark::State& state)
{
    const QString folder = bench::syntheticCatalogue();
    SilentDialogs dialogs;
    for (auto _ : state) {
        auto w = std::make_unique<TfrmMain>(folder, dialogs, [] { return QDate(2024, 1, 1); }, nullptr, '.');
        w->show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(w.get());
    }
    state.counters["messages"] = dialogs.messages;
}

void printSummary()
{
    Setup& s = setup();
    std::printf("\nSoftware list refill against a raw chunked read of Main.scl (processor time, median of 21 "
                "alternating runs)\n%d titles in one category, empty filter; %d rows listed; %d message boxes\n",
                kTitles, s.window->softwareModel()->rowCount(), s.dialogs.messages);
    std::printf("%-40s %10s %10s %8s %6s\n", "work", "work ms", "raw ms", "ratio", "limit");
    const struct {
        const char* name;
        void (*run)();
        double limit; // 0: shown for information, no limit
    } works[] = {{"keystroke refill (read, match, reset)", refill, kLimit},
                 {"  ... plus the view's relayout/paint", refillAndShow, 0}};
    for (const auto& w : works) {
        std::vector<double> work, raw;
        for (int i = 0; i < 21; ++i) {
            raw.push_back(bench::medianCpuSeconds(1, [&] { bench::rawRead(s.mainPath); }));
            work.push_back(bench::medianCpuSeconds(1, w.run));
        }
        const double workS = median(work), rawS = median(raw);
        const double ratio = workS / rawS;
        if (w.limit > 0)
            std::printf("%-40s %10.2f %10.2f %8.2f %6.1f%s\n", w.name, workS * 1e3, rawS * 1e3, ratio, w.limit,
                        ratio <= w.limit ? "" : "  OVER");
        else
            std::printf("%-40s %10.2f %10.2f %8.2f %6s\n", w.name, workS * 1e3, rawS * 1e3, ratio, "-");
    }

    const QString synthetic = bench::syntheticCatalogue();
    SilentDialogs dialogs;
    const double shown = bench::medianSeconds(5, [&] {
        auto w = std::make_unique<TfrmMain>(synthetic, dialogs, [] { return QDate(2024, 1, 1); }, nullptr, '.');
        w->show();
        QCoreApplication::processEvents();
    });
    std::printf("start to shown main window on %s: %.1f ms (wall, median of 5); %d message boxes\n",
                qPrintable(synthetic), shown * 1e3, dialogs.messages);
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
    bench::syntheticCatalogue();
    benchmark::RegisterBenchmark("raw read Main.scl", BM_RawMain)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("keystroke refill", BM_Refill, &refill)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("keystroke refill + relayout", BM_Refill, &refillAndShow)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("start to shown window", BM_StartToShown)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    printSummary();
    benchmark::Shutdown();
    setup().window.reset();
    return 0;
}
