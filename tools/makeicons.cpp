// Draws the bundled image-list pictograms (16 and 32 pixels) into PNG files.
// Not part of the build: the PNGs are committed; run this again after a change.
//   g++ -std=c++20 -fPIC makeicons.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/makeicons
//   QT_QPA_PLATFORM=offscreen /tmp/makeicons src/models/icons
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <functional>
#include <vector>

namespace {

// Paints small pictograms with QPainter and saves each as two PNG files. icons() pairs a file name
// with a drawing function, which calls the shape helpers or paints directly. Coordinates refer to
// a grid of 16 by 16 units; main scales the painter to the real size, so the large version is
// drawn afresh instead of being enlarged. The helpers change the painter's pen, brush or font
// without restoring them, so the next step has to set what it needs.
const QColor kOutline(40, 40, 40);
const QColor kFolder(240, 200, 70);
const QColor kFolderDark(190, 140, 30);
const QColor kBlue(40, 90, 200);
const QColor kGreen(30, 150, 50);
const QColor kRed(200, 40, 40);

// arm is half the length of a stroke: centre 8 and arm 6 run from 2 to 14. Flat caps end the
// strokes exactly there, whatever the width.
void plus(QPainter& p, QPointF c, qreal arm, const QColor& colour, qreal width)
{
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(c.x() - arm, c.y()), QPointF(c.x() + arm, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - arm), QPointF(c.x(), c.y() + arm));
}

void folder(QPainter& p, QRectF r)
{
    QPainterPath tab;
    tab.moveTo(r.left(), r.top() + 2);
    tab.lineTo(r.left() + 1, r.top());
    tab.lineTo(r.left() + 5, r.top());
    tab.lineTo(r.left() + 6, r.top() + 2);
    tab.closeSubpath();
    p.setPen(QPen(kFolderDark, 1));
    p.setBrush(kFolderDark);
    p.drawPath(tab);
    p.setBrush(kFolder);
    p.drawRoundedRect(QRectF(r.left(), r.top() + 2, r.width(), r.height() - 2), 1, 1);
}

// The path leaves out the top right corner, 4 units each way; the two lines at the end draw the
// folded flap there.
void page(QPainter& p, QRectF r)
{
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 4, r.top());
    path.lineTo(r.right(), r.top() + 4);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(QPen(kOutline, 1));
    p.setBrush(Qt::white);
    p.drawPath(path);
    p.drawLine(QPointF(r.right() - 4, r.top()), QPointF(r.right() - 4, r.top() + 4));
    p.drawLine(QPointF(r.right() - 4, r.top() + 4), QPointF(r.right(), r.top() + 4));
}

void floppy(QPainter& p, QRectF r)
{
    p.setPen(QPen(kOutline, 1));
    p.setBrush(kBlue);
    p.drawRoundedRect(r, 1, 1);
    p.setBrush(Qt::white);
    const qreal w = r.width();
    // Shares of the rectangle instead of fixed units, so the parts keep their proportions in the
    // 11-unit icon and in the 10-unit pair.
    p.drawRect(QRectF(r.left() + w * 0.2, r.top(), w * 0.6, r.height() * 0.38));
    p.setBrush(QColor(200, 200, 210));
    p.drawRect(QRectF(r.left() + w * 0.25, r.bottom() - r.height() * 0.35, w * 0.5, r.height() * 0.35));
}

void disc(QPainter& p, QPointF c, qreal radius)
{
    QRadialGradient g(c, radius);
    g.setColorAt(0, QColor(250, 250, 255));
    g.setColorAt(0.6, QColor(190, 210, 235));
    g.setColorAt(1, QColor(160, 170, 200));
    p.setPen(QPen(kOutline, 1));
    p.setBrush(g);
    p.drawEllipse(c, radius, radius);
    p.setBrush(Qt::white);
    p.drawEllipse(c, radius * 0.28, radius * 0.28);
}

void magnifier(QPainter& p)
{
    p.setPen(QPen(kOutline, 2, Qt::SolidLine, Qt::RoundCap));
    // The handle starts about 4.24 units from the lens centre, just inside the radius of 4.5, and
    // is drawn first so that the lens covers its end.
    p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
    p.setPen(QPen(kOutline, 1.5));
    p.setBrush(QColor(200, 230, 255));
    p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
}

