// Showing a 4000 x 3000 JPEG in the 99 x 134 picture box (decode with DCT
// scaling, then the smooth scale to the box) against decoding the same file at
// full size, measured in the same run and reported as a ratio.
#include "benchsupport.h"

#include "gui/pictures/jpegloader.h"
#include "gui/pictures/picturebox.h"
#include "tools/maker/jpegwriter.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

using namespace lorvo;

namespace {

constexpr double kLimit = 0.25;
const QSize kBox(PictureBox::kWidth, PictureBox::kHeight);

// A photograph-like picture: smooth gradients with fine noise, so the decoder
// has real detail to work through. Written once per run into the temp folder.
const QString& picturePath()
{
    static const QString path = [] {
        const QString p = QDir::tempPath() + QStringLiteral("/lorvo-bench-picture-4000x3000.jpg");
        QImage img(4000, 3000, QImage::Format_RGB32);
        QRandomGenerator rng(20240501);
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                const int n = int(rng.bounded(32));
                line[x] = qRgb((x / 16 + n) & 0xFF, (y / 12 + n) & 0xFF, ((x + y) / 28 + 2 * n) & 0xFF);
            }
        }
        const QByteArray jpeg = maker::encodeJpeg(img, 85, p);
        QFile f(p);
        if (!f.open(QIODevice::WriteOnly) || f.write(jpeg) != jpeg.size())
            throw std::runtime_error("cannot write the benchmark picture");
        return p;
    }();
    return path;
}

// What the details panel does for the box.
QImage showInBox()
{
    const LoadedPicture p = loadJpegFile(picturePath(), kBox, true);
    if (!p.ok())
        throw std::runtime_error(qPrintable(p.error));
    return p.image.scaled(fittedSize(p.image.size(), kBox, true), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage decodeFullSize()
{
    const LoadedPicture p = loadJpegFile(picturePath(), QSize(), false);
    if (!p.ok())
        throw std::runtime_error(qPrintable(p.error));
    return p.image;
}

void BM_FullSize(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeFullSize());
}

void BM_Box(benchmark::State& state)
{
    const double floor = bench::medianCpuSeconds(5, [] { decodeFullSize(); });
    double total = 0;
    for (auto _ : state)
        total += bench::medianCpuSeconds(1, [] { benchmark::DoNotOptimize(showInBox()); });
    state.counters["x_full"] = total / double(state.iterations()) / floor;
    state.counters["limit"] = kLimit;
}

// Box and full-size decode alternate, so both see the same machine load.
void printSummary()
{
    std::vector<double> box, full;
    for (int i = 0; i < 15; ++i) {
        full.push_back(bench::medianCpuSeconds(1, [] { decodeFullSize(); }));
        box.push_back(bench::medianCpuSeconds(1, [] { showInBox(); }));
    }
    auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    const double boxS = median(box), fullS = median(full), ratio = boxS / fullS;
    const QImage shown = showInBox();
    std::printf("\n4000 x 3000 JPEG shown in the %d x %d box (shown %d x %d) against a full-size decode\n"
                "(processor time, median of 15 alternating runs)\n",
                kBox.width(), kBox.height(), shown.width(), shown.height());
    std::printf("%-28s %10s %10s %8s %6s\n", "work", "work ms", "full ms", "ratio", "limit");
    std::printf("%-28s %10.2f %10.2f %8.3f %6.2f%s\n", "DCT-scaled decode + smooth", boxS * 1e3, fullS * 1e3, ratio,
                kLimit, ratio <= kLimit ? "" : "  OVER");
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    picturePath(); // write the picture before anything is timed
    benchmark::RegisterBenchmark("full-size decode 4000x3000", BM_FullSize)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("show in 99x134 box", BM_Box)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    printSummary();
    benchmark::Shutdown();
    return 0;
}
