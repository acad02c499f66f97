#pragma once
// The picture control of the details panel (dbiPic): shows its picture centred
// and scaled to fill the box as far as its proportions allow, enlarged or
// reduced, with smooth scaling. The full-screen window uses it too, reducing only.
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace lorvo {

class PictureBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 99;
    static constexpr int kHeight = 134;

    // A 99 x 134 box named "dbiPic" with a hand cursor.
    explicit PictureBox(QWidget* parent = nullptr);

    // Decodes the JPEG file for the box's current size (DCT-scaled where the
    // file is larger). On success shows it and returns an empty text; on
    // failure leaves the picture as it was and returns the message.
    QString loadFile(const QString& path);

    void setImage(QImage image);
    void clear();
    // The picture as decoded (before the smooth scale to the box).
    const QImage& image() const { return m_image; }
    bool hasPicture() const { return !m_image.isNull(); }
    // Where the picture is drawn, in widget coordinates (empty when there is none).
    QRect pictureRect() const;

    // True (the default): fill the box, enlarging small pictures. False: show
    // at natural size when the picture fits, reduced otherwise.
    void setEnlarge(bool enlarge);
    bool enlarge() const { return m_enlarge; }

    QSize sizeHint() const override { return {kWidth, kHeight}; }

signals:
    // A double click, or Enter while the box has the keyboard focus.
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QSize pixelBox() const; // the box in device pixels
    void rescale();

    QImage m_image;
    QPixmap m_scaled; // m_image smooth-scaled to pictureRect(), made once per picture and size
    bool m_enlarge = true;
};

} // namespace lorvo
