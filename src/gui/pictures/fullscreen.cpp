#include "gui/pictures/fullscreen.h"

#include "gui/common/focusring.h"
#include "gui/common/widgetstyle.h"
#include "gui/pictures/picturebox.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

namespace lorvo {

TfrmFullScreen::TfrmFullScreen(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmFullScreen"));
    setWindowTitle(QStringLiteral("Full Screen"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);

    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);

    m_image = new PictureBox(this);
    m_image->setObjectName(QStringLiteral("Image"));
    m_image->setMinimumSize(0, 0);
    m_image->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_image->setEnlarge(false);
    m_image->setFocusPolicy(Qt::NoFocus);
    connect(m_image, &PictureBox::doubleClicked, this, &QDialog::accept);
    useWindowFace(this);
    showFocusRing(this);

    FormCreate();
}

// No title bar (the frameless hint), and the work area of the screen the
// parent is on, fixed so it cannot be resized.
void TfrmFullScreen::FormCreate()
{
    QScreen* screen = parentWidget() ? parentWidget()->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    setGeometry(area);
    setFixedSize(area.size());
    // Sized now, not at show time, so the picture is decoded for this size.
    m_image->setGeometry(rect());
}

QString TfrmFullScreen::loadPicture(const QString& path)
{
    return m_image->loadFile(path);
}

void TfrmFullScreen::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        accept();
        break;
    default:
        break; // other keys do nothing (QDialog would act on some)
    }
    event->accept();
}

void TfrmFullScreen::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    accept();
}

} // namespace lorvo
