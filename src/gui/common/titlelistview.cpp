#include "gui/common/titlelistview.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <algorithm>

namespace lorvo {

TitleListView::TitleListView(QWidget* parent) : QTreeView(parent)
{
    // Drag-enabled so that a press on a selected row keeps the whole selection for
    // the drag; the drag itself starts here at 5 pixels, not at the platform distance.
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
}

void TitleListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    // The view works out the area to repaint cell by cell over the whole
    // range: for a change of every row of a long list (the fit marks after a
    // capacity change) that costs far more than the repaint itself. The rows
    // off screen need nothing; they are drawn from the model when they come.
    const QModelIndex first = indexAt(QPoint(0, 0));
    if (model() && first.isValid() && topLeft.isValid() && bottomRight.isValid() && !topLeft.parent().isValid() &&
        !bottomRight.parent().isValid()) {
        const QModelIndex last = indexAt(QPoint(0, viewport()->height() - 1));
        const int from = std::max(topLeft.row(), first.row());
        const int to = std::min(bottomRight.row(), last.isValid() ? last.row() : model()->rowCount() - 1);
        if (from <= to)
            QTreeView::dataChanged(model()->index(from, topLeft.column()), model()->index(to, bottomRight.column()),
                                   roles);
        return;
    }
    QTreeView::dataChanged(topLeft, bottomRight, roles);
}

void TitleListView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit addRequested();
        event->accept();
        return;
    case Qt::Key_Space:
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

void TitleListView::mousePressEvent(QMouseEvent* event)
{
    QTreeView::mousePressEvent(event);
    // The click has already selected the row under the mouse.
    m_dragArmed = event->button() == Qt::LeftButton && selectionModel() && selectionModel()->hasSelection();
    m_pressPos = event->position().toPoint();
}

void TitleListView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragArmed && (event->buttons() & Qt::LeftButton)) {
        const QPoint d = event->position().toPoint() - m_pressPos;
        if (std::max(std::abs(d.x()), std::abs(d.y())) >= kDragThreshold) {
            m_dragArmed = false;
            beginDrag();
            return;
        }
        // Below the threshold the press stays a plain click: no rubber band.
        return;
    }
    // Other buttons start nothing.
    if (event->buttons() != Qt::NoButton && !(event->buttons() & Qt::LeftButton))
        return;
    QTreeView::mouseMoveEvent(event);
}

void TitleListView::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragArmed = false;
    QTreeView::mouseReleaseEvent(event);
}

void TitleListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_dragArmed = false;
    QTreeView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit addRequested();
}

void TitleListView::startDrag(Qt::DropActions)
{
    beginDrag();
}

void TitleListView::beginDrag()
{
    if (!model() || !selectionModel())
        return;
    QMimeData* mime = model()->mimeData(selectionModel()->selectedRows());
    if (!mime)
        return;
    runDrag(this, mime, m_dragRunner);
}

} // namespace lorvo
