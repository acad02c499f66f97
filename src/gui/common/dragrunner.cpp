/*
 * Hands a drag's payload to the given runner, or without one to a new QDrag that takes ownership
 * of it.
 */
#include "gui/common/dragrunner.h"

#include <QDrag>
#include <QMimeData>

namespace lorvo {

void runDrag(QObject* source, QMimeData* mime, const DragRunner& runner, Qt::DropActions actions,
             Qt::DropAction defaultAction)
{
    if (runner) {
        runner(mime, actions, defaultAction);
        return;
    }
    auto* drag = new QDrag(source);
    drag->setMimeData(mime);
    drag->exec(actions, defaultAction);
}

} // namespace lorvo
