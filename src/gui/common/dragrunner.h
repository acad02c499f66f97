#pragma once
// How the program's views run a drag: by default a platform drag offering the
// given actions (the platform proposes the default one, Copy with Ctrl, and
// its cursor shows which); whatever the action, a move is always the receiving
// side's own work. A test may put a runner of its own in its place to see the
// payload and the actions without a platform drag loop.
#include <Qt>
#include <functional>

class QMimeData;
class QObject;

namespace lorvo {

using DragRunner = std::function<void(QMimeData* mime, Qt::DropActions actions, Qt::DropAction defaultAction)>;

// Runs a drag of `mime` (ownership passes on) from `source`, through `runner` when there is one.
void runDrag(QObject* source, QMimeData* mime, const DragRunner& runner, Qt::DropActions actions = Qt::CopyAction,
             Qt::DropAction defaultAction = Qt::CopyAction);

} // namespace lorvo
