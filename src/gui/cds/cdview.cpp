#include "gui/cds/cdview.h"

#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>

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

void CDView::startDrag(Qt::DropActions)
{
    if (!model() || !selectionModel())
        return;
    const QModelIndexList picked = selectionModel()->selectedIndexes();
    if (picked.isEmpty() || !(model()->flags(picked.first()) & Qt::ItemIsDragEnabled))
        return;
    QMimeData* mime = model()->mimeData({picked.first()});
    if (!mime)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

} // namespace lorvo
