#pragma once
// Contrast as painted: the colour that covers most of a grabbed area is its
// background, and the pixel that stands out most from it is the colour of
// what is drawn there (the core of a glyph, not its smoothed edge).
#include "gui/common/widgetstyle.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QString>

namespace lorvo::test {

struct PaintedContrast {
    QColor background;
    QColor drawn;        // the pixel farthest in contrast from the background
    double ratio = 1;    // 1 when nothing but the background is there
    int drawnPixels = 0; // pixels that differ from the background at all

    QString describe() const
    {
        return QStringLiteral("%1 on %2: %3:1 (%4 drawn pixels)")
            .arg(drawn.name(), background.name())
            .arg(ratio, 0, 'f', 2)
            .arg(drawnPixels);
    }
};

inline PaintedContrast paintedContrast(const QImage& shot)
{
    const QImage image = shot.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            ++counts[line[x]];
    }
    PaintedContrast out;
    if (counts.isEmpty())
        return out;
    QRgb background = counts.constBegin().key();
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (it.value() > counts.value(background))
            background = it.key();
    }
    out.background = QColor(background);
    out.drawn = out.background;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (it.key() == background)
            continue;
        out.drawnPixels += it.value();
        const double ratio = contrastRatio(QColor(it.key()), out.background);
        if (ratio > out.ratio) {
            out.ratio = ratio;
            out.drawn = QColor(it.key());
        }
    }
    return out;
}

} // namespace lorvo::test
