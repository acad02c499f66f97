#include "gui/pictures/picturebox.h"

#include "gui/pictures/jpegloader.h"

#include <QMouseEvent>
#include <QPainter>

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
    return QSize(qRound(width() * dpr), qRound(height() * dpr));
}

QString PictureBox::loadFile(const QString& path)
{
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
    return QRect(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
}

void PictureBox::rescale()
{
    m_scaled = QPixmap();
    if (m_image.isNull() || size().isEmpty())
        return;
    const qreal dpr = devicePixelRatioF();
    const QSize target = pictureRect().size() * dpr;
    const QImage scaled =
        target == m_image.size() ? m_image : m_image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_scaled = QPixmap::fromImage(scaled);
    m_scaled.setDevicePixelRatio(dpr);
}

void PictureBox::paintEvent(QPaintEvent*)
{
    if (m_scaled.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(pictureRect().topLeft(), m_scaled);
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

} // namespace lorvo
