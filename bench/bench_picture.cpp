// Showing a 4000 x 3000 JPEG in the 99 x 134 picture box (decode with DCT
// scaling, then the smooth scale to the box) against decoding the same file at
// full size, alternating, reported as the median of per-pair ratios.
//
// The figure uses a photograph-like picture: a landscape of smooth gradients,
// soft clouds and textured ground with a little sensor grain, so its JPEG has
// the coefficient statistics of a camera picture. A picture of per-pixel noise,
// the worst case for the decoder's entropy stage that no scaling can skip, is
// reported beside it for information.
#include "benchsupport.h"

#include "gui/pictures/picturebox.h"
#include "readers/jpegloader.h"
#include "tools/maker/jpegwriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

using namespace lorvo;

namespace {

constexpr double kLimit = 0.25;
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
const QSize kBox(PictureBox::kWidth, PictureBox::kHeight);

// Smooth random field in [0, 1]: random values on a coarse grid, blended with
// a smoothstep between grid points, several octaves summed.
class ValueNoise {
public:
    ValueNoise(quint32 seed, std::initializer_list<int> cellSizes)
    {
        QRandomGenerator rng(seed);
        for (int cell : cellSizes) {
            Octave o;
            o.cell = cell;
            o.columns = kWidth / cell + 2;
            o.values.resize(size_t(o.columns * (kHeight / cell + 2)));
            for (float& v : o.values)
                v = float(rng.generateDouble());
            m_octaves.push_back(std::move(o));
        }
    }
    float at(int x, int y) const
    {
        float sum = 0, weight = 0, amplitude = 1;
        for (const Octave& o : m_octaves) {
            const int cx = x / o.cell, cy = y / o.cell;
            const float fx = smooth(float(x % o.cell) / float(o.cell));
            const float fy = smooth(float(y % o.cell) / float(o.cell));
            const float* row0 = o.values.data() + size_t(cy * o.columns + cx);
            const float* row1 = row0 + o.columns;
            const float top = row0[0] + (row0[1] - row0[0]) * fx;
            const float bottom = row1[0] + (row1[1] - row1[0]) * fx;
            sum += amplitude * (top + (bottom - top) * fy);
            weight += amplitude;
            amplitude *= 0.5f;
        }
        return sum / weight;
    }

private:
    struct Octave {
        int cell = 1;
        int columns = 0;
        std::vector<float> values;
    };
    static float smooth(float t) { return t * t * (3 - 2 * t); }
    std::vector<Octave> m_octaves;
};

int channel(float v)
{
    return std::clamp(int(std::lround(v)), 0, 255);
}

// A landscape: sky fading to the horizon with a sun glow and soft clouds,
// a far mountain ridge, and a meadow whose texture gets finer towards the
// front; then a little grain, as every camera sensor adds.
QImage photographLike()
{
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    const ValueNoise clouds(7, {640, 320, 160, 80});
    const ValueNoise ground(11, {400, 120, 40, 12});
    const ValueNoise ridge(13, {900, 300, 100});
    const ValueNoise grass(19, {9, 4, 2}); // blades and pebbles: the fine detail of a photograph
    QRandomGenerator grain(17);
    const float sunX = 0.7f * kWidth, sunY = 0.22f * kHeight;
    for (int y = 0; y < kHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        const float v = float(y) / kHeight;
        for (int x = 0; x < kWidth; ++x) {
            const float horizon = 0.48f + 0.10f * (ridge.at(x, 0) - 0.5f) + 0.03f * std::sin(float(x) / 610.0f);
            float r, g, b;
            if (v < horizon) {
                // Sky: deep blue overhead, pale near the horizon, warm around the sun.
                const float t = v / horizon;
                r = 60 + 140 * t;
                g = 110 + 110 * t;
                b = 200 + 40 * t;
                const float dx = (float(x) - sunX) / kWidth, dy = (float(y) - sunY) / kHeight;
                const float glow = std::exp(-(dx * dx + dy * dy) * 40.0f);
                r += 90 * glow;
                g += 70 * glow;
                b += 20 * glow;
                const float c = std::clamp((clouds.at(x, y) - 0.52f) * 4.0f, 0.0f, 1.0f);
                r += (235 - r) * c;
                g += (238 - g) * c;
                b += (242 - b) * c;
            } else if (v < horizon + 0.12f) {
                // Far hills, bluish and hazy, shaded by a soft field with some texture.
                const float s = ground.at(x, y) + 0.25f * (grass.at(x, y) - 0.5f);
                r = 70 + 50 * s;
                g = 95 + 55 * s;
                b = 110 + 45 * s;
            } else {
                // Meadow: greens and straw, brighter and more detailed towards the front.
                const float front = (v - horizon) / (1 - horizon);
                const float s = ground.at(x, y) + (0.2f + 0.6f * front) * (grass.at(x, y) - 0.5f);
                r = 60 + 90 * s + 40 * front;
                g = 100 + 80 * s + 30 * front;
                b = 30 + 40 * s;
            }
            const float n = float(int(grain.bounded(9)) - 4);
            line[x] = qRgb(channel(r + n), channel(g + n), channel(b + n));
        }
    }
    return img;
}

// Per-pixel noise over gradients: every coefficient carries information.
QImage noise()
{
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    QRandomGenerator rng(20240501);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int n = int(rng.bounded(32));
            line[x] = qRgb((x / 16 + n) & 0xFF, (y / 12 + n) & 0xFF, ((x + y) / 28 + 2 * n) & 0xFF);
        }
    }
    return img;
}

