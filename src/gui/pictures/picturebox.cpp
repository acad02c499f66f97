/*
 * Decodes a JPEG file for the widget's size and paints it centred. The decoded image is kept
 * beside a pixmap scaled from it, and rescale() remakes that pixmap whenever the image, the
 * enlarge mode or the widget size changes, so paintEvent() draws a ready result. Layout is worked
 * out in widget coordinates, while decoding and scaling use device pixels.
 */
#include "gui/pictures/picturebox.h"

#include "readers/jpegloader.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace lorvo {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dbiPic"));
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::PointingHandCursor);
}

QSize PictureBox::pixelBox() const
{
    const qreal dpr = devicePixelRatioF();
    // At a device pixel ratio of 1.5, a 99 x 134 box gives 149 x 201.
    return QSize(qRound(width() * dpr), qRound(height() * dpr));
}

QString PictureBox::loadFile(const QString& path)
{
    // Decoded for the present size and enlarge mode; a later change rescales m_image without
    // reading the file again.
    LoadedPicture picture = loadJpegFile(path, pixelBox(), m_enlarge);
    if (!picture.ok())
        return picture.error;
    setImage(std::move(picture.image));
    return {};
}

void PictureBox::setImage(QImage image)
{
    m_image = std::move(image);
    rescale();
    update();
}

void PictureBox::clear()
{
    setImage(QImage());
}

void PictureBox::setEnlarge(bool enlarge)
{
    m_enlarge = enlarge;
    rescale();
    update();
}

QRect PictureBox::pictureRect() const
{
    if (m_image.isNull())
        return {};
    const QSize shown = fittedSize(m_image.size(), size(), m_enlarge);
    // Half the spare space goes on each side: a shown size of 99 x 66 in a 99 x 134 box starts at
    // (0, 34).
    return QRect(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
}

void PictureBox::rescale()
{
    // Dropped before the early return, so a cleared picture or an empty box leaves nothing old to
    // paint.
    m_scaled = QPixmap();
    if (m_image.isNull() || size().isEmpty())
        return;
    const qreal dpr = devicePixelRatioF();
    const QSize target = pictureRect().size() * dpr;
    const QImage scaled =
        target == m_image.size() ? m_image : m_image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_scaled = QPixmap::fromImage(scaled);
    // Makes the pixmap draw at its layout size: 99 x 66 at ratio 2 is scaled to 198 x 132 pixels
    // and still covers 99 x 66.
    m_scaled.setDevicePixelRatio(dpr);
}

void PictureBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_scaled.isNull())
        painter.drawPixmap(pictureRect().topLeft(), m_scaled);
    // A box reached with the Tab key shows that it has the focus.
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void PictureBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    rescale();
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        event->accept();
        emit doubleClicked();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void PictureBox::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        event->accept();
        emit doubleClicked();
        return;
    }
    // The base class ignores the key, so it can travel on to the parent widget.
    QWidget::keyPressEvent(event);
}

} // namespace lorvo
