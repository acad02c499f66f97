#pragma once
// The view of a designed CD's list or tree: Delete asks for Remove and Space
// for View; a list drags its selected titles, a tree its selected node (never
// the root), as a move or, with Ctrl, a copy. Every move is the models' and
// the CD set's alone: the view never removes a row by itself.
#include "gui/common/dragrunner.h"

#include <QPersistentModelIndex>
#include <QTreeView>

class QMimeData;

namespace lorvo {

class CDView : public QTreeView {
    Q_OBJECT
public:
    explicit CDView(QWidget* parent = nullptr);

    // Off for a tree: moving the mouse with the button held either drags the
    // selected node or does nothing; it never selects the node under the mouse
    // (a press on the root, which cannot be dragged, keeps the root selected).
    void setSelectsByDragging(bool on) { m_selectsByDragging = on; }

    // Runs a drag with the given payload. By default a QDrag from this view;
    // tests replace it to see the payload without a platform drag loop.
    void setDragRunner(DragRunner runner) { m_dragRunner = std::move(runner); }

signals:
    void removeRequested();
    void viewRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    bool canDragSelection() const;

    DragRunner m_dragRunner;
    bool m_selectsByDragging = true;
    bool m_pressedOnItem = false; // and no drag has run since
    QPersistentModelIndex m_pressed;
};

} // namespace lorvo
