#include "gui/common/dragrunner.h"

#include <QDrag>
#include <QMimeData>
#include <QWidget>

namespace lorvo {

void runDrag(QWidget* source, QMimeData* mime, const DragRunner& runner)
{
    if (runner) {
        runner(mime);
        return;
    }
    auto* drag = new QDrag(source);
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

} // namespace lorvo
