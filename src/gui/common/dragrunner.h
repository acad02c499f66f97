#pragma once
// How the program's views run a drag: by default a platform drag (a copy, so
// a move is always the receiving model's own work); a test may put a runner
// of its own in its place to see the payload without a platform drag loop.
#include <functional>

class QMimeData;
class QWidget;

namespace lorvo {

using DragRunner = std::function<void(QMimeData*)>;

// Runs a drag of `mime` (ownership passes on) from `source`, through `runner` when there is one.
void runDrag(QWidget* source, QMimeData* mime, const DragRunner& runner);

} // namespace lorvo
