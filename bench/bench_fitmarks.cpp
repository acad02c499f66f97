// The fit marks of the software list against their floor: after a capacity
// change of the current CD, every one of 100 000 listed rows is given its new
// mark (the model is told, then each row's mark is asked for as a repaint
// would), as a ratio to a raw chunked read of the same Main.scl.
#include "benchsupport.h"

#include "core/catalogue/catalogue.h"
#include "core/catalogue/records.h"
#include "core/catalogue/scancounter.h"
#include "gui/cds/cdsetwidget.h"
#include "gui/common/dialogs.h"
#include "gui/main/mainwindow.h"
#include "gui/main/softwarelistmodel.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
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

// A capacity typed into the field, then every row's mark as a repaint asks for it.
void capacityChangeAndMarks()
{
    Setup& s = setup();
    s.flip = !s.flip;
    s.capacity->setText(s.flip ? QStringLiteral("350") : QStringLiteral("700"));
    const SoftwareListModel* model = s.window->softwareModel();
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

void BM_Marks(benchmark::State& state)
{
    for (auto _ : state)
        capacityChangeAndMarks();
    state.counters["rows"] = setup().window->softwareModel()->rowCount();
}

void printTable()
{
    Setup& s = setup();
    const quint64 scansBefore = recordScanCount();
    bench::Figure f = bench::pairedFigure(QStringLiteral("capacity change, 100 000 fit marks"), kLimit, 21,
                                          capacityChangeAndMarks, [&] { bench::rawRead(s.mainPath); });
    f.detail = QStringLiteral("cpu %1 / %2 ms, %3 catalogue passes during the runs, %4 pairs")
                   .arg(f.workMs, 0, 'f', 2)
                   .arg(f.floorMs, 0, 'f', 2)
                   .arg(recordScanCount() - scansBefore)
                   .arg(f.pairs);
    bench::report(f);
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
             benchmark::RegisterBenchmark("capacity change + 100 000 marks", BM_Marks)->Unit(benchmark::kMillisecond);
         },
         [] { printTable(); }, [] { setup().window.reset(); }});
}
