// Draws the application icon: writes the scalable SVG and the PNG sizes of the
// hicolor theme from one description of its shapes, so both always agree.
// Not part of the build: the files are committed; run this again after a change.
//   g++ -std=c++20 -fPIC makeappicon.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/makeappicon
//   QT_QPA_PLATFORM=offscreen /tmp/makeappicon <this folder>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTextStream>
#include <cstdio>

namespace {

// Base name of the SVG and of each PNG.
const char* const kIconName = "com.lorvo.Client";
const int kSizes[] = {16, 24, 32, 48, 64, 128, 256};

// Shapes on a 256 x 256 canvas.
struct Circle {
    // In canvas units. An outline is centred on the radius, so half its width lies outside it.
    qreal cx, cy, r;
};
// Spans 16 to 240 both ways, which leaves a margin of 16 on each side.
const QRectF kBack(16, 16, 224, 224);
const qreal kBackRadius = 44;
const QColor kBackTop(0x3b, 0x7d, 0xdd);
const QColor kBackBottom(0x1c, 0x4f, 0xa8);
const Circle kDisc{124, 124, 96};
const QColor kDiscLight(0xfb, 0xfc, 0xfd);
const QColor kDiscDark(0xc3, 0xcc, 0xd6);
const QColor kRim(0x5d, 0x6b, 0x7a);
const qreal kRimWidth = 4;
// Both rings lie between the hub (radius 30) and the edge of the disc (radius 96).
const Circle kTracks[] = {{124, 124, 74}, {124, 124, 54}};
const QColor kTrack(0xd2, 0xda, 0xe3);
const qreal kTrackWidth = 3;
const Circle kHub{124, 124, 30};
const QColor kHubFill(0xe9, 0xed, 0xf2);
const Circle kHole{124, 124, 13};
const QColor kHoleFill(0x2a, 0x63, 0xc2);
// With half of its ring the badge reaches 192 + 44 + 4 = 240, exactly the right and bottom edge of
// kBack. Changing the centre, radius or ring breaks that.
const Circle kBadge{192, 192, 44};
const QColor kBadgeFill(0x2e, 0x9a, 0x3e);
const qreal kBadgeRing = 8;
// Measured from the centre of the badge, so a whole bar is 48 long, from 168 to 216.
const qreal kPlusArm = 24;
const qreal kPlusWidth = 14;

QString hex(const QColor& c)
{
    return c.name(QColor::HexRgb);
}

// Shapes are written from back to front, since later ones cover earlier ones. drawIcon() must keep
// the same order and geometry, or the SVG and the PNGs drift apart.
QString svgText()
{
    QString s;
    QTextStream o(&s);
    // userSpaceOnUse puts the gradient ends in canvas coordinates, the same points drawIcon()
    // gives to QLinearGradient.
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
      << "  <defs>\n"
      << "    <linearGradient id=\"back\" x1=\"0\" y1=\"" << kBack.top() << "\" x2=\"0\" y2=\"" << kBack.bottom()
      << "\" gradientUnits=\"userSpaceOnUse\">\n"
      << "      <stop offset=\"0\" stop-color=\"" << hex(kBackTop) << "\"/>\n"
      << "      <stop offset=\"1\" stop-color=\"" << hex(kBackBottom) << "\"/>\n"
      << "    </linearGradient>\n"
      << "    <linearGradient id=\"disc\" x1=\"" << kDisc.cx - kDisc.r << "\" y1=\"" << kDisc.cy - kDisc.r << "\" x2=\""
      << kDisc.cx + kDisc.r << "\" y2=\"" << kDisc.cy + kDisc.r << "\" gradientUnits=\"userSpaceOnUse\">\n"
      << "      <stop offset=\"0\" stop-color=\"" << hex(kDiscLight) << "\"/>\n"
      << "      <stop offset=\"1\" stop-color=\"" << hex(kDiscDark) << "\"/>\n"
      << "    </linearGradient>\n"
      << "  </defs>\n"
      << "  <rect x=\"" << kBack.x() << "\" y=\"" << kBack.y() << "\" width=\"" << kBack.width() << "\" height=\""
      << kBack.height() << "\" rx=\"" << kBackRadius << "\" fill=\"url(#back)\"/>\n";
    // The fill is text because it can be a colour, "none" or a reference to a gradient. With a
    // width of 0 the stroke colour is ignored.
    auto circle = [&o](const Circle& c, const QString& fill, const QColor& stroke, qreal width) {
        o << "  <circle cx=\"" << c.cx << "\" cy=\"" << c.cy << "\" r=\"" << c.r << "\" fill=\"" << fill << "\"";
        if (width > 0)
            o << " stroke=\"" << hex(stroke) << "\" stroke-width=\"" << width << "\"";
        o << "/>\n";
    };
    circle(kDisc, QStringLiteral("url(#disc)"), kRim, kRimWidth);
    for (const Circle& t : kTracks)
        circle(t, QStringLiteral("none"), kTrack, kTrackWidth);
    circle(kHub, hex(kHubFill), kRim, kRimWidth);
    circle(kHole, hex(kHoleFill), kRim, 0);
    circle(kBadge, hex(kBadgeFill), Qt::white, kBadgeRing);
    o << "  <path d=\"M " << kBadge.cx - kPlusArm << ' ' << kBadge.cy << " H " << kBadge.cx + kPlusArm << " M "
      << kBadge.cx << ' ' << kBadge.cy - kPlusArm << " V " << kBadge.cy + kPlusArm
      << "\" stroke=\"#ffffff\" stroke-width=\"" << kPlusWidth << "\" fill=\"none\"/>\n"
      << "</svg>\n";
    return s;
}

QImage drawIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the area outside the rounded square is never
    // painted.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Lets the shapes be drawn in canvas units at any size. For 16 pixels the factor is 0.0625:
    // the square becomes 14 pixels wide and the rim a quarter of a pixel.
    p.scale(size / 256.0, size / 256.0);

