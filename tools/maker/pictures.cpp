/*
 * Paints the catalogue's pictures in memory with QPainter. A PaintingScope settles first whether
 * fonts can be used, creating an application object if the process has none, and both painting
 * functions take the scope and ask it before they draw text. All positions and line widths derive
 * from the requested size, with lower limits for small pictures.
 */
#include "tools/maker/pictures.h"

#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace lorvo::maker {

PaintingScope::PaintingScope()
{
    if (QCoreApplication::instance() == nullptr) {
        // QGuiApplication keeps references to argc and argv for its lifetime.
        static int argc = 1;
        static char name[] = "lorvo-catmaker";
        static char* argv[] = {name, nullptr};
        // An empty variable counts as not chosen. The platform is read while QGuiApplication is
        // constructed, so the setting is needed only around that call and is removed again
        // afterwards.
        const bool choosePlatform = qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
        if (choosePlatform)
            qputenv("QT_QPA_PLATFORM", "offscreen");
        m_ownApp = std::make_unique<QGuiApplication>(argc, argv);
        if (choosePlatform)
            qunsetenv("QT_QPA_PLATFORM");
    }
    // Asked after the block above, so it covers both the caller's application and our own. The
    // cast gives null for a plain QCoreApplication.
    m_canDrawText = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// Defined here because the header only declares QGuiApplication, and unique_ptr needs the complete
// type to delete it.
PaintingScope::~PaintingScope() = default;

namespace {

QFont fittedFont(const QString& text, const QRect& box, int startPixelSize, int minPixelSize)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setStyleStrategy(QFont::PreferAntialias);
    // Takes the first size at which the wrapped text fits. For a picture 300 wide the caller
    // passes 33 and 10, so 33, 31 and so on down to 11 are tried. If none fits, the minimum of 10
    // is returned although the text may still overflow the box.
    for (int px = startPixelSize; px >= minPixelSize; px -= 2) {
        font.setPixelSize(px);
        const QRect needed = QFontMetrics(font).boundingRect(box, Qt::AlignCenter | Qt::TextWordWrap, text);
        if (needed.width() <= box.width() && needed.height() <= box.height())
            return font;
    }
    font.setPixelSize(minPixelSize);
    return font;
}

} // namespace

QImage titlePicture(const QString& title, const QString& caption, quint32 colourSeed, QSize size,
                    const PaintingScope& scope)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Two neighbouring hues, soft saturation: pleasant rather than loud.
    const int hue = int(colourSeed * 47u % 360u);
    // Seed 1 gives hue 47 and seed 10 gives 470 % 360 = 110, with the bottom colour 40 degrees
    // further on. 47 and 360 share no factor, so small neighbouring seeds get clearly different
    // hues and repeat only after 360 of them.
    const QColor top = QColor::fromHsv(hue, 110, 235);
    const QColor bottom = QColor::fromHsv((hue + 40) % 360, 190, 120);
    QLinearGradient background(0, 0, size.width() * 0.35, size.height());
    background.setColorAt(0, top);
    background.setColorAt(1, bottom);
    p.fillRect(image.rect(), background);

    // A light glow behind the text and a thin inner frame.
    QRadialGradient glow(size.width() / 2.0, size.height() * 0.42, size.width() * 0.7);
    glow.setColorAt(0, QColor(255, 255, 255, 90));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(image.rect(), glow);
    const int margin = qMax(4, size.width() / 20);
    p.setPen(QPen(QColor(255, 255, 255, 150), qMax(1, size.width() / 150)));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(image.rect()).adjusted(margin, margin, -margin, -margin), margin, margin);

    if (scope.canDrawText()) {
        // At 300 x 400 this box is 240 x 255 and ends at y = 300. The caption box below starts at
        // 320 and is 50 high, so the two do not overlap.
        const QRect textBox = image.rect().adjusted(2 * margin, 3 * margin, -2 * margin, -size.height() / 4);
        p.setFont(fittedFont(title, textBox, qMax(10, size.width() / 9), qMax(6, size.width() / 30)));
        p.setPen(QColor(0, 0, 0, 90));
        // The translucent dark copy goes first, slightly offset, so that the white title painted
        // over it stands out from light backgrounds.
        p.drawText(textBox.translated(1, 2), Qt::AlignCenter | Qt::TextWordWrap, title);
        p.setPen(Qt::white);
        p.drawText(textBox, Qt::AlignCenter | Qt::TextWordWrap, title);
        if (!caption.isEmpty()) {
            QFont small(QStringLiteral("DejaVu Sans"));
            small.setPixelSize(qMax(6, size.width() / 22));
            p.setFont(small);
            p.setPen(QColor(255, 255, 255, 220));
            const QRect captionBox(2 * margin, size.height() - size.height() / 5, size.width() - 4 * margin,
                                   size.height() / 5 - 2 * margin);
            p.drawText(captionBox, Qt::AlignCenter | Qt::TextWordWrap, caption);
        }
    } else {
        // No fonts: a few bars stand in for the text.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 170));
        const int barHeight = qMax(3, size.height() / 30);
        for (int i = 0; i < 3; ++i) {
            // Each bar is a ninth of the width shorter than the one above: 200, 166 and 133 at a
            // width of 300.
            const int width = size.width() * (6 - i) / 9;
            p.drawRoundedRect((size.width() - width) / 2, size.height() * 2 / 5 + i * barHeight * 2, width, barHeight,
                              barHeight / 2.0, barHeight / 2.0);
        }
    }
    return image;
}

