// The fit marks of the software list against their floor: after a capacity
// change of the current CD, every one of 100 000 listed rows is given its new
// mark (the model is told, then each row's mark is asked for as a repaint
// would), as a ratio to a raw chunked read of the same Main.scl.
#include "benchsupport.h"
#include "gui/common/titlelistview.h"
#include "tools/maker/jpegwriter.h"

#include "core/catalogue/catalogue.h"
#include "core/catalogue/records.h"
#include "core/catalogue/scancounter.h"
#include "gui/cds/cdsetwidget.h"
#include "gui/common/dialogs.h"
#include "gui/main/mainwindow.h"
#include "models/softwarelistmodel.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

using namespace lorvo;

namespace {

constexpr int kTitles = 100000;
constexpr double kLimit = 0.2;

// One category of 100 000 titles of 1..700 Mb.
void writeCatalogue(const QString& folder)
{
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(folder + QLatin1String(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush())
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
        r.Code = i + 1;
        r.Title = "TITLE " + QByteArray::number(i) + " OF THE BENCH";
        r.Size = qint64(i % 700 + 1) * 10000;
        r.CDName = "CD" + QByteArray::number(i / 500);
        r.CategoryId = 1;
        main += encodeSoftware(r);
    }
    write(kMainFile, main);
    write(kMelodyFile, {});
    write(kInfoFile, "Owner\r\nAddress\r\nMail\r\nWeb\r\nPhone\r\n1.0\r\n700\r\n");
    // The details panel shows it for the chosen title, which has no picture of its own.
    QImage placeholder(99, 134, QImage::Format_RGB32);
    placeholder.fill(Qt::gray);
    write(kPlaceholderPicture, maker::encodeJpeg(placeholder, 80, QLatin1String(kPlaceholderPicture)));
}

struct Setup {
    QTemporaryDir dir;
    QString mainPath;
    bench::SilentDialogs dialogs;
    std::unique_ptr<TfrmMain> window;
    QLineEdit* capacity = nullptr;
    bool flip = false;
};

Setup& setup()
{
    static Setup s = [] {
        Setup s;
        const QString folder = s.dir.path() + QLatin1Char('/');
        writeCatalogue(folder);
        s.mainPath = folder + QLatin1String(kMainFile);
        s.window = std::make_unique<TfrmMain>(
            folder, s.dialogs, [] { return QDate(2024, 1, 1); }, nullptr, '.');
        s.window->show();
        QCoreApplication::processEvents();
        s.capacity = s.window->findChild<QLineEdit*>(QStringLiteral("efCapacity"));
        return s;
    }();
    return s;
}

// A capacity typed into the field, until the software list has repainted
// with the new marks: what the user waits for.
void capacityChangeToPaint()
{
    Setup& s = setup();
    s.flip = !s.flip;
    s.capacity->setText(s.flip ? QStringLiteral("350") : QStringLiteral("700"));
    s.window->softwareList()->viewport()->repaint();
}

// The capacity change alone: every row's mark refreshed (the model's marks
// and the view's repaint of the rows on screen scheduled).
void capacityChangeOnly()
{
    Setup& s = setup();
    s.flip = !s.flip;
    s.capacity->setText(s.flip ? QStringLiteral("350") : QStringLiteral("700"));
}

// A repaint of the list alone.
void repaintOnly()
{
    setup().window->softwareList()->viewport()->repaint();
}

// The same, then every row's mark asked as if all 100 000 rows were painted.
void capacityChangeAndMarks()
{
    capacityChangeToPaint();
    const SoftwareListModel* model = setup().window->softwareModel();
    int marked = 0;
    for (int row = 0, n = model->rowCount(); row < n; ++row)
        marked += model->index(row, 0).data(Qt::ForegroundRole).isValid();
    benchmark::DoNotOptimize(marked);
}

void BM_RawMain(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::rawRead(setup().mainPath));
}

void BM_Repaint(benchmark::State& state)
{
    for (auto _ : state)
        repaintOnly();
}

void BM_Marks(benchmark::State& state)
{
    for (auto _ : state)
        capacityChangeAndMarks();
    state.counters["rows"] = setup().window->softwareModel()->rowCount();
}

void printTable()
{
    Setup& s = setup();
    const struct {
        QString name;
        std::optional<double> limit;
        void (*work)();
    } works[] = {
        // The refresh of the marks of every row: what the capacity change itself costs.
        {QStringLiteral("capacity change, 100 000 fit marks refreshed"), kLimit, capacityChangeOnly},
        // What the user sees: the same until the list has repainted; the
        // repaint of the rows on screen costs what any repaint of the list does.
        {QStringLiteral("  the same to repainted list"), std::nullopt, capacityChangeToPaint},
        {QStringLiteral("  repaint of the list alone"), std::nullopt, repaintOnly},
        {QStringLiteral("  capacity change, every row's mark asked"), std::nullopt, capacityChangeAndMarks},
    };
    for (const auto& w : works) {
        const quint64 scansBefore = recordScanCount();
        bench::Figure f = bench::pairedFigure(w.name, w.limit, 21, w.work, [&] { bench::rawRead(s.mainPath); });
        f.detail = QStringLiteral("cpu %1 / %2 ms, %3 rows, %4 catalogue passes during the runs, %5 pairs")
                       .arg(f.workMs, 0, 'f', 2)
                       .arg(f.floorMs, 0, 'f', 2)
                       .arg(s.window->softwareModel()->rowCount())
                       .arg(recordScanCount() - scansBefore)
                       .arg(f.pairs);
        bench::report(f);
    }
    bench::failOnMessages(s.dialogs);
}

} // namespace

int main(int argc, char** argv)
{
    return bench::benchMain(
        argc, argv, bench::App::Gui,
        {[] { setup(); },
         [] {
             benchmark::RegisterBenchmark("raw read Main.scl", BM_RawMain)->Unit(benchmark::kMillisecond);
             benchmark::RegisterBenchmark("repaint of the list alone", BM_Repaint)->Unit(benchmark::kMillisecond);
             benchmark::RegisterBenchmark("capacity change + every row's mark", BM_Marks)
                 ->Unit(benchmark::kMillisecond);
         },
         [] { printTable(); }, [] { setup().window.reset(); }});
}
