/*
 * Turns keys and mouse gestures on a tree view into add and view requests, and starts drags by
 * hand. A left press with a selection arms a drag and its position is stored; a long enough move
 * then calls beginDrag(), while a release or a double click disarms it. The drag takes its data
 * from the model for the rows selected at that moment.
 */
#include "gui/main/softwarelistview.h"

#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <algorithm>

namespace lorvo {

SoftwareListView::SoftwareListView(QWidget* parent) : QTreeView(parent)
{
    // The view's own drag would start at the platform distance; ours starts at 5 pixels.
    setDragEnabled(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
}

void SoftwareListView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit addRequested();
        event->accept();
        return;
    case Qt::Key_Space:
        // Space with a modifier is left to the base class.
        if (event->modifiers() == Qt::NoModifier) {
            emit viewRequested();
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QTreeView::keyPressEvent(event);
}

void SoftwareListView::mousePressEvent(QMouseEvent* event)
{
    QTreeView::mousePressEvent(event);
    // The click has already selected the row under the mouse.
    m_dragArmed = event->button() == Qt::LeftButton && selectionModel() && selectionModel()->hasSelection();
    m_pressPos = event->position().toPoint();
}

void SoftwareListView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragArmed && (event->buttons() & Qt::LeftButton)) {
        const QPoint d = event->position().toPoint() - m_pressPos;
        // The longer axis counts: with the 5 pixels named in the constructor, a move of (4, 4)
        // stays a click and (5, 0) drags.
        if (std::max(std::abs(d.x()), std::abs(d.y())) >= kDragThreshold) {
            // Disarmed first because exec() blocks and the release that ends the drag may never
            // reach mouseReleaseEvent().
            m_dragArmed = false;
            beginDrag();
            return;
        }
        // Below the threshold the press stays a plain click: no rubber band.
        return;
    }
    QTreeView::mouseMoveEvent(event);
}

void SoftwareListView::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragArmed = false;
    QTreeView::mouseReleaseEvent(event);
}

void SoftwareListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_dragArmed = false;
    QTreeView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit addRequested();
}

void SoftwareListView::beginDrag()
{
    if (!model() || !selectionModel())
        return;
    // selectedRows() gives one index per row, so a row with several columns is not listed several
    // times.
    QMimeData* mime = model()->mimeData(selectionModel()->selectedRows());
    if (!mime)
        return;
    if (m_dragRunner) {
        m_dragRunner(mime);
        return;
    }
    auto* drag = new QDrag(this);
    // The drag takes ownership of mime here.
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

} // namespace lorvo