void roundBadge(QPainter& p, const QColor& colour, const QString& letter)
{
    p.setPen(QPen(colour.darker(140), 1));
    p.setBrush(colour);
    p.drawEllipse(QPointF(8, 8), 7, 7);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(11);
    p.setFont(f);
    p.setPen(Qt::white);
    // The extra half unit of height moves the centred letter down by a quarter of a unit, to 8.25.
    p.drawText(QRectF(0, 0, 16, 16.5), Qt::AlignCenter, letter);
}

void sortBars(QPainter& p, bool ascending)
{
    p.setPen(QPen(kBlue, 2, Qt::SolidLine, Qt::FlatCap));
    for (int i = 0; i < 4; ++i) {
        // Ascending gives lengths of 2, 4, 6 and 8 from top to bottom, descending 8, 6, 4 and 2.
        const qreal len = ascending ? 2 + 2 * i : 8 - 2 * i;
        const qreal y = 3 + 3 * i;
        p.drawLine(QPointF(7, y), QPointF(7 + len, y));
    }
    // The arrow points the way the codes grow.
    p.setPen(QPen(kOutline, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(3.5, 2), QPointF(3.5, 14));
    QPainterPath head;
    if (ascending) {
        head.moveTo(1, 11);
        head.lineTo(3.5, 14);
        head.lineTo(6, 11);
    } else {
        head.moveTo(1, 5);
        head.lineTo(3.5, 2);
        head.lineTo(6, 5);
    }
    // The head is an open path; with a brush set it would be filled to a triangle.
    p.setBrush(Qt::NoBrush);
    p.drawPath(head);
}

using Painter = std::function<void(QPainter&)>;

// name is the file name without size mark and extension. draw runs once for each size, on a fresh
// painter, and must keep to the 16-unit grid.
struct Icon {
    const char* name;
    Painter draw;
};

std::vector<Icon> icons()
{
    return {
        {"00-add",
         [](QPainter& p) {
             plus(p, {8, 8}, 6, kGreen, 3.5);
         }},
        {"01-remove",
         [](QPainter& p) {
             p.setPen(QPen(kRed, 3.5, Qt::SolidLine, Qt::FlatCap));
             p.drawLine(QPointF(2, 8), QPointF(14, 8));
         }},
        {"02-view",
         [](QPainter& p) {
             QPainterPath eye;
             eye.moveTo(1, 8);
             // A quadratic curve gets only halfway to its control point: 1 and 15 put the lids at
             // 4.5 and 11.5, which leaves room for the iris from 5 to 11.
             eye.quadTo(8, 1, 15, 8);
             eye.quadTo(8, 15, 1, 8);
             p.setPen(QPen(kOutline, 1));
             p.setBrush(Qt::white);
             p.drawPath(eye);
             p.setBrush(kBlue);
             p.drawEllipse(QPointF(8, 8), 3, 3);
             p.setBrush(Qt::black);
             p.drawEllipse(QPointF(8, 8), 1.2, 1.2);
         }},
        {"03-new",
         [](QPainter& p) {
             page(p, QRectF(2.5, 1.5, 10, 13));
             p.setPen(QPen(QColor(230, 170, 0), 1.2));
             p.drawLine(QPointF(12, 10), QPointF(15, 13));
             p.drawLine(QPointF(12, 13), QPointF(15, 10));
             p.drawLine(QPointF(13.5, 9.5), QPointF(13.5, 13.5));
         }},
        {"04-open",
         [](QPainter& p) {
             folder(p, QRectF(1.5, 3.5, 12, 10));
             // The flap shares the folder's bottom edge from 1.5 to 13.5, and its top edge is
             // shifted right by 2, which makes the front look tilted open.
             QPainterPath flap;
             flap.moveTo(3.5, 7.5);
             flap.lineTo(15.5, 7.5);
             flap.lineTo(13.5, 13.5);
             flap.lineTo(1.5, 13.5);
             flap.closeSubpath();
             p.setPen(QPen(kFolderDark, 1));
             p.setBrush(kFolder.lighter(115));
             p.drawPath(flap);
         }},
        {"05-save", [](QPainter& p) { floppy(p, QRectF(2.5, 2.5, 11, 11)); }},
        {"06-save-all",
         [](QPainter& p) {
             floppy(p, QRectF(0.5, 0.5, 10, 10));
             // Drawn second so that it covers the lower right part of the first one.
             floppy(p, QRectF(5.5, 5.5, 10, 10));
         }},
        {"07-cd",
         [](QPainter& p) {
             disc(p, {8, 8}, 7);
         }},
        {"08-find", [](QPainter& p) { magnifier(p); }},
        {"09-info", [](QPainter& p) { roundBadge(p, kBlue, QStringLiteral("i")); }},
        {"10-exit",
         [](QPainter& p) {
             p.setPen(QPen(kOutline, 1));
             p.setBrush(QColor(160, 100, 50));
             p.drawRect(QRectF(1.5, 1.5, 8, 13));
             p.setBrush(Qt::yellow);
             p.drawEllipse(QPointF(7.5, 8.5), 0.8, 0.8);
             p.setPen(QPen(kRed, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
             p.drawLine(QPointF(8, 8), QPointF(15, 8));
             p.drawLine(QPointF(12, 5), QPointF(15, 8));
             p.drawLine(QPointF(12, 11), QPointF(15, 8));
         }},
        {"11-new-folder",
         [](QPainter& p) {
             folder(p, QRectF(0.5, 3.5, 12, 10));
             plus(p, {12, 11}, 3.5, kGreen, 2.5);
         }},
        {"12-match",
         [](QPainter& p) {
             // A caret before the first letter: the filter matches from the start.
             p.setPen(QPen(kRed, 1.5));
             p.drawLine(QPointF(2, 2), QPointF(2, 14));
             QFont f(QStringLiteral("DejaVu Sans"));
             f.setBold(true);
             f.setPixelSize(9);
             p.setFont(f);
             p.setPen(kBlue);
             p.drawText(QRectF(3, 0, 13, 16), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Ab"));
         }},
        {"13-folder", [](QPainter& p) { folder(p, QRectF(1.5, 3.5, 13, 10)); }},
        {"14-software",
         [](QPainter& p) {
             p.setPen(QPen(kOutline, 1));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(1.5, 2.5, 13, 11));
             p.setBrush(kBlue);
             p.drawRect(QRectF(1.5, 2.5, 13, 3));
             p.setPen(QPen(QColor(120, 120, 120), 1));
             p.drawLine(QPointF(4, 8.5), QPointF(12, 8.5));
             p.drawLine(QPointF(4, 10.5), QPointF(10, 10.5));
         }},
        {"15-melody",
         [](QPainter& p) {
             p.setPen(QPen(kOutline, 1.5));
             p.drawLine(QPointF(6.5, 12), QPointF(6.5, 2.5));
             p.drawLine(QPointF(13.5, 10.5), QPointF(13.5, 1.5));
             p.setPen(QPen(kOutline, 2.5));
             p.drawLine(QPointF(6.5, 3), QPointF(13.5, 2));
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(120, 40, 160));
             p.drawEllipse(QPointF(4.5, 12.5), 2.5, 2);
             p.drawEllipse(QPointF(11.5, 11), 2.5, 2);
         }},
        {"16-sort-ascending", [](QPainter& p) { sortBars(p, true); }},
        {"17-sort-descending", [](QPainter& p) { sortBars(p, false); }},
        {"18-about", [](QPainter& p) { roundBadge(p, kGreen, QStringLiteral("?")); }},
    };
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    for (const Icon& icon : icons()) {
        for (int size : {16, 32}) {
            QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
            // A new QImage holds undefined pixels, so it has to be cleared before painting;
            // transparent keeps the background open.
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            // A factor of 1 for 16 pixels and 2 for 32; pen widths and font sizes grow with it.
            p.scale(size / 16.0, size / 16.0);
            icon.draw(p);
            // Painting has to be finished before the image is saved; the painter's destructor
            // would run only after the save.
            p.end();
            const QString name = QString::fromLatin1(icon.name) + (size == 16 ? QString() : QStringLiteral("@2x"));
            // The extension selects the PNG format. The folder is not created here, so a missing
            // one ends the run at the first icon with code 1.
            if (!image.save(out.filePath(name + QStringLiteral(".png"))))
                return 1;
        }
    }
    return 0;
}
