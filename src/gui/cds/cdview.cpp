#include "gui/cds/cdview.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

namespace lorvo {

CDView::CDView(QWidget* parent) : QTreeView(parent) {}

void CDView::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() == Qt::NoModifier) {
        if (event->key() == Qt::Key_Delete) {
            emit removeRequested();
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Space) {
            emit viewRequested();
            event->accept();
            return;
        }
    }
    QTreeView::keyPressEvent(event);
}

void CDView::mousePressEvent(QMouseEvent* event)
{
    m_pressed = indexAt(event->position().toPoint());
    m_pressedOnItem = m_pressed.isValid();
    QTreeView::mousePressEvent(event);
}

void CDView::mouseReleaseEvent(QMouseEvent* event)
{
    // The view selects on the release what it left alone on the press (an
    // item that was selected already): never another item than the pressed one.
    if (!m_selectsByDragging && indexAt(event->position().toPoint()) != QModelIndex(m_pressed)) {
        const SelectionMode mode = selectionMode();
        setSelectionMode(NoSelection);
        QTreeView::mouseReleaseEvent(event);
        setSelectionMode(mode);
    } else {
        QTreeView::mouseReleaseEvent(event);
    }
    m_pressedOnItem = false;
    m_pressed = QPersistentModelIndex();
}

bool CDView::canDragSelection() const
{
    if (!m_pressedOnItem || !dragEnabled() || !model() || !selectionModel())
        return false;
    const QModelIndexList picked = selectionModel()->selectedIndexes();
    return !picked.isEmpty() && (model()->flags(picked.first()) & Qt::ItemIsDragEnabled);
}

void CDView::mouseMoveEvent(QMouseEvent* event)
{
    // The view would otherwise select whatever the mouse passes over when the
    // press cannot start a drag.
    if (!m_selectsByDragging && event->buttons() != Qt::NoButton && state() != DraggingState && !canDragSelection()) {
        event->accept();
        return;
    }
    QTreeView::mouseMoveEvent(event);
}

void CDView::startDrag(Qt::DropActions supportedActions)
{
    if (!model() || !selectionModel())
        return;
    const QModelIndexList picked = selectionModel()->selectedIndexes();
    if (picked.isEmpty() || !(model()->flags(picked.first()) & Qt::ItemIsDragEnabled))
        return;
    QMimeData* mime = model()->mimeData(picked);
    if (!mime)
        return;
    // One drag per press: whatever the mouse does after it selects nothing.
    m_pressedOnItem = false;
    // The viewport is named as the drag's source, not the view: the view would
    // refuse a move onto the dragged node's own subtree, which the tree's move
    // rules accept (and which then moves nothing).
    runDrag(viewport(), mime, m_dragRunner, supportedActions, defaultDropAction());
}

} // namespace lorvo
