#pragma once
// The full-screen picture window: black, without title bar, covering the work
// area of the screen, the picture centred at natural size or reduced to fit.
// A double click anywhere, Enter or Escape closes it. Shown modally with exec().
#include <QDialog>

namespace lorvo {

class PictureBox;

class TfrmFullScreen : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFullScreen(QWidget* parent = nullptr);

    // Decodes the picture for the window's size. Empty text on success,
    // otherwise the reason.
    QString loadPicture(const QString& path);

    PictureBox* image() const { return m_image; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void FormCreate();

    PictureBox* m_image = nullptr;
};

} // namespace lorvo