    QLinearGradient back(0, kBack.top(), 0, kBack.bottom());
    back.setColorAt(0, kBackTop);
    back.setColorAt(1, kBackBottom);
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawRoundedRect(kBack, kBackRadius, kBackRadius);

    auto circle = [&p](const Circle& c, const QBrush& fill, const QColor& stroke, qreal width) {
        // A QPen of width 0 would still draw a line one pixel wide, so no outline needs NoPen.
        p.setPen(width > 0 ? QPen(stroke, width) : QPen(Qt::NoPen));
        p.setBrush(fill);
        p.drawEllipse(QPointF(c.cx, c.cy), c.r, c.r);
    };
    QLinearGradient disc(kDisc.cx - kDisc.r, kDisc.cy - kDisc.r, kDisc.cx + kDisc.r, kDisc.cy + kDisc.r);
    disc.setColorAt(0, kDiscLight);
    disc.setColorAt(1, kDiscDark);
    circle(kDisc, disc, kRim, kRimWidth);
    for (const Circle& t : kTracks)
        circle(t, Qt::NoBrush, kTrack, kTrackWidth);
    circle(kHub, kHubFill, kRim, kRimWidth);
    circle(kHole, kHoleFill, kRim, 0);
    circle(kBadge, kBadgeFill, Qt::white, kBadgeRing);
    // Flat ends match the SVG, where lines end flat by default. QPen's default square cap would
    // lengthen each end by 7, half the pen width.
    p.setPen(QPen(Qt::white, kPlusWidth, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(kBadge.cx - kPlusArm, kBadge.cy), QPointF(kBadge.cx + kPlusArm, kBadge.cy));
    p.drawLine(QPointF(kBadge.cx, kBadge.cy - kPlusArm), QPointF(kBadge.cx, kBadge.cy + kPlusArm));
    p.end();
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    // Takes Qt's own options out of argc and argv, so the count below sees only the program name
    // and the folder.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: makeappicon <folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const QString name = QString::fromLatin1(kIconName);
    // The result is not looked at here; a folder that could not be made shows as a failed open
    // below.
    QDir().mkpath(out.filePath(QStringLiteral("hicolor/scalable/apps")));
    QFile svg(out.filePath(QStringLiteral("hicolor/scalable/apps/%1.svg").arg(name)));
    const QByteArray svgBytes = svgText().toUtf8();
    // Sizes are compared in bytes of UTF-8, and the flush brings out errors that buffering would
    // hide.
    if (!svg.open(QIODevice::WriteOnly) || svg.write(svgBytes) != svgBytes.size() || !svg.flush()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(svg.fileName()));
        return 1;
    }
    for (int size : kSizes) {
        // One arg() fills both places: 48 gives hicolor/48x48/apps.
        const QString folder = QStringLiteral("hicolor/%1x%1/apps").arg(size);
        QDir().mkpath(out.filePath(folder));
        const QString path = out.filePath(QStringLiteral("%1/%2.png").arg(folder, name));
        // The first failure ends the run; files written before it stay.
        if (!drawIcon(size).save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