QImage placeholderPicture(QSize size, const PaintingScope& scope)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 0, size.height());
    background.setColorAt(0, QColor(236, 238, 240));
    background.setColorAt(1, QColor(206, 209, 213));
    p.fillRect(image.rect(), background);

    // A simple framed "landscape" glyph, the usual sign for a missing picture.
    const qreal w = size.width(), h = size.height();
    // The height follows from the width, not from h, so the frame keeps its shape at any picture
    // size. At 300 x 400 it is 150 x 114 with its corner at (75, 112).
    const QRectF frame(w * 0.25, h * 0.28, w * 0.5, w * 0.38);
    p.setPen(QPen(QColor(150, 155, 162), qMax(2.0, w / 60)));
    p.setBrush(QColor(246, 247, 248));
    p.drawRoundedRect(frame, w / 50, w / 50);
    QPainterPath hills;
    // All points are fractions of the frame: from the left foot over the higher peak, the dip and
    // the lower peak to the right foot.
    hills.moveTo(frame.left() + frame.width() * 0.1, frame.bottom() - frame.height() * 0.12);
    hills.lineTo(frame.left() + frame.width() * 0.38, frame.top() + frame.height() * 0.45);
    hills.lineTo(frame.left() + frame.width() * 0.58, frame.top() + frame.height() * 0.68);
    hills.lineTo(frame.left() + frame.width() * 0.72, frame.top() + frame.height() * 0.55);
    hills.lineTo(frame.right() - frame.width() * 0.1, frame.bottom() - frame.height() * 0.12);
    hills.closeSubpath();
    p.setBrush(QColor(180, 185, 192));
    p.setPen(Qt::NoPen);
    p.drawPath(hills);
    p.drawEllipse(QPointF(frame.left() + frame.width() * 0.75, frame.top() + frame.height() * 0.28), w / 30, w / 30);

    if (scope.canDrawText()) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(qMax(8, size.width() / 12));
        p.setFont(font);
        p.setPen(QColor(120, 125, 132));
        // Placed relative to the frame's lower edge, so the text moves with the glyph.
        p.drawText(QRectF(0, frame.bottom() + h * 0.05, w, h * 0.15), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("No picture"));
    }
    return image;
}

} // namespace lorvo::maker