// Written once per run into the temp folder.
QString writePicture(const char* name, const QImage& image, int quality)
{
    const QString path = QDir::tempPath() + QStringLiteral("/lorvo-bench-%1-4000x3000.jpg").arg(QLatin1String(name));
    const QByteArray jpeg = maker::encodeJpeg(image, quality, path);
    QFile f(path);
    if (jpeg.isEmpty() || !f.open(QIODevice::WriteOnly) || f.write(jpeg) != jpeg.size() || !f.flush())
        throw std::runtime_error("cannot write the benchmark picture");
    return path;
}

const QString& photoPath()
{
    static const QString path = writePicture("photo", photographLike(), 90);
    return path;
}

const QString& noisePath()
{
    static const QString path = writePicture("noise", noise(), 85);
    return path;
}

// What the details panel does for the box.
QImage showInBox(const QString& path)
{
    const LoadedPicture p = loadJpegFile(path, kBox, true);
    if (!p.ok())
        throw std::runtime_error(qPrintable(p.error));
    return p.image.scaled(fittedSize(p.image.size(), kBox, true), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage decodeFullSize(const QString& path)
{
    const LoadedPicture p = loadJpegFile(path, QSize(), false);
    if (!p.ok())
        throw std::runtime_error(qPrintable(p.error));
    return p.image;
}

void BM_FullSize(benchmark::State& state, const QString* path)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeFullSize(*path));
}

void BM_Box(benchmark::State& state, const QString* path)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(showInBox(*path));
}

void printTable()
{
    const struct {
        const char* name;
        const QString& path;
        std::optional<double> limit;
    } pictures[] = {
        {"4000 x 3000 photograph-like JPEG into the box", photoPath(), kLimit},
        {"4000 x 3000 per-pixel noise JPEG into the box", noisePath(), std::nullopt},
    };
    for (const auto& p : pictures) {
        bench::Figure f = bench::pairedFigure(
            QString::fromLatin1(p.name), p.limit, 15, [&] { benchmark::DoNotOptimize(showInBox(p.path)); },
            [&] { benchmark::DoNotOptimize(decodeFullSize(p.path)); });
        f.detail = QStringLiteral("cpu %1 / %2 ms (full decode), %3 KiB file, %4 pairs")
                       .arg(f.workMs, 0, 'f', 1)
                       .arg(f.floorMs, 0, 'f', 1)
                       .arg(QFileInfo(p.path).size() / 1024)
                       .arg(f.pairs);
        bench::report(f);
    }
}

} // namespace

int main(int argc, char** argv)
{
    return bench::benchMain(argc, argv, bench::App::None,
                            {[] {
                                 photoPath(); // the pictures are written before anything is timed
                                 noisePath();
                             },
                             [] {
                                 benchmark::RegisterBenchmark("photo: full-size decode", BM_FullSize, &photoPath())
                                     ->Unit(benchmark::kMillisecond);
                                 benchmark::RegisterBenchmark("photo: into the 99x134 box", BM_Box, &photoPath())
                                     ->Unit(benchmark::kMillisecond);
                                 benchmark::RegisterBenchmark("noise: full-size decode", BM_FullSize, &noisePath())
                                     ->Unit(benchmark::kMillisecond);
                                 benchmark::RegisterBenchmark("noise: into the 99x134 box", BM_Box, &noisePath())
                                     ->Unit(benchmark::kMillisecond);
                             },
                             [] { printTable(); },
                             {},
                             // The floor is a reference from outside the program, as the start-up
                             // floor's process is: its full-size image (48 MB) comes from the heap as
                             // the C library sets it up. The box takes no large block, so the
                             // program's set-up would change nothing for it.
                             false});
}
